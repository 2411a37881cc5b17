#pragma once

// The session room against the development servers: an event taken up, signed in, the main link
// open as the top bar opens it.

#include "core/models/stavo.h"
#include "core/session_room/room_membership.h"
#include "core/session_room/session_programme.h"
#include "core/utilities/auth_helper.h"
#include "core/utilities/event_take_up.h"
#include "core/utilities/header_helper.h"
#include "core/utilities/programme_store.h"
#include "nv_app_config/app_config_service.h"
#include "nv_network_client/network_api_service.h"
#include "nv_oauth/windows_oauth_helper.h"
#include "nv_socket_api/socket_helper.h"
#include "support/app_registry.h"
#include "support/dev_servers.h"
#include "ui/session_page/session_page_view_mdl.h"

#include <QTest>

#include <algorithm>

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

    // The programme over the event API (or `repo`) and the stored programmes, as the session room's
    // view model is handed them.
    static std::shared_ptr<SessionProgramme> programme(std::shared_ptr<Repo<Session, SessionQuery>> repo = {})
    {
        if (!repo)
            repo = std::make_shared<RepoService<Session, SessionQuery>>(locate<NetworkApiService<Session, SessionQuery>>());
        return std::make_shared<SessionProgramme>(
            SessionProgramme::Services{.sessionRepo = std::move(repo), .stavo = locate<Stavo>(), .programmeStore = locate<ProgrammeStore>()});
    }

    // How many of the main link's on-connect handlers keep a session room's rooms.
    static int roomHandlers()
    {
        const auto &handlers = mainLink()->onConnectHandlers;
        return int(std::count_if(handlers.begin(), handlers.end(), [](const SocketHandler &handler) { return handler.key == RoomMembership::rejoinHandler; }));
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
