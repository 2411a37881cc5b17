#include "chat_room_header.h"

ChatRoomHeader::ChatRoomHeader(const QString &text, QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("chatHeader"));
    // Room names come from the event's programme: never read as markup.
    setTextFormat(Qt::PlainText);
    setText(text);
    setWordWrap(true);
    setStyleSheet(QStringLiteral("#chatHeader { color: white; font-size: 14px; background: #2e7d32; border-radius: 6px; padding: 6px 8px; }"));
}
