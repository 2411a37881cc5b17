#pragma once

#include "base_and_locator/base_view_mdl.h"
#include "core/models/message.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif

#include <functional>
#include <memory>
#include <optional>

class AppConfigService;
class AuthHelper;
class ConnectivityPlugin;
class EventTakeUp;
class RootLayoutPageHelper;
class SocketHelper;
class StavoHelper;
struct EventRegistration;

// The login screen: first the event is chosen by its event ID, then the operator signs in.
// Why an event could not be taken up is reported in `message`, which clears itself after 5 s.
class LoginPageViewMdl : public BaseViewMdl {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds messageDuration{5};

    struct Services {
        std::shared_ptr<AppConfigService> config;
        std::shared_ptr<EventRegistration> registration;
        std::shared_ptr<AuthHelper> auth;
        std::shared_ptr<StavoHelper> stavos;
        std::shared_ptr<EventTakeUp> takeUp;
        std::shared_ptr<SocketHelper> mainLink;
        std::shared_ptr<RootLayoutPageHelper> pageHelper;
        std::shared_ptr<ConnectivityPlugin> connectivity;
    };

    explicit LoginPageViewMdl(Services services);

    // Deletes every stored token; run when the screen is shown.
    QCoro::Task<> ready();

    // "Login": signs in anew. On success the home page is shown again (it then shows the feature
    // page); on failure the operator is signed out and `openErrorDialog` tells why.
    QCoro::Task<> onLoginPressed();
    // Signs in; whether the signed-in registration now has an identifier.
    QCoro::Task<bool> login();
    QCoro::Task<> logout();
    QCoro::Task<> cleanToken();
    // "Switch Congress": forgets the event, its downloads and the sign-in.
    QCoro::Task<> switchCongress();

    // The event-ID entry's success: records the event ID and takes up the configuration at `url`.
    QCoro::Task<> onEventIdConfirmed(std::optional<QString> url, QString eventId);
    QCoro::Task<> getStavoUrl(std::optional<QString> url);

    QString readStavoUrl() const;
    QCoro::Task<> writeStavoUrl(QString url);
    QString appBucketPrefix() const;
    // Deletes every folder of downloaded presentations; files directly in the folder and the
    // program's own folders (DownloadPathRules::reservedFolders) stay.
    void clearFile();

    const std::shared_ptr<const Message> &message() const { return _message; }
    // Set by the view: opens the "ERROR" dialog with the given text.
    std::function<void(const QString &)> openErrorDialog;

private:
    QCoro::Task<> _save(QString url);
    void _report(const QString &text);

    Services _services;
    std::shared_ptr<const Message> _message;
};
