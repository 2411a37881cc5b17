#pragma once

#include <QString>

#include <functional>

class QWidget;

// A page the root layout's body can show: its kind and how to make its view. Showing a page of the
// kind already shown keeps the existing view and its model.
struct Page {
    QString kind;
    std::function<QWidget *()> make;

    template<typename View>
    static Page of(QString kind)
    {
        return Page{std::move(kind), [] { return static_cast<QWidget *>(new View()); }};
    }
};
