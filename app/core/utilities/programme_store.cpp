/*
 * Keeps each event's last programme as one JSON record, keyed by the event short code, in a
 * document store opened on first use. Writes run on a pool of one thread. save() raises a
 * per-event generation under the mutex and queues a write of a detached copy, and _write drops
 * itself when a newer generation was queued in the meantime. load() first waits for queued writes,
 * then rebuilds the sessions with Session::read. The mutex guards the generation table and the
 * database, which both threads reach.
 */
#include "programme_store.h"

#include "core/models/json_fields.h"
#include "nv_docstore_client/database.h"
#include "nv_exception/nv_exception.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcProgrammeStore, "ProgrammeStore")

namespace {
const QString storeName = QStringLiteral("programme");

// A session's JSON in the form Session::read takes back: the record writes a few keys under other
// names than it reads them.
Json readableForm(const Session &session)
{
    auto json = session.toJson();
    // "synposis" from toJson is copied to "sypnosis" for Session::read. The original keys stay, so
    // the record holds both spellings.
    json["sypnosis"] = json.value("synposis", Json());
    for (auto &topic : json["populateTopics"]) {
        topic["endTime"] = topic.value("ednTime", Json());
        topic["lastSynTime"] = topic.value("lastSyncTime", Json());
    }
    return json;
}

// A copy that shares nothing the screens may change: the topics are shared between merged sessions
// and changed in place by the room's updates, so each is copied too (their texts stay shared, which
// Qt keeps safe across threads).
QList<Session> detachedCopy(const QList<Session> &sessions)
{
    QList<Session> copy = sessions;
    for (auto &session : copy) {
        // Copying the QList still shares the topic pointers, so each is replaced by a pointer to a
        // fresh PopulateTopic.
        for (auto &topic : session.populateTopics)
            topic = std::make_shared<PopulateTopic>(*topic);
    }
    return copy;
}
} // namespace

ProgrammeStore::ProgrammeStore(QString directory)
    : _directory(std::move(directory))
{
    _writer.setObjectName(QStringLiteral("programme store"));
    // One thread keeps saves in the order they came, so an older record never overwrites a newer
    // one.
    _writer.setMaxThreadCount(1);
}

ProgrammeStore::~ProgrammeStore()
{
    // Queued writes capture this, so they are waited for before the store goes away.
    waitForSaves();
}

void ProgrammeStore::waitForSaves()
{
    _writer.waitForDone();
}

docstore::Database &ProgrammeStore::_database()
{
    // Opened by the first save or load, on whichever thread gets there first, always under _lock.
    if (!_db)
        _db = docstore::Database::open(_directory + QLatin1Char('/') + storeName + QStringLiteral(".db"));
    return *_db;
}

void ProgrammeStore::save(const QString &eventShortCode, const QList<Session> &sessions, const QDateTime &fetchedAt)
{
    quint64 generation = 0;
    {
        std::lock_guard guard(_lock);
        // When two saves for one event come quickly, they get generations 1 and 2; when the first
        // write's turn comes it finds 2 and returns, so only the second is written.
        generation = ++_generations[eventShortCode];
    }
    _writer.start([this, eventShortCode, sessions = detachedCopy(sessions), fetchedAt, generation] {
        _write(eventShortCode, sessions, fetchedAt, generation);
    });
}

void ProgrammeStore::_write(const QString &eventShortCode, const QList<Session> &sessions, const QDateTime &fetchedAt, quint64 generation)
{
    {
        std::lock_guard guard(_lock);
        if (_generations.value(eventShortCode) != generation)
            return; // a newer programme follows
    }
    try {
        Json list = Json::array();
        for (const auto &session : sessions)
            list.push_back(readableForm(session));
        const Json record{{"id", eventShortCode.toStdString()}, {"fetchedAt", fetchedAt.toMSecsSinceEpoch()}, {"sessions", std::move(list)}};
        // The lock is taken only around the put, so building the JSON does not hold up save() on
        // the UI thread.
        std::lock_guard guard(_lock);
        _database().put(storeName, docstore::Key(eventShortCode), record);
    } catch (...) {
        // Any exception is logged and swallowed, and the thread moves on to the next save.
        qCWarning(lcProgrammeStore).noquote() << "programme not stored:" << exceptionText(std::current_exception());
    }
}

std::optional<ProgrammeStore::Programme> ProgrammeStore::load(const QString &eventShortCode)
{
    // Waiting first means the record read reflects every save made before this call, even one
    // still queued.
    waitForSaves();
    try {
        std::optional<Json> record;
        {
            std::lock_guard guard(_lock);
            record = _database().get(storeName, docstore::Key(eventShortCode));
        }
        // A missing record, or one that is not an object, gives none; a record missing a field
        // makes at() throw, which is caught below and also gives none.
        if (!record || !record->is_object())
            return std::nullopt;
        Programme programme;
        // fetchedAt is stored as milliseconds since the epoch.
        programme.fetchedAt = QDateTime::fromMSecsSinceEpoch(record->at("fetchedAt").get<qint64>());
        for (const auto &session : record->at("sessions"))
            programme.sessions << Session::read(session);
        return programme;
    } catch (...) {
        qCWarning(lcProgrammeStore).noquote() << "stored programme not read:" << exceptionText(std::current_exception());
        return std::nullopt;
    }
}
