#pragma once

#include <QWidget>

#include <functional>

class QPlainTextEdit;
class QToolButton;

// The text being written (one to four lines) and its send button. Enter sends, Shift+Enter starts
// a new line; the text itself lives in the chat model, so a rebuilt page keeps it.
class ChatInputRow : public QWidget {
    Q_OBJECT

public:
    using Send = std::function<void(const QString &text)>;

    // `sendEmpty`: an empty text is sent too (the broadcast input).
    ChatInputRow(bool sendEmpty, std::function<void(const QString &)> textChanged, Send send, QWidget *parent = nullptr);

    // Shows the model's text unless the field already holds it.
    void setText(const QString &text);
    QPlainTextEdit *edit() const { return _edit; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _send();
    void _fitLines();

    bool _sendEmpty;
    Send _sendAction;
    QPlainTextEdit *_edit;
    QToolButton *_button;
};
