/*
 * The countdown button of a single-action message. A one-second QTimer lowers the remaining count
 * from the message's duration, and _render writes the localized "OK (n)". The action runs through
 * _run either when the count reaches zero or on a mouse release, Return, Enter or Space. `_done`
 * lets _run act only once, whichever path comes first.
 */
#include "message_single_action_button.h"

#include "i18n/i18n.h"
#include "ui/theme_data/main_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

MessageSingleActionButton::MessageSingleActionButton(std::shared_ptr<const MessageSingleAction> message,
                                                     QWidget *parent)
    : QWidget(parent)
    , _message(std::move(message))
    , _remaining(static_cast<int>(_message->duration.count()))
    , _label(new QLabel(this))
{
    setObjectName(QStringLiteral("messageAction"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    mainTheme().textTheme.titleLarge.applyTo(_label);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(_label, 0, Qt::AlignCenter);

    _countdown.setInterval(1000);
    connect(&_countdown, &QTimer::timeout, this, &MessageSingleActionButton::_tick);
    // The countdown starts as soon as the button is built.
    _countdown.start();
    _render();
}

QString MessageSingleActionButton::text() const
{
    return _label->text();
}

void MessageSingleActionButton::tap()
{
    _run();
}

void MessageSingleActionButton::_tick()
{
    // The count is clamped at zero: from 5, five ticks give 4, 3, 2, 1 and 0, and at 0 the action
    // runs.
    _remaining = std::max(0, _remaining - 1);
    _render();
    if (_remaining == 0)
        _run();
}

void MessageSingleActionButton::_run()
{
    // A tap after the count reached zero, or a tick after a tap, does nothing.
    if (_done)
        return;
    _done = true;
    _countdown.stop();
    // The action usually clears the message and so ends this button: keep the message alive.
    const auto message = _message;
    if (message->action)
        message->action();
}

void MessageSingleActionButton::_render()
{
    _label->setText(I18n::of().labelOk() + QStringLiteral(" (%1)").arg(_remaining));
}

void MessageSingleActionButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a left-button release inside the button counts, so dragging off before releasing
    // cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
}

void MessageSingleActionButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        tap();
        return;
    }
    // Other keys keep the default handling.
    QWidget::keyPressEvent(event);
}

void MessageSingleActionButton::changeEvent(QEvent *event)
{
    // The label is rewritten when the language changes, so "OK" follows the new catalogue.
    if (event->type() == QEvent::LanguageChange)
        _render();
    QWidget::changeEvent(event);
}
