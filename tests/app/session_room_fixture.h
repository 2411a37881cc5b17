#pragma once

// The session room against the development servers: an event taken up, signed in, the main link
// open as the top bar opens it.

#include "core/models/stavo.h"
#include "core/utilities/auth_helper.h"
#include "core/utilities/event_take_up.h"
#include "core/utilities/header_helper.h"
#include "nv_app_config/app_config_service.h"
#include "nv_oauth/windows_oauth_helper.h"
#include "nv_socket_api/socket_helper.h"
#include "support/app_registry.h"
#include "support/dev_servers.h"
#include "ui/session_page/session_page_view_mdl.h"

#include <QTest>

struct SessionRoom {
    DevServers &servers;
    AppRegistry registry;

    SessionRoom(DevServers &servers, const QString &eventCode)
        : servers(servers)
    {
        runTask(locate<AppConfigService>()->setEventId(eventCode));
        runTask(locate<EventTakeUp>()->takeUp(servers.address("api") + QStringLiteral("/config/") + eventCode), 10000);
        const auto tokens = servers.signIn();
        registry.host.secureStorage->values.insert(WindowsOAuthHelper::accessTokenKey, QString::fromStdString(tokens.value("access_token", std::string())));
        registry.host.secureStorage->values.insert(WindowsOAuthHelper::refreshTokenKey, QString::fromStdString(tokens.value("refresh_token", std::string())));
        runTask(locate<AuthHelper>()->load(), 10000);
        runTask(HeaderHelper::initSocketAndStatusBar(), 10000);
    }

    static std::shared_ptr<SocketHelper> mainLink() { return locate<SocketHelper>(); }

    // A new session room, started.
    std::shared_ptr<SessionPageViewMdl> started()
    {
        auto model = locate<SessionPageViewMdl>();
        runTask(model->init(), 20000);
        return model;
    }

    // The members of each room of the main and timer servers, as the servers know them.
    Json rooms() { return servers.admin("sockets/rooms"); }
    int members(const char *server, const QString &room) { return rooms()[server].value(room.toStdString(), 0); }
};

inline const SessionDate *dateOf(const QList<SessionDate> &dates, const QString &text)
{
    for (const auto &date : dates)
        if (date.date == text)
            return &date;
    return nullptr;
}

inline std::optional<SessionVenue> venueNamed(const QList<SessionVenue> &venues, const QString &name)
{
    for (const auto &venue : venues)
        if (venue.venue == name)
            return venue;
    return std::nullopt;
}
