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
struct EventRegistration;

// The login screen: first the event is chosen by its event ID, then the operator signs in.
// Why an event could not be taken up is reported in `message`, which clears itself after 5 s.
class LoginPageViewMdl : public BaseViewMdl {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds messageDuration{5};

    LoginPageViewMdl();

    // Deletes every stored token and refreshes the top bar; run when the screen is shown.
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
    // Deletes every folder of downloaded presentations; files directly in the folder stay.
    void clearFile();

    const std::shared_ptr<const Message> &message() const { return _message; }
    // Set by the view: opens the "ERROR" dialog with the given text.
    std::function<void(const QString &)> openErrorDialog;

private:
    QCoro::Task<> _save(QString url);
    void _report(const QString &text);

    std::shared_ptr<AppConfigService> _appConfig;
    std::shared_ptr<EventRegistration> _registration;
    std::shared_ptr<const Message> _message;
};
