#pragma once

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif

#include <QString>

#include <memory>

class AccessTokenSource;
class AppConfigService;
class ChatHelper;
class EventBus;
class NvStatusBarHelper;
class SocketHelper;
struct Stavo;

// Opens the main socket link anew with the current event configuration, presenting the operator's
// access token (renewed when it has expired) at every connection, hands its "chat" events to the
// chat store and shows the link's state in the status bar. One for the whole run; the top bar asks
// it at start and on every refresh.
class HeaderHelper : public std::enable_shared_from_this<HeaderHelper> {
public:
    struct Services {
        std::shared_ptr<SocketHelper> mainLink;
        std::shared_ptr<AppConfigService> config;
        std::shared_ptr<const Stavo> stavo;
        std::shared_ptr<NvStatusBarHelper> statusBar;
        // Told of the link's connections (SocketOnConnect), for the screens that keep rooms on it.
        std::shared_ptr<EventBus> eventBus;
        std::shared_ptr<AccessTokenSource> accessTokens;
        std::shared_ptr<ChatHelper> chats;
    };

    explicit HeaderHelper(Services services);

    QCoro::Task<> initSocketAndStatusBar();
    // The status bar's text for a connected or a lost link.
    QString message(bool connected) const;

private:
    void _closeMainLink();
    void _showLink(bool connected);

    Services _services;
};
