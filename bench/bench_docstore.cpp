// Benchmarks of the journal database, each against a baseline run in the same process:
//  1. opening a journal of 100,000 lines (10,000 live records of about 500 bytes, the rest
//     outdated) against reading and parsing the same lines with the JSON library alone;
//  2. 10,000 single-record commits, each handed to the operating system before it returns,
//     against SQLite doing 10,000 single-row transactions in WAL mode with synchronous=OFF;
//  3. the memory the records of an opened database take, against the size of their JSON text.

#include "nv_docstore_client/database.h"

#include "bench_timing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <malloc.h>

namespace {

// Ten thousand distinct keys spread over the journal's lines, so most keys are written several
// times and only their last version stays live.
constexpr int liveRecords = 10000;
constexpr int journalLines = 100000;

Json record(int id, int version)
{
    // The key is zero-padded to five digits, for example 42 gives "rec00042". The abstract is 180
    // copies of one letter picked by id, so 27 gives 'b'.
    return Json{{"id", QStringLiteral("rec%1").arg(id, 5, 10, QLatin1Char('0')).toStdString()},
                {"title", "Minimally invasive approaches in structural heart disease"},
                {"speaker", "Dr. A. Example, University Hospital"},
                {"version", version},
                {"venue", {{"code", "HALL-B"}, {"name", "Hall B, level 2"}}},
                {"tags", Json::array({"cardiology", "interventional", "2026"})},
                {"abstract", std::string(180, 'a' + id % 26)},
                {"active", true},
                {"duration", 15.5}};
}

QByteArray journal()
{
    QByteArray bytes = docstore::lines::header(1);
    for (int line = 0; line < journalLines - 1; ++line) {
        const int id = line % liveRecords;
        bytes += docstore::lines::record(QStringLiteral("bench"), docstore::Key(QStringLiteral("rec%1").arg(id, 5, 10, QLatin1Char('0'))),
                                         record(id, line / liveRecords).dump());
    }
    return bytes;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Truncate makes every run start from exactly the same bytes.
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

void benchOpen(QTextStream &out, const QString &folder)
{
    const auto bytes = journal();
    const auto path = folder + QStringLiteral("/open.db");
    // Baseline: write the file, then read it line by line and parse each line. Summing the member
    // counts and aborting on zero keeps the parsing from being skipped. Both timings include
    // writing the file.
    const double floor = medianMs(5, [&] {
        QFile file(path);
        writeFile(path, bytes);
        file.open(QIODevice::ReadOnly);
        size_t members = 0;
        while (!file.atEnd()) {
            const auto line = file.readLine();
            members += Json::parse(line.constData(), line.constData() + line.size()).size();
        }
        if (members == 0)
            std::abort();
    });
    const double open = medianMs(5, [&] {
        writeFile(path, bytes);
        // Removing the temporary path before each open means no file left by the previous run's
        // compaction affects the next one.
        QFile::remove(docstore::temporaryPath(path));
        const auto db = docstore::Database::open(path); // compacts: 90 % of the lines are outdated
        // A wrong record count aborts, so a figure from a broken open is never reported.
        if (db->recordCount(QStringLiteral("bench")) != liveRecords)
            std::abort();
    });
    out << "open a journal of " << journalLines << " lines (" << bytes.size() / 1024 << " KiB, " << liveRecords << " live records)\n"
        << "  parse the lines with the JSON library: " << QString::number(floor, 'f', 1) << " ms\n"
        << "  open the database (with compaction):  " << QString::number(open, 'f', 1) << " ms\n"
        << "  ratio: " << QString::number(open / floor, 'f', 2) << " (goal: at most 1.5)\n";
}

void sqliteExec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    // Any SQLite error prints its message and aborts the benchmark.
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", error);
        std::abort();
    }
}

void benchCommits(QTextStream &out, const QString &folder)
{
    std::vector<std::pair<QString, Json>> records;
    for (int i = 0; i < liveRecords; ++i)
        records.emplace_back(QStringLiteral("rec%1").arg(i, 5, 10, QLatin1Char('0')), record(i, 0));

    // Each run starts from a new SQLite file with its WAL removed. Each row is a transaction of
    // its own, and the insert is prepared once and reset after each step.
    const double sqlite = medianMs(5, [&] {
        const auto path = (folder + QStringLiteral("/commits.sqlite")).toLocal8Bit();
        std::remove(path.constData());
        std::remove((path + "-wal").constData());
        sqlite3 *db = nullptr;
        sqlite3_open(path.constData(), &db);
        sqliteExec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF; CREATE TABLE records (key TEXT PRIMARY KEY, value TEXT)");
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO records VALUES (?, ?)", -1, &insert, nullptr);
        for (const auto &[key, value] : records) {
            sqliteExec(db, "BEGIN");
            const auto keyText = key.toUtf8();
            const auto valueText = value.dump();
            // SQLITE_TRANSIENT makes SQLite copy the text, since keyText and valueText end with
            // the loop iteration.
            sqlite3_bind_text(insert, 1, keyText.constData(), static_cast<int>(keyText.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, valueText.data(), static_cast<int>(valueText.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(insert) != SQLITE_DONE)
                std::abort();
            sqlite3_reset(insert);
            sqliteExec(db, "COMMIT");
        }
        sqlite3_finalize(insert);
        sqlite3_close(db);
    });
    const double docstore = medianMs(5, [&] {
        const auto path = folder + QStringLiteral("/commits.db");
        QFile::remove(path);
        const auto db = docstore::Database::open(path);
        // The same 10,000 records, each with its own put into a fresh file.
        for (const auto &[key, value] : records)
            db->put(QStringLiteral("bench"), docstore::Key(key), value);
    });
    out << liveRecords << " single-record commits\n"
        << "  SQLite, WAL, synchronous=OFF: " << QString::number(sqlite, 'f', 1) << " ms\n"
        << "  database:                     " << QString::number(docstore, 'f', 1) << " ms\n"
        << "  ratio: " << QString::number(docstore / sqlite, 'f', 2) << " (goal: at most 1.0)\n";
}

// A figure of /proc/self/status in KiB: "VmRSS" now, "VmHWM" the peak of this program image
// (getrusage's peak would count the parent's memory from before the exec).
long statusKb(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    // A line reads like "VmRSS:   12345 kB": the text after the colon, trimmed and cut at the
    // first space, gives 12345. A missing field or an unreadable file gives 0.
    for (const auto &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// Runs in a child process of its own, so that its peak memory is that of the opening alone.
int memoryChild(const QString &path)
{
    // Giving free heap back to the system first lowers the resident size measured as the starting
    // point.
    malloc_trim(0);
    // Start the peak afresh from here ("5" resets VmHWM to the current size).
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
    clearRefs.close();
    // Taken after the peak reset, so VmHWM minus this is the growth while opening. The uordblks
    // difference is the heap still held by the opened records.
    const long before = statusKb("VmRSS");
    const auto heapBefore = mallinfo2().uordblks;
    const auto db = docstore::Database::open(path);
    const auto heapAfter = mallinfo2().uordblks;
    // Prints "peak heap", the peak in KiB and the heap in bytes, on one line for the parent to
    // parse.
    std::printf("%ld %zu\n", statusKb("VmHWM") - before, heapAfter - heapBefore);
    return db->recordCount(QStringLiteral("bench")) == liveRecords ? 0 : 1;
}

void benchMemory(QTextStream &out, const QString &folder)
{
    const auto path = folder + QStringLiteral("/memory.db");
    QByteArray bytes = docstore::lines::header(1);
    qint64 jsonText = 0;
    // All records are at version 0, so the file has no outdated lines; their summed JSON text is
    // the yardstick.
    for (int i = 0; i < liveRecords; ++i) {
        const auto text = record(i, 0).dump();
        jsonText += static_cast<qint64>(text.size());
        bytes += docstore::lines::record(QStringLiteral("bench"), docstore::Key(QStringLiteral("rec%1").arg(i, 5, 10, QLatin1Char('0'))), text);
    }
    writeFile(path, bytes);
    QProcess child;
    // Runs this same program in its child mode, so the peak counts the opening alone.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory-child"), path});
    child.waitForFinished(60000);
    // The first figure is the peak in KiB; the second, heap bytes, is divided by 1024 to get KiB.
    const auto figures = child.readAllStandardOutput().trimmed().split(' ');
    const double peakKb = figures.value(0).toDouble();
    const double heapKb = figures.value(1).toDouble() / 1024;
    const double textKb = jsonText / 1024.0;
    out << "memory with " << liveRecords << " live records (" << QString::number(textKb, 'f', 0) << " KiB of JSON text)\n"
        << "  records held after opening: " << QString::number(heapKb, 'f', 0) << " KiB, ratio "
        << QString::number(heapKb / textKb, 'f', 2) << '\n'
        << "  peak while opening:         " << QString::number(peakKb, 'f', 0) << " KiB, ratio "
        << QString::number(peakKb / textKb, 'f', 2) << " (goal: at most 3)\n";
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const auto arguments = QCoreApplication::arguments();
    // The child mode is checked first, so the child does none of the other benchmarks.
    if (arguments.value(1) == QStringLiteral("--memory-child"))
        return memoryChild(arguments.value(2));

    // The temporary folder and its files are removed when it is destroyed at the end of main.
    QTemporaryDir folder;
    QTextStream out(stdout);
    benchOpen(out, folder.path());
    // Flushing after each benchmark shows its result as soon as it is done.
    out.flush();
    benchCommits(out, folder.path());
    out.flush();
    benchMemory(out, folder.path());
    return 0;
}
