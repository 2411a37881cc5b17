#include "message_box.h"

#include "message_single_action_button.h"
#include "status_icon.h"
#include "ui/theme_data/main_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>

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
        _text = new QLabel(shownText(*_message->text), this);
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
    // Shown now, not by the layout's later call: a box that replaces a shown message is measured
    // with its new text at once.
    for (QWidget *part : {static_cast<QWidget *>(_icon), static_cast<QWidget *>(_text), static_cast<QWidget *>(_action)})
        if (part)
            part->show();
    show();
}

QString MessageBox::shownText(const QString &text)
{
    // An address runs to the next space; its query and fragment end at a closing bracket or quote.
    static const QRegularExpression address(QStringLiteral(R"((\b[a-zA-Z][a-zA-Z0-9+.-]*://[^\s?#]*)[?#][^\s)\]}"'>]*)"));
    auto shown = text;
    shown.replace(address, QStringLiteral("\\1"));
    return shown;
}

void MessageBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background());
    painter.drawRoundedRect(rect(), radius, radius);
}
