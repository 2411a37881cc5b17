/*
 * Builds topic-update payloads and sends them as a socket notification, then waits for the
 * server's acknowledgement with a single-shot timer running. Each payload is a one-element array
 * of the topic's id, session code, files and a note; the deletion's entry adds a delete flag. The
 * acknowledgement callback and the timer settle one shared completion, which the coroutine awaits.
 */
#include "send_topic_update_helper.h"

#include "nv_async/completion.h"
#include "nv_socket_api/socket_helper.h"

#include <QTimer>

namespace {

// The note is passed separately so notePayload can send a new note while the deletion and the
// upload reuse the topic's stored one.
Json topicPayload(const Topic &topic, const std::optional<QString> &note)
{
    Json entry = Json::object();
    entry["id"] = jsonFields::write(topic.id);
    entry["sessionCode"] = jsonFields::write(topic.sessionCode);
    entry["files"] = SessionFile::writeList(topic.files);
    entry["note"] = jsonFields::write(note);
    return entry;
}

} // namespace

SendTopicUpdateHelper::SendTopicUpdateHelper(std::shared_ptr<SocketHelper> mainLink, std::chrono::milliseconds timeout)
    : _mainLink(std::move(mainLink))
    , _timeout(timeout)
{
}

Json SendTopicUpdateHelper::notePayload(const Topic &topic, const QString &note)
{
    return Json::array({topicPayload(topic, note)});
}

Json SendTopicUpdateHelper::deletePayload(const Topic &topic)
{
    auto entry = topicPayload(topic, topic.note);
    entry["delete"] = true;
    return Json::array({entry});
}

Json SendTopicUpdateHelper::uploadPayload(const Topic &topic)
{
    return Json::array({topicPayload(topic, topic.note)});
}

QCoro::Task<SocketApiResponse> SendTopicUpdateHelper::sendTopicUpdateSocket(Topic topic, Json payload)
{
    SocketNotificationPayload notification;
    // A missing or empty venue leaves destinations at their default, naming no hall.
    if (topic.venue && !topic.venue->isEmpty())
        notification.destinations = {*topic.venue};
    notification.payload = std::move(payload);
    notification.socketEvent = socketEvent;
    notification.sources = {QStringLiteral("speakerReadyRoom")};

    // The acknowledgement may come after the time-out: the completion outlives this frame.
    auto acknowledged = std::make_shared<Completion<SocketApiResponse>>();
    std::function<void(const SocketApiResponse &)> onAck = [acknowledged](const SocketApiResponse &response) {
        // Only a successful response completes the task; otherwise an NvException carries the
        // server's error message, or an empty text when none is given.
        if (response.isSuccessful())
            acknowledged->complete(response);
        else
            acknowledged->completeError(std::make_exception_ptr(
                NvException(QStringLiteral("The halls were not told: %1").arg(response.err ? response.err->message : QString()))));
    };
    _mainLink->notification(std::move(notification), std::move(onAck));
    // The timer belongs to this frame and is destroyed once the await returns.
    QTimer timer;
    timer.setSingleShot(true);
    // Seconds for the message: 10000 ms gives 10 s.
    QObject::connect(&timer, &QTimer::timeout, &timer, [acknowledged, seconds = _timeout.count() / 1000.0] {
        acknowledged->completeError(
            std::make_exception_ptr(NvException(QStringLiteral("The halls were not told: no answer from the server in %1 s").arg(seconds))));
    });
    timer.start(_timeout);
    co_return co_await *acknowledged;
}
