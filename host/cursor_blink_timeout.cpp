/*
 * A single-shot timer set to the timeout turns the application's cursor flash time to zero when it
 * runs out; an application-wide event filter restores the flash time saved at construction and
 * restarts the timer on each key press, mouse button press, wheel or input-method event.
 */
#include "cursor_blink_timeout.h"

#include <QApplication>
#include <QEvent>

CursorBlinkTimeout::CursorBlinkTimeout(std::chrono::milliseconds timeout, QObject *parent)
    : QObject(parent)
    , _flashTime(QApplication::cursorFlashTime())
{
    _idle.setSingleShot(true);
    _idle.setInterval(timeout);
    connect(&_idle, &QTimer::timeout, this, [] { QApplication::setCursorFlashTime(0); });
    qApp->installEventFilter(this);
    _idle.start();
}

bool CursorBlinkTimeout::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::InputMethod:
        // The flash time is set only when it differs, so ordinary input does not reset it over and
        // over.
        if (QApplication::cursorFlashTime() != _flashTime)
            QApplication::setCursorFlashTime(_flashTime);
        _idle.start();
        break;
    default:
        break;
    }
    // Events are never consumed; the filter only watches them.
    return QObject::eventFilter(watched, event);
}
