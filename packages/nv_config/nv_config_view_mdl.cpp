/*
 * Checks a typed event ID by fetching the document at prefix + ID + suffix and hands that
 * document's "url" string to the owner's callback. onConfirm sets loading around validateEventId,
 * which leaves any failure in message. The prefix and the callback come from init.
 */
#include "nv_config_view_mdl.h"

#include "nv_network_client/network_client.h"

#include <QUrl>

void NvConfigViewMdl::init(QString prefix_, OnSuccess onSuccess_)
{
    prefix = std::move(prefix_);
    _onSuccess = std::move(onSuccess_);
}

QCoro::Task<> NvConfigViewMdl::onConfirm(QString enteredText)
{
    auto self = selfAs<NvConfigViewMdl>();
    loading = true;
    notifyListeners();
    eventId = std::move(enteredText);
    co_await validateEventId();
    loading = false;
    notifyListeners();
}

QCoro::Task<> NvConfigViewMdl::validateEventId()
{
    auto self = selfAs<NvConfigViewMdl>();
    // A message from an earlier attempt is cleared before this one is checked.
    message.reset();
    const QUrl address(prefix + eventId + suffix);
    // A text with no scheme is refused before any request is made: with an empty prefix,
    // "abc.json" parses as a relative address and stops here.
    if (!address.isValid() || address.scheme().isEmpty()) {
        message = QStringLiteral("Invalid Event ID");
        co_return;
    }
    std::optional<QString> failure;
    try {
        NetworkClient client({}, {}, {}, {}, connectTimeout);
        const auto documentUrl = address.toString(QUrl::FullyEncoded);
        RequestOptions get;
        const auto response = co_await client.request(documentUrl, std::move(get));
        if (response.statusCode != 200) {
            message = QStringLiteral("Invalid Event ID");
            co_return;
        }
        const auto &json = response.data;
        // A missing or non-text "url" still reaches the owner, as no value.
        const auto found = json.is_object() ? json.find("url") : json.end();
        std::optional<QString> url;
        if (found != json.end() && found->is_string())
            url = QString::fromStdString(found->get<std::string>());
        co_await onSuccess(std::move(url));
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    if (failure)
        message = failure;
}

QCoro::Task<> NvConfigViewMdl::onSuccess(std::optional<QString> url)
{
    auto self = selfAs<NvConfigViewMdl>();
    if (_onSuccess)
        co_await _onSuccess(std::move(url), eventId);
}
