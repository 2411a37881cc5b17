#include "message_box.h"

#include "message_single_action_button.h"
#include "status_icon.h"
#include "ui/theme_data/main_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

QColor MessageBox::background()
{
    return QColor(0xFF, 0xC1, 0x07); // amber
}

MessageBox::MessageBox(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("messageBox"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(radius / 2, radius / 2, radius / 2, radius / 2);
    layout->setSpacing(16);
    hide();
}

void MessageBox::setMessage(std::shared_ptr<const Message> message)
{
    if (message == _message)
        return;
    _message = std::move(message);
    delete _icon;
    delete _text;
    delete _action;
    // The row's stretch item from the previous message, if any.
    while (auto *item = layout()->takeAt(0))
        delete item;

    if (!_message) {
        hide();
        return;
    }
    auto *row = static_cast<QHBoxLayout *>(layout());
    _icon = new StatusIcon(_message->status, this);
    row->addWidget(_icon);
    if (_message->text && !_message->text->isEmpty()) {
        _text = new QLabel(*_message->text, this);
        // Messages quote what was typed and what servers said.
        _text->setTextFormat(Qt::PlainText);
        _text->setWordWrap(true);
        _text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        mainTheme().textTheme.titleLarge.applyTo(_text);
        row->addWidget(_text, 1);
    } else {
        row->addStretch(1);
    }
    if (_message->type() == MessageType::singleAction) {
        _action = new MessageSingleActionButton(std::static_pointer_cast<const MessageSingleAction>(_message), this);
        row->addWidget(_action);
    }
    show();
}

void MessageBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background());
    painter.drawRoundedRect(rect(), radius, radius);
}
