#pragma once

#include "core/models/topic.h"
#include "nv_socket_api/socket_api_response.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif

#include <chrono>
#include <memory>

class SocketHelper;

// Announces a change of a topic to the session halls of its venue, over the main link: the
// notification "com.norvake.stavoApp:topic:update" to [venue] (none without a venue), from the
// fixed source "speakerReadyRoom". The halls take the topic's note and files from the payload.
class SendTopicUpdateHelper {
public:
    static constexpr std::chrono::milliseconds acknowledgementTimeout{10000};
    static inline const QString socketEvent = QStringLiteral("com.norvake.stavoApp:topic:update");

    explicit SendTopicUpdateHelper(std::shared_ptr<SocketHelper> mainLink, std::chrono::milliseconds timeout = acknowledgementTimeout);

    // Sends `payload` (a list of objects) and waits for the server's acknowledgement. Fails when the
    // link has no connection object, when the acknowledgement reports an error, or when none comes
    // within the time-out (the halls may not have been told).
    QCoro::Task<SocketApiResponse> sendTopicUpdateSocket(Topic topic, Json payload);

    // The payloads: [{"id", "sessionCode", "files", "note"}], the deletion's with "delete": true.
    static Json notePayload(const Topic &topic, const QString &note);
    static Json deletePayload(const Topic &topic);
    static Json uploadPayload(const Topic &topic);

private:
    std::shared_ptr<SocketHelper> _mainLink;
    std::chrono::milliseconds _timeout;
};
