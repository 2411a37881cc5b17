#pragma once

#include "core/models/session.h"
#include "nv_json/json.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif

#include <QHash>
#include <QObject>

#include <memory>
#include <optional>

class SessionDownloads;
class SessionProgramme;
class SocketHelper;

// Keeps the programme's topics, and their files on disk, current: a topic update from the main
// link and the answer to a reload of a session change the notes and files of the one topic object
// that every list holds, and the changed topics' files are downloaded. Never back to older
// contents: an update that arrived after a reload started wins over that reload's answer, and of
// overlapping reloads of one session (a quiet one after a reconnection and the operator's) an
// answer older than the one already applied is dropped. Owned by the session room's view model.
class TopicUpdates : public QObject, public std::enable_shared_from_this<TopicUpdates> {
    Q_OBJECT

public:
    static inline const QString updateEvent = QStringLiteral("topic:update");

    TopicUpdates(std::shared_ptr<SessionProgramme> programme, std::shared_ptr<SocketHelper> mainLink, std::shared_ptr<SessionDownloads> downloads);

    // Listens for topic updates on the main link, once (fails while the link has no socket).
    void listen();
    // Stops listening, when the link has a socket.
    void stopListening();
    // A topic update: applied, and its topic's downloads started; `changed` or `failed` follows,
    // nothing while there is no programme.
    void receive(const Json &message);
    // Applies a topic update and returns the topic it changed; none while there is no programme.
    // Fails, changing nothing, on a message without a payload object, its session code or its
    // topic id, and for a session or topic the programme does not hold exactly once.
    std::shared_ptr<PopulateTopic> apply(const Json &message);
    // Fetches `session` again, copies the notes and files of its topics onto the programme's and
    // starts the downloads of the session (of the topics updated when a later one failed). Returns
    // the failure, logged already.
    QCoro::Task<std::optional<QString>> reload(Session session);

Q_SIGNALS:
    void changed();
    // A received update that changed a topic, as it came.
    void applied(const Json &message);
    void failed(const QString &text);

private:
    // Copies note and files of each fresh topic onto the local one, skipping those updated since
    // `writesBefore`; `updated` holds those done, also when a topic is not found and the call fails.
    void _copyTopics(const Session &local, const Session &fresh, quint64 writesBefore, QList<std::shared_ptr<PopulateTopic>> &updated);
    void _download(const PopulateTopic &topic);

    std::shared_ptr<SessionProgramme> _programme;
    std::shared_ptr<SocketHelper> _mainLink;
    std::shared_ptr<SessionDownloads> _downloads;
    // Topic updates from the link, numbered, and per topic the number of its last one.
    quint64 _topicWrites = 0;
    QHash<QString, quint64> _lastTopicWrite;
    // Reloads numbered as they start, and per session the newest whose answer was applied.
    quint64 _reloadRequests = 0;
    QHash<QString, quint64> _newestReloadApplied;
};
