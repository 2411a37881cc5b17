#pragma once

#include "journal.h"
#include "nv_repo/filter.h"

#include <QFile>

#include <functional>
#include <memory>
#include <vector>

namespace docstore {

class Database;

// The changes of one commit, written to the file together.
class Transaction {
public:
    void put(const QString &store, const Key &key, const Json &value);
    void remove(const QString &store, const Key &key);
    // Deletes every record of the store.
    void clear(const QString &store);

private:
    friend class Database;
    explicit Transaction(const Database &database) : _database(database) {}

    struct Change {
        QString store;
        Key key;
        std::optional<std::string> value; // none: a deletion
    };
    const Database &_database;
    std::vector<Change> _changes;
};

// A JSON document database kept in one journal file: all records in memory, every change appended
// to the file when it is committed, the file rewritten when too many of its lines are outdated.
//
// Durability: a commit of one record is one line, handed to the operating system in one write
// before the commit returns, so a killed process loses nothing committed. A commit of several
// records rewrites the file instead, as compaction does, so that it is never found half done.
// Compaction writes the new file beside the old one, syncs it, replaces the old one in one rename
// and syncs the folder, so that even a power cut leaves one complete file. Any failure of these
// steps is raised, never ignored.
class Database {
public:
    static constexpr int currentVersion = 1;

    // Opens (and when needed creates, repairs or compacts) the database file at `path`.
    static std::unique_ptr<Database> open(const QString &path);

    const QString &path() const { return _path; }
    int version() const { return _state.version(); }
    int lineCount() const { return _state.lineCount; }
    int obsoleteCount() const { return _state.obsoleteCount; }
    QStringList storeNames() const;
    int recordCount(const QString &store) const;

    std::optional<Json> get(const QString &store, const Key &key) const;
    // The matching records in ascending key order.
    std::vector<std::pair<Key, Json>> find(const QString &store, const Finder &finder = {}) const;
    std::optional<std::pair<Key, Json>> findFirst(const QString &store, const Filter &filter = Filter::matchAll()) const;
    int count(const QString &store, const Filter &filter = Filter::matchAll()) const;

    // Runs `body`, then commits what it changed; nothing is applied when writing fails.
    void transaction(const std::function<void(Transaction &)> &body);
    void put(const QString &store, const Key &key, const Json &value);
    void remove(const QString &store, const Key &key);
    void clear(const QString &store);

    void compact();

private:
    explicit Database(QString path);
    void _openForAppend();
    void _commit(const std::vector<Transaction::Change> &changes, bool withHeader);
    void _commitByRewriting(const std::vector<Transaction::Change> &changes, bool withHeader);
    void _compactIfNeeded();
    const StoreRecords *_records(const QString &store) const;

    friend class Transaction;

    QString _path;
    JournalState _state;
    QFile _file;
};

} // namespace docstore
