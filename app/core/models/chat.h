#pragma once

#include "json_fields.h"
#include "nv_repo/repo_data.h"
#include "nv_repo/repo_query.h"

// One chat message between rooms.
struct Chat : RepoData {
    std::optional<QString> id; // a new message: `from` followed by `created` in milliseconds
    std::optional<QString> from;
    std::optional<QString> content;
    QStringList destinations;
    std::optional<QDateTime> created;
    std::optional<QDateTime> read;        // none: unread
    std::optional<bool> success;          // own messages: none pending, true acknowledged, false failed
    std::optional<QDateTime> receiveTime; // when this client received it

    static Chat fromJsonNew(const Json &json);
    void fromJson(const Json &json);
    Json toJson() const override;

    bool isSendFromSelf(const QString &room) const { return from == room; }
    bool newMessage(const QString &me, const QString &other) const { return from == me && destinations.contains(other); }
    // "MM-dd HH:mm"; empty without `created`.
    QString getCreated() const;
    QString toString() const;
};

// The messages of a room, of a conversation, or the unread ones. Never fetched over HTTP.
struct ChatQuery : RepoQuery {
    std::optional<QString> from; // the other room of a conversation
    QString to;                  // this client's room
    bool read = false;           // true: only unread messages
    bool crossQuery = true;      // both directions of the conversation

    UrlParams toUrlParam() const override { return {}; }
    Filter toFilter() const override;
};

// What the chat panel shows.
enum class ChatRoomPage { chatRoom, unreadMessageList, selectChatRoom };
QString toString(ChatRoomPage page);
