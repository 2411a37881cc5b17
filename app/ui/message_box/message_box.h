#pragma once

#include "core/models/message.h"
#include "message_single_action_button.h"
#include "status_icon.h"

#include <QPointer>
#include <QWidget>

#include <memory>

#include <QLabel>

// Shows one message: the status icon, the text in the large title style, and the action area, in an
// amber box with rounded corners. The text wraps: the box's height for a width (heightForWidth)
// holds all of it. Setting the message it already shows keeps its countdown running.
class MessageBox : public QWidget {
    Q_OBJECT

public:
    static constexpr int radius = 16;
    static QColor background();

    explicit MessageBox(QWidget *parent = nullptr);

    // Empty: the box hides.
    void setMessage(std::shared_ptr<const Message> message);
    // The text as the box shows it: addresses without their query and fragment, which may carry
    // signatures and make a line of the whole box.
    static QString shownText(const QString &text);
    const std::shared_ptr<const Message> &message() const { return _message; }

    StatusIcon *icon() const { return _icon; }
    QLabel *textLabel() const { return _text; }
    MessageSingleActionButton *actionButton() const { return _action; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::shared_ptr<const Message> _message;
    QPointer<StatusIcon> _icon;
    QPointer<QLabel> _text;
    QPointer<MessageSingleActionButton> _action;
};
