/*
 * Sends a topic as a PUT of its JSON to the event's topic endpoint, after applying an optional
 * change to a copy. The endpoint is read from the shared Stavo on each call, so a newly loaded
 * event's address applies without rebuilding the helper.
 */
#include "topic_write_helper.h"

#include "api_origin.h"
#include "nv_app_config/app_config_service.h"
#include "nv_network_client/network_client.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTopicWriteHelper, "TopicWriteHelper")

TopicWriteHelper::TopicWriteHelper(std::shared_ptr<const Stavo> stavo, std::shared_ptr<NetworkClient> client,
                                   std::shared_ptr<const AppConfigService> config)
    : _stavo(std::move(stavo))
    , _client(std::move(client))
    , _config(std::move(config))
{
}

QCoro::Task<std::optional<NetResponse>> TopicWriteHelper::updateTopicByApi(Topic topic, Operation operation)
{
    const auto topicUrl = _stavo->endpoint ? _stavo->endpoint->topicUrl.value_or(QString()) : QString();
    // A missing and a blank topicUrl alike return nothing before any copy or request.
    if (topicUrl.isEmpty())
        co_return std::nullopt;
    auto copy = Topic::read(topic.toJson());
    if (operation)
        operation(copy);
    // The id is percent-encoded so a slash or space in it stays within one path segment; a missing
    // id leaves the address ending in "/".
    const auto address = topicUrl + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(topic.id.value_or(QString())));
    RequestOptions options;
    options.method = "PUT";
    options.data = copy.toJson();
    // The operator's token goes to the event API's own origin only.
    if (ApiOrigin::sameOrigin(_config->stavoUrl(), address))
        options.tokenPrefix = QStringLiteral("Bearer ");
    options.headers = {{"X-Nv-Provider", "Norvake"}};
    qCDebug(lcTopicWriteHelper).noquote() << QStringLiteral("url: ") + address + QStringLiteral(" data: ") + QString::fromStdString(options.data->dump());
    co_return co_await _client->request(address, std::move(options));
}
