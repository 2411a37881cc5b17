#pragma once

#include "docstore_key.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <string>

namespace docstore {

inline const QString mainStore = QStringLiteral("_main");

// The records of one store in ascending key order; each value is kept as its compact JSON text.
using StoreRecords = std::map<Key, std::string>;

// What a journal file holds once read, and what reading it found.
struct JournalState {
    std::optional<Json> header;          // the last header line read
    std::map<QString, StoreRecords> stores;
    int lineCount = 0;                   // lines of the file, the header included
    int obsoleteCount = 0;               // lines whose record was later replaced or deleted
    int skippedLines = 0;                // damaged lines passed over
    bool corrupt = false;                // the file needs repairing
    bool safeMode = false;               // the file was not clean UTF-8 JSON throughout
    bool missingFinalLineFeed = false;   // the last line does not end with a line feed

    int version() const;
    bool needsCompaction() const { return obsoleteCount > 5 && obsoleteCount * 5 > lineCount; }
    int recordCount() const;
};

// Reads a journal file as the rules of the format say: strictly first, then in safe mode when a
// line is not valid UTF-8 JSON. A missing file reads as an empty journal.
JournalState readJournal(const QString &path);

// A value's compact JSON text, as the file and the memory hold it.
std::string compactText(const Json &value);

// Applies a record change to the state and counts it; no value means a deletion.
void applyRecord(JournalState &state, const QString &store, const Key &key, std::optional<std::string> value);

// The lines of the format, each ending with a line feed.
namespace lines {
QByteArray header(int version);
QByteArray record(const QString &store, const Key &key, const std::string &valueText);
QByteArray deletion(const QString &store, const Key &key);
} // namespace lines

// The temporary file beside `path` used while compacting: the same name with "~" in front.
QString temporaryPath(const QString &path);

} // namespace docstore
