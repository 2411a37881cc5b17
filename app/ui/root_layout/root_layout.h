#pragma once

#include <QWidget>

class RootLayoutBody;

// The window's one layout for the whole run: the top bar above the page area.
class RootLayout : public QWidget {
    Q_OBJECT

public:
    static constexpr int topBarHeight = 100;

    explicit RootLayout(QWidget *parent = nullptr);

    QWidget *topBarArea() const { return _topBarArea; }
    RootLayoutBody *body() const { return _body; }

private:
    QWidget *_topBarArea;
    RootLayoutBody *_body;
};
