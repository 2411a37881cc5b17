/*
 * Carries out the four commands of stavo-docstore on one database file. stores and check read the
 * journal as it lies on disk through readJournal. dump and compact go through Database::open
 * instead. Each command except check first calls requireFile, so a missing file ends in an
 * exception. Every command returns a Status value, which main uses as the process exit status.
 */
#include "docstore_commands.h"

#include "nv_docstore_client/database.h"
#include "nv_docstore_client/docstore_exception.h"

#include <QFile>

namespace docstoreCommands {

namespace {

// These values are the exit statuses that the header documents for check; the other commands
// return only clean.
enum Status { clean = 0, damaged = 1, unreadable = 2 };

void requireFile(const QString &file)
{
    // A file whose only copy is the temporary one counts as present, because an interrupted
    // compaction leaves the data there.
    if (!QFile::exists(file) && !QFile::exists(docstore::temporaryPath(file)))
        throw DocstoreException(QStringLiteral("%1: no such file").arg(file));
}

} // namespace

int stores(const QString &file, QTextStream &out)
{
    requireFile(file);
    const auto state = docstore::readJournal(file);
    for (const auto &[name, records] : state.stores) {
        // A store with zero records in the journal is not listed.
        if (!records.empty())
            out << name << '\t' << records.size() << '\n';
    }
    return clean;
}

int dump(const QString &file, const QString &store, QTextStream &out)
{
    requireFile(file);
    const auto db = docstore::Database::open(file);
    // An empty store argument means every store the database names.
    const QStringList names = store.isEmpty() ? db->storeNames() : QStringList{store};
    for (const auto &name : names) {
        for (const auto &[key, value] : db->find(name))
            out << docstore::lines::record(name, key, value.dump());
    }
    return clean;
}

int compact(const QString &file, QTextStream &out)
{
    requireFile(file);
    const auto db = docstore::Database::open(file);
    // The line count is taken before compacting so that the report can show both figures.
    const int before = db->lineCount();
    db->compact();
    out << "compacted " << file << ": " << before << " lines before, " << db->lineCount() << " after\n";
    return clean;
}

int check(const QString &file, QTextStream &out)
{
    const auto temporary = docstore::temporaryPath(file);
    if (!QFile::exists(file)) {
        // With only the temporary copy left, the file is reported as damaged (1) rather than
        // unreadable, since opening finishes the compaction.
        if (QFile::exists(temporary)) {
            out << file << ": missing, but " << temporary
                << " holds an interrupted compaction; the program will finish it on opening\n";
            return damaged;
        }
        out << file << ": no such file\n";
        return unreadable;
    }
    const auto state = docstore::readJournal(file);
    out << "file:            " << file << '\n'
        << "header:          " << (state.header ? QString::fromStdString(state.header->dump()) : QStringLiteral("none")) << '\n'
        << "lines:           " << state.lineCount << '\n'
        << "obsolete lines:  " << state.obsoleteCount << '\n'
        << "skipped lines:   " << state.skippedLines << '\n'
        << "records:         " << state.recordCount() << '\n';
    if (QFile::exists(temporary))
        out << "note:            " << temporary << " is left from an interrupted compaction\n";
    // A zero-byte file with no header and no corrupt lines passes this test and is reported clean.
    // Any file with bytes but no header is unreadable.
    if (!state.header && (state.corrupt || QFile(file).size() > 0)) {
        out << "verdict:         unreadable: the first line is not a header; the program replaces the file by an empty database\n";
        return unreadable;
    }
    // Corrupt lines only count as damage once a header has been read.
    if (state.corrupt) {
        out << "verdict:         damaged: the program skips the damaged lines and compacts the file on opening\n";
        return damaged;
    }
    out << "verdict:         clean" << (state.needsCompaction() ? ", due for compaction" : "") << '\n';
    return clean;
}

} // namespace docstoreCommands
