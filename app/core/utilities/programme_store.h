#pragma once

#include "core/models/session.h"

#include <QDateTime>

#include <memory>
#include <optional>

namespace docstore {
class Database;
}

// The last programme fetched for each event, kept in the local store "programme" so that the
// session room can show it when the event API cannot be reached (a venue network that is down).
// One record per event: its sessions as the API gave them and the time they were fetched.
class ProgrammeStore {
public:
    struct Programme {
        QList<Session> sessions;
        QDateTime fetchedAt;
    };

    // The store file "programme.db" in `directory`, opened on first use.
    explicit ProgrammeStore(QString directory);
    ~ProgrammeStore();

    // Replaces the event's stored programme; fails when the store cannot be written.
    void save(const QString &eventShortCode, const QList<Session> &sessions, const QDateTime &fetchedAt = QDateTime::currentDateTime());
    // The event's stored programme; nothing when there is none or it cannot be read.
    std::optional<Programme> load(const QString &eventShortCode);

private:
    docstore::Database &_database();

    QString _directory;
    std::unique_ptr<docstore::Database> _db;
};
