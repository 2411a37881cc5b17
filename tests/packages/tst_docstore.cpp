/*
 * Tests the docstore database through its file. The file is a header line followed by one JSON
 * line per put or deletion; it is compacted by rewriting and repaired on opening. init empties a
 * temporary folder before every test. Each test opens a Database there, changes it, and often
 * compares the raw file byte for byte, because later openings depend on that line format. Further
 * tests cover key order, filters with offset and limit, an interrupted compaction, a corpus of
 * damaged files that must settle after one opening, and Windows file holds that replacing or
 * removing must wait out.
 */
#include "nv_docstore_client/database.h"
#include "nv_docstore_client/docstore_exception.h"
#include "nv_docstore_client/durable_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <thread>

#if defined(Q_OS_WIN)
#include <qt_windows.h>
#endif

using docstore::Database;
using docstore::Key;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // QVERIFY returns only from this helper, so the calling test carries on and fails at its own
    // later checks.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The exact first line that every database file is expected to begin with; tests append record
// lines to it to build whole files.
const QByteArray header = "{\"version\":1,\"docstore\":1}\n";

} // namespace

class TestDocstore : public QObject {
    Q_OBJECT

    QTemporaryDir _dir;
    // Defaults to chat.db; other names give sibling files in the same folder.
    QString path(const QString &name = QStringLiteral("chat.db")) const { return _dir.filePath(name); }

private Q_SLOTS:
    // Removes and recreates the folder before every test function and data row, so no file carries
    // over from an earlier one.
    void init() { QDir(_dir.path()).removeRecursively(), QDir().mkpath(_dir.path()); }

    void newDatabaseHoldsOnlyTheHeader()
    {
        // Opening creates the missing parent folders and writes only the header.
        const auto db = Database::open(_dir.filePath(QStringLiteral("sub/folder/chat.db")));
        QCOMPARE(readFile(db->path()), header);
        QCOMPARE(db->version(), 1);
        // The header counts as a line, so an empty database has one line.
        QCOMPARE(db->lineCount(), 1);
    }

    void linesAreCompactOrderedAndOmitTheMainStore()
    {
        {
            const auto db = Database::open(path());
            // Non-ASCII text and escaped quotes pin down how values are written: the expected
            // bytes keep the characters as UTF-8 and escape the quotes.
            db->put(QStringLiteral("chat"), Key(QStringLiteral("k1")),
                    Json{{"id", "k1"}, {"text", "你好 \"x\""}, {"n", 1.5}, {"list", Json::array({1, nullptr, true})}});
            // A record of the _main store is written without a store field, as the second expected
            // line shows.
            db->put(QStringLiteral("_main"), Key(QStringLiteral("m")), Json{{"id", "m"}});
            db->remove(QStringLiteral("chat"), Key(QStringLiteral("k1")));
            // An integer key stays a JSON number in the file.
            db->put(QStringLiteral("chat"), Key(7), Json{{"id", 7}});
        }
        // Each of the four changes appended exactly one line, deletion included; nothing was
        // compacted.
        QCOMPARE(readFile(path()),
                 header + QByteArray("{\"key\":\"k1\",\"store\":\"chat\",\"value\":{\"id\":\"k1\",\"text\":\"你好 \\\"x\\\"\",\"n\":1.5,\"list\":[1,null,true]}}\n"
                                     R"({"key":"m","value":{"id":"m"}})" "\n"
                                     R"({"key":"k1","deleted":true,"store":"chat"})" "\n"
                                     R"({"key":7,"store":"chat","value":{"id":7}})" "\n"));
        // A file written here reads back identically, and opening a clean file changes nothing.
        const auto before = readFile(path());
        const auto db = Database::open(path());
        QCOMPARE(readFile(path()), before);
        // Only key 7 remains in chat, because k1's deletion line is replayed after its put.
        QCOMPARE(db->recordCount(QStringLiteral("chat")), 1);
        QVERIFY(*db->get(QStringLiteral("chat"), Key(7)) == (Json{{"id", 7}}));
        QVERIFY(*db->get(QStringLiteral("_main"), Key(QStringLiteral("m"))) == (Json{{"id", "m"}}));
        // k1's put line counts as obsolete once its deletion follows it.
        QCOMPARE(db->obsoleteCount(), 1);
    }

    void seventhSaveOfOneRecordCompacts()
    {
        const auto db = Database::open(path());
        for (int i = 1; i <= 6; ++i)
            db->put(QStringLiteral("chat"), Key(QStringLiteral("a")), Json{{"id", "a"}, {"n", i}});
        // Six puts of one key give seven lines: the header, five obsolete lines and the current
        // one.
        QCOMPARE(readFile(path()).count('\n'), 7);
        QCOMPARE(db->obsoleteCount(), 5);
        // After this put, six lines would be obsolete, and the database compacts instead: the file
        // is rewritten as the header plus the current line.
        db->put(QStringLiteral("chat"), Key(QStringLiteral("a")), Json{{"id", "a"}, {"n", 7}});
        QCOMPARE(readFile(path()), header + R"({"key":"a","store":"chat","value":{"id":"a","n":7}})" "\n");
        QCOMPARE(db->lineCount(), 2);
        QCOMPARE(db->obsoleteCount(), 0);
        // The temporary file that compaction writes must not be left behind.
        QVERIFY(!QFile::exists(docstore::temporaryPath(path())));
        // Appending goes on into the new file.
        db->put(QStringLiteral("chat"), Key(QStringLiteral("b")), Json{{"id", "b"}});
        // A fresh opening sees both records, so the handle went on appending to the compacted
        // file.
        QCOMPARE(Database::open(path())->recordCount(QStringLiteral("chat")), 2);
    }

    void recordsComeInAscendingCodeUnitOrder()
    {
        const auto db = Database::open(path());
        // U+FF61 sorts after U+1F600 by code point, before it by UTF-16 code unit.
        const QStringList keys{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("\U0001F600"),
                               QStringLiteral("\uFF61"), QStringLiteral("é"), QStringLiteral("10"), QStringLiteral("9")};
        for (const auto &key : keys)
            db->put(QStringLiteral("s"), Key(key), Json{{"id", key.toStdString()}});
        QStringList order;
        for (const auto &[key, value] : db->find(QStringLiteral("s")))
            order << key.text();
        // Keys are compared as UTF-16 code units: digits come before upper case, which comes
        // before lower case, so "10" precedes "9". The surrogate 0xD83D that starts U+1F600 sorts
        // below 0xFF61.
        QCOMPARE(order, (QStringList{QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("b"),
                                     QStringLiteral("é"), QStringLiteral("\U0001F600"), QStringLiteral("\uFF61")}));
    }

    void damagedFilesAreRepairedOnOpening_data()
    {
        // Each row is a damaged file. Opening must keep the readable records in their order and
        // rewrite the file without the rest.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("keys");      // what survives, in order
        QTest::addColumn<QByteArray>("fileAfter");  // the repaired file

        const QByteArray a = R"({"key":"a","value":{"id":"a"}})" "\n";
        const QByteArray c = R"({"key":"c","value":{"id":"c"}})" "\n";
        // A header that is not the first line does not count: every record is dropped and a fresh
        // header is written.
        QTest::newRow("first line is no header") << QByteArray(R"({"key":"a","value":{"id":"a"}})" "\n") + header
                                                 << QStringList{} << header;
        // A first line that is not JSON is taken as a missing header, so record a is lost too.
        QTest::newRow("first line is not JSON") << QByteArray("garbage\n") + a << QStringList{} << header;
        // Bytes that are not valid UTF-8 spoil only their own line; a and c survive.
        QTest::newRow("undecodable line in the middle") << header + a + QByteArray("{\"key\":\"b\",\"value\":{\"t\":\"\xff\xfe\"}}\n") + c
                                                        << QStringList{QStringLiteral("a"), QStringLiteral("c")} << header + a + c;
        QTest::newRow("broken JSON in the middle") << header + a + QByteArray("{\"key\":\"b\",\"val\n") + c
                                                   << QStringList{QStringLiteral("a"), QStringLiteral("c")} << header + a + c;
        // A line with a key but neither value nor a deleted flag is dropped.
        QTest::newRow("record without value") << header + a + QByteArray(R"({"key":"b"})" "\n") + c
                                              << QStringList{QStringLiteral("a"), QStringLiteral("c")} << header + a + c;
        QTest::newRow("unknown line kind") << header + a + QByteArray(R"({"other":1})" "\n") + c
                                           << QStringList{QStringLiteral("a"), QStringLiteral("c")} << header + a + c;
        // An unfinished last line with no line feed, as an append cut short leaves it, is cut off.
        QTest::newRow("torn last line") << header + a + c + QByteArray("{\"key\":\"d\",\"valu")
                                        << QStringList{QStringLiteral("a"), QStringLiteral("c")} << header + a + c;
        QTest::newRow("empty file") << QByteArray() << QStringList{} << header;
        // A complete last record that only lacks its line feed is kept, and the line feed is
        // written.
        QTest::newRow("missing final line feed is added") << header + a.chopped(1) << QStringList{QStringLiteral("a")} << header + a;
        QByteArray withNul = "{\"key\":\"n\",\"value\":{}}";
        withNul += '\0';
        withNul += "garbage\n";
        // The whole line is dropped even though the JSON before the NUL would parse on its own.
        QTest::newRow("NUL byte after valid JSON") << header + a + withNul + c
                                                   << QStringList{QStringLiteral("a"), QStringLiteral("c")} << header + a + c;
    }

    void damagedFilesAreRepairedOnOpening()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, keys);
        QFETCH(QByteArray, fileAfter);
        writeFile(path(), content);
        const auto db = Database::open(path());
        QStringList found;
        // The rows' lines carry no store field, so their records land in _main.
        for (const auto &[key, value] : db->find(QStringLiteral("_main")))
            found << key.text();
        QCOMPARE(found, keys);
        QCOMPARE(readFile(path()), fileAfter);
    }

    void interruptedCompactionIsFinished()
    {
        const auto temporary = docstore::temporaryPath(path());
        // Only the temporary file exists, as when a compaction stops before the replace. Opening
        // promotes it and removes the temporary name.
        writeFile(temporary, header + R"({"key":"new","value":{}})" "\n");
        QCOMPARE(Database::open(path())->recordCount(QStringLiteral("_main")), 1);
        QVERIFY(!QFile::exists(temporary));

        // With both files there, the main file is the database.
        writeFile(path(), header + R"({"key":"main","value":{}})" "\n");
        writeFile(temporary, header + R"({"key":"tmp","value":{}})" "\n");
        // The tmp key is absent, so the temporary's content is not merged into the main file.
        const auto db = Database::open(path());
        QVERIFY(db->get(QStringLiteral("_main"), Key(QStringLiteral("main"))));
        QVERIFY(!db->get(QStringLiteral("_main"), Key(QStringLiteral("tmp"))));
    }

    void commitOfSeveralRecordsRewritesTheFile()
    {
        const auto db = Database::open(path());
        db->put(QStringLiteral("other"), Key(QStringLiteral("z")), Json::object());
        // Both puts of the transaction reach the file together, after the earlier single put.
        db->transaction([](docstore::Transaction &t) {
            t.put(QStringLiteral("stavo"), Key(QStringLiteral("x")), Json::object());
            t.put(QStringLiteral("stavo"), Key(QStringLiteral("y")), Json::object());
        });
        QCOMPARE(readFile(path()), header + R"({"key":"z","store":"other","value":{}})" "\n"
                                            R"({"key":"x","store":"stavo","value":{}})" "\n"
                                            R"({"key":"y","store":"stavo","value":{}})" "\n");
        // Clearing a store of two records leaves no deletion lines: only the other store's record
        // stays in the file.
        db->clear(QStringLiteral("stavo"));
        QCOMPARE(db->recordCount(QStringLiteral("stavo")), 0);
        QCOMPARE(readFile(path()), header + R"({"key":"z","store":"other","value":{}})" "\n");
        // A store of one record is cleared by one deletion line.
        db->put(QStringLiteral("stavo"), Key(QStringLiteral("x")), Json::object());
        db->clear(QStringLiteral("stavo"));
        // Here the deletion line is appended instead of the file being rewritten.
        QVERIFY(readFile(path()).endsWith(R"({"key":"x","deleted":true,"store":"stavo"})" "\n"));
        // A fresh opening still finds the other store's record after both clears.
        QCOMPARE(Database::open(path())->recordCount(QStringLiteral("other")), 1);
    }

    // Saving what is stored already (the settings at every start) leaves the file untouched.
    void changesThatChangeNothingAreNotWritten()
    {
        const auto db = Database::open(path());
        db->transaction([](docstore::Transaction &t) {
            t.put(QStringLiteral("stavo"), Key(QStringLiteral("x")), Json{{"a", 1}});
            t.put(QStringLiteral("stavo"), Key(QStringLiteral("y")), Json::object());
        });
        const auto before = readFile(path());
        const auto lines = db->lineCount();
        db->transaction([](docstore::Transaction &t) {
            t.put(QStringLiteral("stavo"), Key(QStringLiteral("x")), Json{{"a", 1}});
            t.put(QStringLiteral("stavo"), Key(QStringLiteral("y")), Json::object());
            // Removing a key that is absent is also no change.
            t.remove(QStringLiteral("stavo"), Key(QStringLiteral("absent")));
        });
        // A plain put of the stored value is skipped as well.
        db->put(QStringLiteral("stavo"), Key(QStringLiteral("x")), Json{{"a", 1}});
        QCOMPARE(readFile(path()), before);
        QCOMPARE(db->lineCount(), lines);
        // Within one transaction each change is weighed against the one before it.
        db->transaction([](docstore::Transaction &t) {
            // Removing x and putting it back with the same value leaves x stored, both in this
            // handle and in the file.
            t.remove(QStringLiteral("stavo"), Key(QStringLiteral("x")));
            t.put(QStringLiteral("stavo"), Key(QStringLiteral("x")), Json{{"a", 1}});
        });
        QCOMPARE(db->get(QStringLiteral("stavo"), Key(QStringLiteral("x"))), std::optional<Json>(Json{{"a", 1}}));
        // A new opening reads the file, so the value must be on disk and not only in memory.
        QCOMPARE(Database::open(path())->get(QStringLiteral("stavo"), Key(QStringLiteral("x"))), std::optional<Json>(Json{{"a", 1}}));
    }

    void filtersSelectRecords_data()
    {
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("equals") << 0 << QStringList{QStringLiteral("1")};
        QTest::newRow("list membership") << 1 << QStringList{QStringLiteral("1"), QStringLiteral("3")};
        QTest::newRow("null or absent") << 2 << QStringList{QStringLiteral("2"), QStringLiteral("3")};
        QTest::newRow("and") << 3 << QStringList{QStringLiteral("3")};
        QTest::newRow("or") << 4 << QStringList{QStringLiteral("1"), QStringLiteral("2")};
        QTest::newRow("nested field") << 5 << QStringList{QStringLiteral("2")};
        QTest::newRow("empty or matches nothing") << 6 << QStringList{};
    }

    void filtersSelectRecords()
    {
        QFETCH(int, filterIndex);
        QFETCH(QStringList, expected);
        // Rows pick a filter by its index in this list.
        const std::vector<Filter> filters{
            Filter::equals(QStringLiteral("from"), "hall-1"),
            Filter::inList(QStringLiteral("destinations"), "room"),
            Filter::isNull(QStringLiteral("read")),
            Filter::all({Filter::inList(QStringLiteral("destinations"), "room"), Filter::isNull(QStringLiteral("read"))}),
            Filter::any({Filter::equals(QStringLiteral("from"), "hall-1"), Filter::equals(QStringLiteral("from"), "hall-2")}),
            Filter::equals(QStringLiteral("meta.kind"), "note"),
            Filter::any({}),
        };
        const auto db = Database::open(path());
        db->put(QStringLiteral("chat"), Key(QStringLiteral("1")), Json::parse(R"({"from":"hall-1","destinations":["room","x"],"read":5})"));
        db->put(QStringLiteral("chat"), Key(QStringLiteral("2")), Json::parse(R"({"from":"hall-2","destinations":[],"read":null,"meta":{"kind":"note"}})"));
        db->put(QStringLiteral("chat"), Key(QStringLiteral("3")), Json::parse(R"({"from":"room","destinations":["room"]})"));
        QStringList found;
        for (const auto &[key, value] : db->find(QStringLiteral("chat"), Finder{filters[filterIndex], std::nullopt, std::nullopt}))
            found << key.text();
        QCOMPARE(found, expected);
        // count must agree with find for every filter.
        QCOMPARE(db->count(QStringLiteral("chat"), filters[filterIndex]), int(expected.size()));
    }

    void offsetAndLimit()
    {
        const auto db = Database::open(path());
        for (int i = 0; i < 5; ++i)
            db->put(QStringLiteral("s"), Key(QString::number(i)), Json{{"i", i}});
        // Offset 1 and limit 2 over keys "0" to "4" give "1" and "2".
        const auto found = db->find(QStringLiteral("s"), Finder{Filter::matchAll(), 1, 2});
        QCOMPARE(int(found.size()), 2);
        QCOMPARE(found[0].first.text(), QStringLiteral("1"));
        QCOMPARE(found[1].first.text(), QStringLiteral("2"));
    }

    // Hand-made damaged files (also the fuzzer's seeds): each opens, and what opening leaves is a
    // clean file that opens again to the same records without being changed.
    void corpusFilesOpenAndSettle_data()
    {
        QTest::addColumn<QString>("source");
        // DOCSTORE_CORPUS is a macro naming the folder of damaged sample files.
        const QDir corpus(QStringLiteral(DOCSTORE_CORPUS));
        for (const auto &name : corpus.entryList(QDir::Files))
            QTest::newRow(qPrintable(name)) << corpus.filePath(name);
        // Requiring at least ten files keeps an empty or misplaced corpus from passing with no
        // rows.
        QVERIFY(corpus.entryList(QDir::Files).size() >= 10);
    }

    void corpusFilesOpenAndSettle()
    {
        QFETCH(QString, source);
        QVERIFY(QFile::copy(source, path()));
        // Makes the copy readable and writable by its owner, so opening can repair it in place.
        QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
        std::vector<std::pair<QString, std::string>> first;
        {
            const auto db = Database::open(path());
            for (const auto &store : db->storeNames())
                for (const auto &[key, value] : db->find(store))
                    first.emplace_back(store + QLatin1Char('/') + key.text(), value.dump());
        }
        const auto settled = readFile(path());
        // Whatever the damage, the settled file starts with a version header.
        QVERIFY(settled.startsWith("{\"version\":"));
        const auto db = Database::open(path());
        std::vector<std::pair<QString, std::string>> second;
        for (const auto &store : db->storeNames())
            for (const auto &[key, value] : db->find(store))
                second.emplace_back(store + QLatin1Char('/') + key.text(), value.dump());
        // The second opening must read the same records and leave the file byte for byte as the
        // first left it.
        QVERIFY(first == second);
        QCOMPARE(readFile(path()), settled);
    }

    // A virus scanner or a synced folder reads the database for a moment, not sharing its deletion:
    // replacing or removing it waits for the hold to end, but gives up on one that does not.
    void heldFileIsWaitedFor_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("replace, held for a moment") << true << 300 << true;
        // A hold of 6000 ms outlasts the wait, so the call must give up and throw
        // DocstoreException.
        QTest::newRow("replace, held throughout") << true << 6000 << false;
        QTest::newRow("remove, held for a moment") << false << 300 << true;
        QTest::newRow("remove, held throughout") << false << 6000 << false;
    }

    void heldFileIsWaitedFor()
    {
#if !defined(Q_OS_WIN)
        QSKIP("only Windows refuses to replace or remove a file that another program holds open");
#else
        QFETCH(bool, replace);
        QFETCH(int, holdMs);
        QFETCH(bool, succeeds);
        writeFile(path(), header);
        writeFile(path(QStringLiteral("chat.db.new")), "new");
        const auto native = QDir::toNativeSeparators(path()).toStdWString();
        // Opens the database sharing read and write but not delete, which is what makes Windows
        // refuse to replace or remove it.
        HANDLE held = ::CreateFileW(native.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        QVERIFY(held != INVALID_HANDLE_VALUE);
        // Releases the hold after holdMs on another thread, while the main thread is inside
        // replaceFile or removeFile.
        std::thread holder([held, holdMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
            ::CloseHandle(held);
        });
        bool done = true;
        try {
            if (replace)
                durable::replaceFile(path(QStringLiteral("chat.db.new")), path());
            else
                durable::removeFile(path());
        } catch (const DocstoreException &) {
            done = false;
        }
        // Joined before the checks, so the handle is closed even when the call gave up early.
        holder.join();
        QCOMPARE(done, succeeds);
        if (succeeds)
            QCOMPARE(QFile::exists(path()), replace);
        if (succeeds && replace)
            QCOMPARE(readFile(path()), QByteArray("new"));
#endif
    }

    void unopenablePathRaises()
    {
        // A regular file named blocker stands where a folder would have to be created, so opening
        // must throw.
        writeFile(path(QStringLiteral("blocker")), "x");
        QVERIFY_THROWS_EXCEPTION(DocstoreException, Database::open(path(QStringLiteral("blocker/chat.db"))));
    }
};

QTEST_GUILESS_MAIN(TestDocstore)
#include "tst_docstore.moc"
