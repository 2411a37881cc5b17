#pragma once

#include <QObject>
#include <QPointer>

// Holds the application's root view once it exists, so that code without a view of its own
// (a view model opening a dialog, a plug-in callback) has a parent to show things over.
class NavigationService {
public:
    void setRootView(QObject *rootView);
    QObject *rootView() const;

private:
    QPointer<QObject> _rootView;
};
