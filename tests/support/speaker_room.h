#pragma once

#include "core/models/event_registration.h"
#include "core/models/queries.h"
#include "core/models/topic.h"
#include "core/utilities/auth_helper.h"
#include "core/utilities/event_take_up.h"
#include "core/utilities/header_helper.h"
#include "dev_servers.h"
#include "nv_app_config/app_config_service.h"
#include "nv_network_client/network_api_service.h"
#include "nv_network_client/network_client.h"
#include "nv_oauth/windows_oauth_helper.h"
#include "nv_socket_api/socket_helper.h"
#include "app_registry.h"

#include <QFile>
#include <QTest>
#include <QWidget>

// A token the development servers issued, handed out as the sign-in service would.
struct HeldToken : AccessTokenSource {
    explicit HeldToken(QString token) : token(std::move(token)) {}
    QCoro::Task<QString> getAccessToken() override { co_return QString(token); }
    QCoro::Task<QString> renew() override { co_return QString(token); }
    QString token;
};

// The Speaker Ready Room's registry for one event of the development servers: the event taken up,
// signed in with a real token, the main link connected; and a second link playing the hall of a
// venue, which records the topic updates it receives.
struct SpeakerRoom {
    AppRegistry registry;
    std::unique_ptr<SocketHelper> hall;
    QList<Json> hallUpdates;

    SpeakerRoom(DevServers &servers, const QString &eventId, const QString &token)
    {
        runTask(locate<AppConfigService>()->setEventId(eventId));
        runTask(locate<EventTakeUp>()->takeUp(servers.address("api") + QStringLiteral("/config/") + eventId), 10000);
        Locator::instance().unregister<NetworkClient>();
        Locator::instance().registerSingleton<NetworkClient>(
            std::make_shared<NetworkClient>(locate<ConnectivityPlugin>(), std::make_shared<HeldToken>(token)));
        registry.host.secureStorage->values.insert(WindowsOAuthHelper::accessTokenKey, token);
        locate<AuthHelper>()->setAccessToken(token);
        runTask(locate<HeaderHelper>()->initSocketAndStatusBar(), 10000);
        QDeadlineTimer deadline(10000);
        while (!(locate<SocketHelper>()->socket && locate<SocketHelper>()->socket->isConnected()) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }

    // The hall's link joins the room of `venue` and records every "topic:update".
    bool joinHall(DevServers &servers, const QString &venue)
    {
        hall = std::make_unique<SocketHelper>([] { return std::optional<QString>(QStringLiteral("hall-pc")); });
        hall->tokenSource = servers.tokenSource();
        runTask(hall->initSocket(QStringLiteral("hall"), QStringLiteral("com.norvake.stavoApp"), servers.address("mainSocket"), {}), 10000);
        hall->on(QStringLiteral("topic:update"), [this](const Json &value) { hallUpdates << value; });
        hall->roomJoin({venue});
        QDeadlineTimer deadline(10000);
        while (!hall->joinedRooms.contains(venue) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        return hall->joinedRooms.contains(venue);
    }

    // The topics of a speaker as the event API has them now.
    QList<Topic> topicsOf(const QString &speakerId)
    {
        const auto service = locate<NetworkApiService<Topic, TopicQuery>>();
        const auto found = runTask(service->fetchAll(TopicQuery(locate<Stavo>()->getEventShortCode(), speakerId)), 10000);
        return QList<Topic>(found.begin(), found.end());
    }

    Topic topic(const QString &id)
    {
        for (const auto &candidate : topicsOf(QStringLiteral("reg-speaker")))
            if (candidate.id == id)
                return candidate;
        return {};
    }
};

// The registration of a demo user as the sign-in loads it.
inline EventRegistration demoUser(const char *sub, const char *code, bool admin, int paid)
{
    return EventRegistration::read({{"id", std::string("reg-") + sub}, {"eventShortCode", "DEMO2026"}, {"eventRegistrationCode", code},
                                    {"firstName", "Demo"}, {"lastName", sub}, {"adminRoles", admin ? Json::array({"Admin"}) : Json::array()},
                                    {"isPaid", paid}});
}

// A file named `name` in `folder` with `size` bytes of `fill`.
inline QString writeFile(const QString &folder, const QString &name, qint64 size, char fill = 'x')
{
    QFile file(folder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(QByteArray(size, fill));
    return file.fileName();
}

// The children of `root` of type T named `name` that are shown.
template<typename T>
QList<T *> visibleNamed(QWidget *root, const QString &name)
{
    QList<T *> found;
    for (auto *child : root->findChildren<T *>(name))
        if (child->isVisibleTo(root))
            found << child;
    return found;
}
