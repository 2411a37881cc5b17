/*
 * Keeps every store's records as compact JSON text in memory and mirrors them in a journal file. A
 * transaction collects changes, drops those that would leave a record unchanged, and commits the
 * rest. A single line is appended in one write; several lines, or a header together with a change,
 * are applied in memory and then written by rewriting the whole file through compaction. Reads
 * parse the stored text afresh on each call. Compaction writes a temporary file, syncs it, renames
 * it over the journal and reopens the journal for appending.
 */
#include "database.h"

#include "docstore_exception.h"
#include "durable_file.h"

#include <QDir>
#include <QFileInfo>

#include <map>

namespace docstore {

void Transaction::put(const QString &store, const Key &key, const Json &value)
{
    // The value is kept as compact text, the same form the records hold, so a commit can compare
    // it with the current text.
    _changes.push_back({store, key, compactText(value)});
}

void Transaction::remove(const QString &store, const Key &key)
{
    _changes.push_back({store, key, std::nullopt});
}

void Transaction::clear(const QString &store)
{
    // Expands into one deletion for each key the store holds when clear is called; an unknown
    // store adds nothing.
    if (const auto *records = _database._records(store)) {
        for (const auto &[key, value] : *records)
            _changes.push_back({store, key, std::nullopt});
    }
}

Database::Database(QString path)
    : _path(std::move(path))
    , _file(_path)
{
}

std::unique_ptr<Database> Database::open(const QString &path)
{
    std::unique_ptr<Database> database(new Database(path));
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        throw DocstoreException(QStringLiteral("cannot create folder %1").arg(info.absolutePath()));

    // A compaction interrupted after the old file went: the new one is complete.
    const auto temporary = temporaryPath(path);
    if (!info.exists() && QFile::exists(temporary))
        durable::replaceFile(temporary, path);

    database->_state = readJournal(path);
    auto &state = database->_state;
    if (state.corrupt && !state.header) {
        // Unreadable from its first line: start again with an empty database.
        durable::removeFile(path);
        state = JournalState();
    }
    database->_openForAppend();
    // A damaged, unterminated or mostly outdated journal is rewritten from what could be read.
    if (state.corrupt || state.missingFinalLineFeed || state.needsCompaction())
        database->compact();
    // A file below the current version gets the current header, appended as one line.
    if (state.version() < currentVersion)
        database->_commit({}, true);
    return database;
}

void Database::_openForAppend()
{
    // Closing first lets compaction reopen the journal after the rename has replaced it.
    _file.close();
    if (!_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        throw DocstoreException(QStringLiteral("cannot open %1: %2").arg(_path, _file.errorString()));
}

QStringList Database::storeNames() const
{
    QStringList names;
    for (const auto &[name, records] : _state.stores) {
        // Stores emptied by deletions stay in memory until compaction drops them, so only stores
        // that hold records are named.
        if (!records.empty())
            names << name;
    }
    return names;
}

int Database::recordCount(const QString &store) const
{
    const auto *records = _records(store);
    return records ? static_cast<int>(records->size()) : 0;
}

const StoreRecords *Database::_records(const QString &store) const
{
    const auto it = _state.stores.find(store);
    return it == _state.stores.end() ? nullptr : &it->second;
}

std::optional<Json> Database::get(const QString &store, const Key &key) const
{
    const auto *records = _records(store);
    if (!records)
        return std::nullopt;
    const auto it = records->find(key);
    if (it == records->end())
        return std::nullopt;
    // Each call parses the stored text anew, so each caller gets its own value.
    return Json::parse(it->second);
}

std::vector<std::pair<Key, Json>> Database::find(const QString &store, const Finder &finder) const
{
    std::vector<std::pair<Key, Json>> found;
    const auto *records = _records(store);
    if (!records)
        return found;
    int toSkip = finder.offset.value_or(0);
    for (const auto &[key, text] : *records) {
        // The limit is checked before each record, and the offset counts matching records only:
        // offset 2 with limit 3 skips two matches and returns the next three.
        if (finder.limit && static_cast<int>(found.size()) >= *finder.limit)
            break;
        auto value = Json::parse(text);
        if (!finder.filter.matches(value))
            continue;
        if (toSkip > 0) {
            --toSkip;
            continue;
        }
        found.emplace_back(key, std::move(value));
    }
    return found;
}

std::optional<std::pair<Key, Json>> Database::findFirst(const QString &store, const Filter &filter) const
{
    // A limit of 1 ends the scan at the first match.
    auto found = find(store, Finder{filter, std::nullopt, 1});
    if (found.empty())
        return std::nullopt;
    return std::move(found.front());
}

int Database::count(const QString &store, const Filter &filter) const
{
    // Counting parses and tests every record of the store.
    return static_cast<int>(find(store, Finder{filter, std::nullopt, std::nullopt}).size());
}

void Database::transaction(const std::function<void(Transaction &)> &body)
{
    Transaction transaction(*this);
    body(transaction);
    // Changes that leave a record as it was are dropped: saving the same settings again at every
    // start then writes nothing and waits for no disk.
    std::map<std::pair<QString, Key>, std::optional<std::string>> pending;
    std::vector<Transaction::Change> changes;
    for (auto &change : transaction._changes) {
        const auto id = std::make_pair(change.store, change.key);
        const auto known = pending.find(id);
        std::optional<std::string> current;
        if (known != pending.end()) {
            current = known->second;
        } else if (const auto *records = _records(change.store)) {
            if (const auto it = records->find(change.key); it != records->end())
                current = it->second;
        }
        if (current == change.value)
            continue;
        pending[id] = change.value;
        changes.push_back(std::move(change));
    }
    // An empty or wholly unchanged transaction writes nothing.
    if (!changes.empty())
        _commit(changes, false);
}

void Database::put(const QString &store, const Key &key, const Json &value)
{
    transaction([&](Transaction &t) { t.put(store, key, value); });
}

void Database::remove(const QString &store, const Key &key)
{
    transaction([&](Transaction &t) { t.remove(store, key); });
}

void Database::clear(const QString &store)
{
    transaction([&](Transaction &t) { t.clear(store); });
}

void Database::_commit(const std::vector<Transaction::Change> &changes, bool withHeader)
{
    // A header together with one change counts as two lines and goes to a rewrite; a header alone
    // or a single change is appended.
    if (changes.size() + (withHeader ? 1 : 0) > 1) {
        _commitByRewriting(changes, withHeader);
        return;
    }
    // One line, handed to the operating system in one write. A process killed during the write
    // leaves at most an incomplete last line, which the next opening passes over.
    const auto bytes = withHeader ? lines::header(currentVersion)
        : changes.front().value ? lines::record(changes.front().store, changes.front().key, *changes.front().value)
                                : lines::deletion(changes.front().store, changes.front().key);
    // Written first, applied after: a failed write changes nothing in memory.
    durable::writeAll(_file, bytes);
    ++_state.lineCount;
    if (withHeader)
        _state.header = Json{{"version", currentVersion}, {"docstore", 1}};
    else
        applyRecord(_state, changes.front().store, changes.front().key, changes.front().value);
    // The appended line may leave the journal needing compaction, which then rewrites it at once.
    _compactIfNeeded();
}

void Database::_commitByRewriting(const std::vector<Transaction::Change> &changes, bool withHeader)
{
    // Several lines could be cut apart by a kill between the pages of one write, leaving half a
    // transaction behind. Instead the whole new state replaces the file in one rename.
    const auto before = _state;
    try {
        if (withHeader)
            _state.header = Json{{"version", currentVersion}, {"docstore", 1}};
        for (const auto &change : changes)
            applyRecord(_state, change.store, change.key, change.value);
        compact();
    } catch (...) {
        _state = before;
        throw;
    }
}

void Database::_compactIfNeeded()
{
    if (_state.needsCompaction())
        compact();
}

void Database::compact()
{
    const auto temporary = temporaryPath(_path);
    // Any file already at the temporary path is removed before writing.
    durable::removeFile(temporary);

    // written counts the lines of the new file, header included, and becomes its lineCount.
    int written = 0;
    {
        QFile file(temporary);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw DocstoreException(QStringLiteral("cannot create %1: %2").arg(temporary, file.errorString()));
        QByteArray bytes;
        const auto flush = [&] {
            durable::writeAll(file, bytes);
            bytes.clear();
        };
        if (_state.header) {
            bytes += QByteArray::fromStdString(_state.header->dump()) + '\n';
            ++written;
        }
        for (const auto &[store, records] : _state.stores) {
            for (const auto &[key, text] : records) {
                bytes += lines::record(store, key, text);
                ++written;
                // Buffered lines are written out whenever they pass 1 MiB, which bounds memory for
                // large stores.
                if (bytes.size() > (1 << 20))
                    flush();
            }
        }
        flush();
        // The new file reaches the disk before it can replace the old one.
        durable::syncFile(file);
    }
    // The old file stays whole until the new one replaces it in one step.
    _file.close();
    try {
        durable::replaceFile(temporary, _path);
        durable::syncDirectory(QFileInfo(_path).absolutePath());
    } catch (...) {
        // If the replace fails, the journal at the database path is reopened, so later commits
        // still append to it.
        _openForAppend();
        throw;
    }
    _openForAppend();
    // The new file holds only live records, so the outdated, skipped and damage markers are reset.
    _state.lineCount = written;
    _state.obsoleteCount = 0;
    _state.skippedLines = 0;
    _state.corrupt = false;
    _state.safeMode = false;
    _state.missingFinalLineFeed = false;
    // Empty stores had no lines written, so they are dropped from memory too.
    std::erase_if(_state.stores, [](const auto &entry) { return entry.second.empty(); });
}

} // namespace docstore
