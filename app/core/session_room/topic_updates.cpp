/*
 * Applies topic updates from the main link and the answers of session reloads to the programme's
 * topic objects, then starts the downloads of what changed. Two counters keep contents from going
 * back in time. Each applied link update takes the next number from _topicWrites and records it
 * per topic id, so a reload that began earlier skips that topic. Each reload takes a number from
 * _reloadRequests, and per session an answer older than the newest one applied is dropped.
 * receive() wraps apply() and reports the outcome as applied and changed, or as failed.
 */
#include "topic_updates.h"

#include "core/utilities/session_downloads.h"
#include "nv_async/unawaited.h"
#include "nv_exception/nv_exception.h"
#include "nv_socket_api/socket_helper.h"
#include "session_programme.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTopicUpdatesReceive, "TopicUpdates>receive")
Q_LOGGING_CATEGORY(lcTopicUpdatesReload, "TopicUpdates>reload")

namespace {

// A present key whose value is not a string fails the same as a missing key; for example {"id": 7}
// throws "\"id\" is required".
QString requiredText(const Json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || !it->is_string())
        throw NvException(QStringLiteral("\"%1\" is required").arg(QLatin1String(key)));
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

TopicUpdates::TopicUpdates(std::shared_ptr<SessionProgramme> programme, std::shared_ptr<SocketHelper> mainLink,
                           std::shared_ptr<SessionDownloads> downloads)
    : _programme(std::move(programme))
    , _mainLink(std::move(mainLink))
    , _downloads(std::move(downloads))
{
}

void TopicUpdates::listen()
{
    // The handler keeps only a weak reference, so the link does not keep this object alive, and an
    // update that comes after it is gone is ignored; shared_from_this needs the object to be owned
    // by a shared_ptr.
    std::weak_ptr<TopicUpdates> weak = shared_from_this();
    // The event's handler is removed before the new one is added, so calling listen again does not
    // apply each update twice.
    _mainLink->off(updateEvent);
    _mainLink->on(updateEvent, [weak](const Json &value) {
        if (const auto updates = weak.lock())
            updates->receive(value);
    }, true);
}

void TopicUpdates::stopListening()
{
    if (_mainLink->socket)
        _mainLink->off(updateEvent);
}

void TopicUpdates::receive(const Json &message)
{
    // The text is taken inside the catch and reported after it, so the warning and the failed
    // signal are issued outside the handler.
    std::optional<QString> failure;
    try {
        // An empty result means no programme is loaded, and then nothing is downloaded or emitted.
        if (const auto topic = apply(message)) {
            _download(*topic);
            Q_EMIT applied(message);
            Q_EMIT changed();
        }
        return;
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    qCWarning(lcTopicUpdatesReceive).noquote() << *failure;
    Q_EMIT failed(*failure);
}

std::shared_ptr<PopulateTopic> TopicUpdates::apply(const Json &message)
{
    // Only the first element of the payload array is read; for example, with
    // {"payload":[{...},{...}]} the second object is ignored.
    const auto *payload = message.is_object() && message.contains("payload") ? &message["payload"] : nullptr;
    if (!payload || !payload->is_array() || payload->empty() || !(*payload)[0].is_object())
        throw NvException(QStringLiteral("topic update without a payload object"));
    const auto &body = (*payload)[0];
    qCInfo(lcTopicUpdatesReceive).noquote() << QString::fromStdString(body.dump());
    const auto sessionCode = requiredText(body, "sessionCode");
    const auto id = requiredText(body, "id");
    const auto noteIt = body.find("note");
    // A missing or non-string note clears the topic's note, and a missing or null files list
    // clears its files: both are replaced whole, never merged.
    const auto note = noteIt != body.end() && noteIt->is_string() ? QString::fromStdString(noteIt->get<std::string>()) : QString();
    const auto filesIt = body.find("files");
    const auto files = filesIt != body.end() && !filesIt->is_null() ? SessionFile::readAll(*filesIt) : QList<SessionFile>();
    // The message is checked before this test, so a malformed message fails even with no programme
    // loaded, while a well-formed one is then ignored.
    if (_programme->sessions().isEmpty())
        return {};
    const auto topic = _programme->topic(sessionCode, id);
    topic->note = note;
    topic->files = files;
    _programme->markChanged();
    // Writes are numbered from 1, so 0 in _lastTopicWrite means the link never wrote the topic;
    // for example, if the third update overall is for "t7", then _lastTopicWrite["t7"] becomes 3.
    _lastTopicWrite.insert(id, ++_topicWrites);
    return topic;
}

QCoro::Task<std::optional<QString>> TopicUpdates::reload(Session session)
{
    // These shared copies keep this object and the programme alive across the fetch.
    auto self = shared_from_this();
    const auto programme = _programme;
    const auto writesBefore = _topicWrites;
    const auto sessionId = session.id.value_or(QString());
    // For example, reloads 4 and 5 of one session overlap: if 5's answer is applied first, 4's
    // answer is dropped because 4 < 5; if 4's comes first, it is applied and then overwritten by
    // 5's.
    const auto request = ++_reloadRequests;
    QList<std::shared_ptr<PopulateTopic>> updated;
    std::optional<QString> failure;
    bool outdated = false;
    try {
        const auto fresh = co_await programme->fetchSession(sessionId);
        // An answer older than one already applied would put older notes and files back.
        outdated = request < _newestReloadApplied.value(sessionId, 0);
        if (outdated) {
            qCInfo(lcTopicUpdatesReload) << "an older answer than the one applied is dropped";
        } else {
            // The number is recorded before copying, so an older answer stays blocked even if the
            // copy throws partway.
            _newestReloadApplied.insert(sessionId, request);
            _copyTopics(session, fresh, writesBefore, updated);
        }
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    if (failure) {
        // The topics that were updated get their files all the same.
        for (const auto &topic : std::as_const(updated))
            _download(*topic);
        qCWarning(lcTopicUpdatesReload).noquote() << *failure;
    } else if (!outdated) { // else the newer answer has started the downloads
        // On success, the downloads of the whole local session start, including the topics skipped
        // as newer.
        unawaited(SessionDownloads::startSessionFiles(_downloads, session), lcTopicUpdatesReload);
    }
    co_return failure;
}

void TopicUpdates::_copyTopics(const Session &local, const Session &fresh, quint64 writesBefore, QList<std::shared_ptr<PopulateTopic>> &updated)
{
    // Local topics that are absent from the fresh answer are left untouched.
    for (const auto &freshTopic : fresh.populateTopics) {
        const auto id = freshTopic->id.value_or(QString());
        QList<std::shared_ptr<PopulateTopic>> matches;
        for (const auto &topic : local.populateTopics)
            if (topic->id == freshTopic->id)
                matches << topic;
        // Both zero matches and several matches throw, for example "0 topics with duplicate topic
        // id (id: t3)"; topics copied before the throw stay in `updated`.
        if (matches.size() != 1)
            throw NvException(QString::number(matches.size()) + QStringLiteral(" topics with duplicate topic id (id: ") + id + QLatin1Char(')'));
        // An update that came over the link after this reload started is newer than its answer.
        if (_lastTopicWrite.value(id, 0) > writesBefore)
            continue;
        matches.first()->note = freshTopic->note;
        matches.first()->files = freshTopic->files;
        _programme->markChanged();
        updated << matches.first();
    }
}

void TopicUpdates::_download(const PopulateTopic &topic)
{
    // The download runs without being awaited; its failures are logged under the receive category,
    // also when it is started from a reload.
    unawaited(SessionDownloads::startTopicFiles(_downloads, topic), lcTopicUpdatesReceive);
}
