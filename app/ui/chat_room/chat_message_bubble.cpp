/*
 * Builds one chat message as a time label above a row holding the message label. For an own
 * message a stretch comes first and pushes the bubble to the right; for another person's message
 * the stretch follows it. The resend button exists only for an own message whose success flag is
 * set and false.
 */
#include "chat_message_bubble.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

ChatMessageBubble::ChatMessageBubble(const Chat &chat, bool own, std::function<void()> resend, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("chatMessage"));
    auto *time = new QLabel(chat.getCreated(), this);
    time->setObjectName(QStringLiteral("chatMessageTime"));
    time->setStyleSheet(QStringLiteral("color: #777777; font-size: 11px;"));
    auto *bubble = new QLabel(this);
    bubble->setObjectName(QStringLiteral("chatBubble"));
    // What a person typed is shown as typed, markup included.
    bubble->setTextFormat(Qt::PlainText);
    bubble->setText(chat.content.value_or(QString()));
    bubble->setWordWrap(true);
    bubble->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bubble->setMaximumWidth(maxBubbleWidth);
    // The white outline of other people's messages matches the white background, so only own
    // messages show a visible border.
    bubble->setStyleSheet(QStringLiteral("#chatBubble { background: white; border: 1px solid %1; border-radius: 10px; padding: 6px; }")
                              .arg(own ? QStringLiteral("#2e7d32") : QStringLiteral("#ffffff")));

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    if (own) {
        row->addStretch(1);
        // An unset success, as while a message is still in flight, does not compare equal to
        // false, so no button is shown.
        if (chat.success == false) {
            auto *again = new QToolButton(this);
            again->setObjectName(QStringLiteral("resendButton"));
            again->setAccessibleName(QStringLiteral("Send again"));
            again->setToolTip(QStringLiteral("Not delivered: send again"));
            again->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
            again->setAutoRaise(true);
            again->setStyleSheet(QStringLiteral("QToolButton { background: #e53935; border-radius: 10px; }"));
            connect(again, &QToolButton::clicked, this, [resend = std::move(resend)] {
                // An empty resend function leaves a button that does nothing when clicked.
                if (resend)
                    resend();
            });
            row->addWidget(again, 0, Qt::AlignVCenter);
        }
        row->addWidget(bubble);
    } else {
        row->addWidget(bubble);
        row->addStretch(1);
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 2, 4, 2);
    column->setSpacing(2);
    column->addWidget(time, 0, own ? Qt::AlignRight : Qt::AlignLeft);
    column->addLayout(row);
}
