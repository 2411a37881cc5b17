#pragma once

#include "core/models/stavo.h"
#include "core/models/topic.h"
#include "nv_network_client/net_response.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif

#include <functional>
#include <memory>

class AppConfigService;
class NetworkClient;

// Writes a topic to the event's topic resource: "PUT <topicUrl>/<id>" with the topic's JSON,
// through the network client (renewal, time-outs); the bearer token goes with it only when the
// topic resource is on the event API's own origin. Shared by the speaker page and the upload dialog.
class TopicWriteHelper {
public:
    using Operation = std::function<void(Topic &)>;

    TopicWriteHelper(std::shared_ptr<const Stavo> stavo, std::shared_ptr<NetworkClient> client, std::shared_ptr<const AppConfigService> config);

    // Writes a copy of `topic` changed by `operation` (when given); `topic` itself is not changed.
    // The answer, or none when the event has no "topicUrl" (nothing is sent). Error statuses and
    // transport failures are raised.
    QCoro::Task<std::optional<NetResponse>> updateTopicByApi(Topic topic, Operation operation = {});

private:
    std::shared_ptr<const Stavo> _stavo;
    std::shared_ptr<NetworkClient> _client;
    std::shared_ptr<const AppConfigService> _config;
};
