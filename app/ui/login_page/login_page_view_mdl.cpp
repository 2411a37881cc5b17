/*
 * The login screen's model: it signs the operator in and out through the auth helper, takes up an
 * event from its configuration address, and undoes all of that on "Switch Congress".
 * onEventIdConfirmed stores the event ID, then getStavoUrl requests the address; only a 200
 * response leads to _save, which takes the event up or, on failure, clears the stavos and the
 * stored address. Failures on the event path reach the view through `message` via _report, while
 * login failures go to the `openErrorDialog` callback. Listeners are notified after a take-up,
 * after a switch, and whenever the message changes.
 */
#include "login_page_view_mdl.h"

#include "core/models/event_registration.h"
#include "core/utilities/auth_helper.h"
#include "core/utilities/download_path_rules.h"
#include "core/utilities/event_take_up.h"
#include "core/utilities/root_layout_page_helper.h"
#include "core/utilities/stavo_helper.h"
#include "i18n/i18n.h"
#include "nv_app_config/app_config_service.h"
#include "nv_exception/message_exception.h"
#include "nv_network_client/network_client.h"
#include "nv_socket_api/socket_helper.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <filesystem>

Q_LOGGING_CATEGORY(lcLoginPage, "LoginPageViewMdl")

LoginPageViewMdl::LoginPageViewMdl(Services services)
    : _services(std::move(services))
{
}

QCoro::Task<> LoginPageViewMdl::ready()
{
    auto self = selfAs<LoginPageViewMdl>();
    // Tokens from an earlier run are removed before the screen is used.
    co_await cleanToken();
}

QCoro::Task<> LoginPageViewMdl::onLoginPressed()
{
    auto self = selfAs<LoginPageViewMdl>();
    // The outcome is carried out of the handlers in `failure` because co_await is not allowed
    // inside a catch block, and the failure path must await logout().
    std::optional<QString> failure;
    try {
        co_await login();
    } catch (const ExceptionLoginSuperseded &) {
        co_return; // the newer press goes on; this one ends quietly
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    // Any login() that returns without throwing counts as success here.
    if (!failure) {
        _services.pageHelper->toHome();
        co_return;
    }
    qCWarning(lcLoginPage).noquote() << "login:" << *failure;
    // The sign-in is undone before the dialog opens. The dialog opens only if the view has set the
    // callback and the model was not disposed while logout was awaited.
    co_await logout();
    if (openErrorDialog && !isDisposed())
        openErrorDialog(*failure);
}

QCoro::Task<bool> LoginPageViewMdl::login()
{
    auto self = selfAs<LoginPageViewMdl>();
    // login() always starts from a state with no stored tokens.
    co_await cleanToken();
    const auto auth = _services.auth;
    co_await auth->login();
    // True only when the registration has an identifier after the sign-in.
    co_return _services.registration->id.has_value();
}

QCoro::Task<> LoginPageViewMdl::logout()
{
    auto self = selfAs<LoginPageViewMdl>();
    const auto auth = _services.auth;
    co_await auth->logout();
}

QCoro::Task<> LoginPageViewMdl::cleanToken()
{
    auto self = selfAs<LoginPageViewMdl>();
    const auto auth = _services.auth;
    co_await auth->cleanAllToken();
}

QCoro::Task<> LoginPageViewMdl::switchCongress()
{
    auto self = selfAs<LoginPageViewMdl>();
    // The link is cleaned only when it holds a socket.
    if (const auto link = _services.mainLink; link->socket)
        link->clean();
    clearFile();
    // The settings first: clearing the event announces it, and whoever follows finds them cleared.
    const auto config = _services.config;
    // An empty optional is passed for both settings, so the socket URL and the event ID are stored
    // as absent.
    std::optional<QString> none;
    co_await config->setSocketUrl(none);
    co_await config->setEventId(none);
    co_await writeStavoUrl(QString());
    const auto stavos = _services.stavos;
    co_await stavos->clear();
    co_await cleanToken();
    // Listeners are notified only after every step has been awaited, so the view renders the fully
    // cleared state.
    notifyListeners();
}

QCoro::Task<> LoginPageViewMdl::onEventIdConfirmed(std::optional<QString> url, QString eventId)
{
    auto self = selfAs<LoginPageViewMdl>();
    const auto config = _services.config;
    // The event ID is stored before the address is checked, so it stays stored even when the
    // take-up fails.
    co_await config->setEventId(std::move(eventId));
    co_await getStavoUrl(std::move(url));
}

QCoro::Task<> LoginPageViewMdl::getStavoUrl(std::optional<QString> url)
{
    auto self = selfAs<LoginPageViewMdl>();
    // A missing or empty address is reported as "url is null" and nothing is requested.
    if (!url || url->isEmpty()) {
        _report(QStringLiteral("url is null"));
        co_return;
    }
    std::optional<QString> report;
    bool fetched = false;
    try {
        NetworkClient client(_services.connectivity);
        // Default options.
        RequestOptions get;
        const auto response = co_await client.request(*url, std::move(get));
        // Any status other than 200 is reported; for example, 404 gives "get url error: 404".
        if (response.statusCode == 200)
            fetched = true;
        else
            report = QStringLiteral("get url error: %1").arg(response.statusCode);
    } catch (...) {
        report = QStringLiteral("error: ") + exceptionText(std::current_exception());
    }
    // _save is awaited outside the try, so its own failures are handled there and are never
    // reported as a fetch error.
    if (fetched)
        co_await _save(*url);
    else if (report)
        _report(*report);
}

QCoro::Task<> LoginPageViewMdl::_save(QString url)
{
    auto self = selfAs<LoginPageViewMdl>();
    std::optional<QString> failure;
    try {
        const auto takeUp = _services.takeUp;
        co_await takeUp->takeUp(url);
        // Listeners are notified only after the take-up has completed.
        notifyListeners();
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    if (!failure)
        co_return;
    // On failure, the stavos are cleared, the localized invalid-address message is shown, and the
    // stored address is reset to an empty string.
    qCWarning(lcLoginPage).noquote() << "switchCongress:" << *failure;
    const auto stavos = _services.stavos;
    co_await stavos->clear();
    _report(I18n::of().loginPageInvalidUrl());
    co_await writeStavoUrl(QString());
}

QString LoginPageViewMdl::readStavoUrl() const
{
    return _services.config->stavoUrl();
}

QCoro::Task<> LoginPageViewMdl::writeStavoUrl(QString url)
{
    auto self = selfAs<LoginPageViewMdl>();
    const auto config = _services.config;
    co_await config->setStavoUrl(std::move(url));
}

QString LoginPageViewMdl::appBucketPrefix() const
{
    return _services.config->appBucketPrefix();
}

void LoginPageViewMdl::clearFile()
{
    // Only the subfolders of <documents>/stavo are removed.
    const QDir downloads(QDir(_services.config->documentsPath()).filePath(QStringLiteral("stavo")));
    // Hidden folders are included. Symbolic links are not listed, so a linked folder and its
    // target are left in place.
    const auto folders = downloads.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    const auto own = DownloadPathRules::reservedFolders();
    for (const auto &folder : folders) {
        // The image cache and the installer are the program's, not the event's.
        if (own.contains(folder.fileName(), Qt::CaseInsensitive))
            continue;
        // The error_code overload reports failures without throwing, so a folder that cannot be
        // removed is logged and the loop goes on to the next one.
        std::error_code error;
        std::filesystem::remove_all(folder.filesystemAbsoluteFilePath(), error);
        if (error)
            qCWarning(lcLoginPage).noquote() << QStringLiteral("delete file path ") + folder.absoluteFilePath() + QStringLiteral(" error: ")
                                                    + QString::fromStdString(error.message());
    }
}

void LoginPageViewMdl::_report(const QString &text)
{
    // The action holds only a weak reference to the model, so a countdown that ends after the
    // model is gone does nothing.
    std::weak_ptr<BaseViewMdl> weak = weak_from_this();
    std::shared_ptr<const Message> *current = &_message;
    // The action starts empty and is replaced below, because it must compare against this
    // message's own address, which is known only after creation. The countdown is messageDuration,
    // 5 s.
    auto message = std::make_shared<MessageSingleAction>(text, MessageStatus::error, messageDuration, [] {});
    // The message clears itself, unless another one has replaced it meanwhile.
    message->action = [weak, current, raw = message.get()] {
        // `current` is read only after the lock succeeds, while the model that owns the field is
        // still alive.
        if (const auto self = weak.lock(); self && current->get() == raw) {
            const auto running = std::exchange(*current, nullptr); // this action lives in it: kept until done
            self->notifyListeners();
        }
    };
    // Setting a new message replaces any earlier one. That earlier message's action then finds a
    // different pointer and leaves the new one in place.
    _message = std::move(message);
    notifyListeners();
}
