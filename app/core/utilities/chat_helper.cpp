#include "chat_helper.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcChat, "ChatHelper")

void ChatHelper::processChat(const Json &value)
{
    // Messages are stored and shown once the chat screens exist; until then they are only noted.
    qCInfo(lcChat) << "chat received with" << (value.is_object() && value.contains("payload") && value["payload"].is_array()
                                                    ? int(value["payload"].size())
                                                    : 0)
                   << "messages";
}
