/*
 * A chat input: a plain text edit sized to its text, with a send button beside it. Each change of
 * the text refits the height and passes the whole text to textChanged; the button and Enter both
 * reach _send, which drops an empty text unless sendEmpty is set.
 */
#include "chat_input_row.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

namespace {
constexpr int maxLines = 4;
} // namespace

ChatInputRow::ChatInputRow(bool sendEmpty, std::function<void(const QString &)> textChanged, Send send, QWidget *parent)
    : QWidget(parent)
    , _sendEmpty(sendEmpty)
    , _sendAction(std::move(send))
    , _edit(new QPlainTextEdit(this))
    , _button(new QToolButton(this))
{
    _edit->setObjectName(QStringLiteral("chatInput"));
    _edit->setAccessibleName(QStringLiteral("Message"));
    QFont font = _edit->font();
    font.setPixelSize(14);
    _edit->setFont(font);
    _edit->setTabChangesFocus(true);
    _edit->installEventFilter(this);
    connect(_edit, &QPlainTextEdit::textChanged, this, [this, textChanged = std::move(textChanged)] {
        _fitLines();
        if (textChanged)
            textChanged(_edit->toPlainText());
    });
    _button->setObjectName(QStringLiteral("chatSend"));
    _button->setAccessibleName(QStringLiteral("Send"));
    _button->setToolTip(QStringLiteral("Send"));
    _button->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    _button->setAutoRaise(true);
    connect(_button, &QToolButton::clicked, this, &ChatInputRow::_send);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(_edit, 1);
    row->addWidget(_button, 0, Qt::AlignBottom);
    _fitLines();
}

void ChatInputRow::setText(const QString &text)
{
    // setPlainText would also move the cursor, clear the undo history and emit textChanged again,
    // so a model echoing back what was typed would disturb the editing.
    if (_edit->toPlainText() != text)
        _edit->setPlainText(text);
}

void ChatInputRow::_send()
{
    const auto text = _edit->toPlainText();
    // The text is not trimmed: a text of spaces or blank lines counts as not empty and is sent.
    if (text.isEmpty() && !_sendEmpty)
        return;
    if (_sendAction)
        _sendAction(text);
}

void ChatInputRow::_fitLines()
{
    // Example: an empty edit or one line gives a height of 1 line; six lines give 4 and switch the
    // scroll bar on.
    const int lines = std::clamp(_edit->document()->lineCount(), 1, maxLines);
    const auto metrics = _edit->fontMetrics();
    const auto margins = _edit->contentsMargins();
    _edit->setVerticalScrollBarPolicy(_edit->document()->lineCount() > maxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    _edit->setFixedHeight(lines * metrics.lineSpacing() + 2 * int(_edit->document()->documentMargin()) + margins.top() + margins.bottom()
                          + 2 * _edit->frameWidth() + 2);
}

bool ChatInputRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _edit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The key is consumed even when _send sends nothing, so Enter never adds a line;
        // Shift+Enter falls through and the edit inserts the newline itself.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            _send();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
