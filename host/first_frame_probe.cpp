/*
 * Quits the application with code 0 after the watched widget's first paint: watch() installs an
 * event filter that removes itself on that paint, and requested() reports whether
 * STAVO_QUIT_AFTER_FIRST_FRAME is set.
 */
#include "first_frame_probe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

bool FirstFrameProbe::requested()
{
    return qEnvironmentVariableIsSet("STAVO_QUIT_AFTER_FIRST_FRAME");
}

FirstFrameProbe::FirstFrameProbe(QObject *parent)
    : QObject(parent)
{
}

void FirstFrameProbe::watch(QWidget *widget)
{
    _widget = widget;
    widget->installEventFilter(this);
}

bool FirstFrameProbe::eventFilter(QObject *watched, QEvent *event)
{
    // _widget is a QPointer, so after the widget is destroyed it is null and matches no watched
    // object.
    if (watched == _widget && event->type() == QEvent::Paint) {
        _widget->removeEventFilter(this);
        // After this paint has reached the screen.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    }
    return QObject::eventFilter(watched, event);
}
