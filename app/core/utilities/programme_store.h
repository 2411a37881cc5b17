#pragma once

#include "core/models/session.h"

#include <QDateTime>
#include <QHash>
#include <QThreadPool>

#include <memory>
#include <mutex>
#include <optional>

namespace docstore {
class Database;
}

// The last programme fetched for each event, kept in the local store "programme" so that the
// session room can show it when the event API cannot be reached (a venue network that is down).
// One record per event: its sessions as the API gave them and the time they were fetched.
//
// A save is written on the store's own thread: turning two thousand sessions into JSON and writing
// them took the UI thread a third of the way from the API's answer to the painted programme
// (measured by bench_session_room). The sessions are copied when save() is called, topics
// included, so that what is written is the programme as it was then, whatever the screens change
// afterwards. Each save is one record written in one step (the store's journal), so a programme is
// read back whole or not at all, even after the program was killed while writing.
class ProgrammeStore {
public:
    struct Programme {
        QList<Session> sessions;
        QDateTime fetchedAt;
    };

    // The store file "programme.db" in `directory`, opened on first use.
    explicit ProgrammeStore(QString directory);
    // Waits for the saves under way.
    ~ProgrammeStore();

    // Replaces the event's stored programme, without waiting for the disk. A save that a later one
    // for the same event replaces before it was written is skipped; a failure is logged.
    void save(const QString &eventShortCode, const QList<Session> &sessions, const QDateTime &fetchedAt = QDateTime::currentDateTime());
    // The event's stored programme, once the saves under way are written; nothing when there is
    // none or it cannot be read.
    std::optional<Programme> load(const QString &eventShortCode);
    // Waits until every save so far is written.
    void waitForSaves();

private:
    docstore::Database &_database();
    void _write(const QString &eventShortCode, const QList<Session> &sessions, const QDateTime &fetchedAt, quint64 generation);

    QString _directory;
    std::mutex _lock; // the database and the generations, used on the UI thread and the store's
    std::unique_ptr<docstore::Database> _db;
    QHash<QString, quint64> _generations; // the latest save of each event
    QThreadPool _writer;                  // one thread: saves are written in the order they came
};
