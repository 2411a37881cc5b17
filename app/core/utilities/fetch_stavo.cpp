/*
 * Fetches the event configuration from `url`, saves it, applies its media types and records its
 * socket address in the app configuration. It then resets the socket link from the stored address
 * and refreshes the top bar and the downloads. Any exception stops the remaining steps and is
 * logged as a warning, not rethrown.
 */
#include "fetch_stavo.h"

#include "base_and_locator/locator.h"
#include "download_file_helper.h"
#include "mime_helper.h"
#include "nv_app_config/app_config_service.h"
#include "nv_socket_api/socket_helper.h"
#include "stavo_helper.h"
#include "top_bar_helper.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFetchStavo, "fetchStavo")

QCoro::Task<> fetchStavo(QString url, std::shared_ptr<AppConfigService> appConfig)
{
    std::optional<QString> failure;
    try {
        auto stavo = co_await StavoHelper::fetchOneStavoFromApi(url);
        // A configuration without an id is refused before anything is saved.
        if (!stavo.id)
            throw NvException(QStringLiteral("invalid stavo"));
        stavo = co_await StavoHelper::saveAllStavosToDocstore(std::move(stavo));
        MimeHelper::setMime(stavo);
        const auto socketUrl = stavo.endpoint ? stavo.endpoint->socketUrl : std::nullopt;
        // With no endpoint or no socket address a null JSON value is written rather than skipping
        // the write.
        Json socketValue = socketUrl ? Json(socketUrl->toStdString()) : Json();
        co_await appConfig->write(QStringLiteral("socketUrl"), std::move(socketValue));
        const auto stored = appConfig->read(QStringLiteral("socketUrl"));
        // The link is reset from the value read back, not the local one; anything but a string
        // resets it with no address.
        locate<SocketHelper>()->reset(stored.is_string() ? std::optional(QString::fromStdString(stored.get<std::string>())) : std::nullopt);
        locate<TopBarHelper>()->toRefresh();
        locate<DownloadFileHelper>()->update();
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    if (failure)
        qCWarning(lcFetchStavo).noquote() << *failure;
}
