/*
 * Runs the stavo-docstore tool as a separate process against one file in a temporary folder and
 * checks its exit status, its standard output or error, and the file's bytes afterwards. Each test
 * writes the bytes it needs, runs one command (check, dump, stores or compact) and compares
 * results. The status rules shown here: 0 for a clean file or help, 1 for a damaged but readable
 * file, 2 for an unreadable or missing file or wrong usage. check must leave the file as it was,
 * while dump repairs and compacts it on opening.
 */
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run {
    int exitCode;
    QString out;
    QString err;
};

Run run(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(STAVO_DOCSTORE), arguments);
    process.waitForFinished();
    // A crash is reported as -1 so it never matches an expected status; waitForFinished uses Qt's
    // default 30-second limit.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    // An unopenable or missing file yields empty bytes, so comparisons still run instead of
    // failing on open.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QByteArray header = "{\"version\":1,\"docstore\":1}\n";
const QByteArray chatA = "{\"key\":\"a\",\"store\":\"chat\",\"value\":{\"id\":\"a\",\"t\":\"你好\"}}\n";
// A record with no "store" field; the stores command counts it under "_main".
const QByteArray mainB = "{\"key\":\"b\",\"value\":{\"x\":1}}\n";

} // namespace

class TestStavoDocstore : public QObject {
    Q_OBJECT

    QTemporaryDir _dir;

    // Every call truncates and rewrites the same stavo.db, so each test sees only the bytes it
    // wrote last.
    QString file(const QByteArray &bytes)
    {
        const auto path = _dir.filePath(QStringLiteral("stavo.db"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return path;
    }

private Q_SLOTS:
    void checkReportsAndChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("clean") << header + chatA + mainB << 0 << QStringLiteral("verdict:         clean");
        QTest::newRow("damaged line") << header + chatA + "not json\n" + mainB << 1 << QStringLiteral("skipped lines:   1");
        // The row name says the value's bytes cannot be decoded; the tool must still count the
        // file as damaged (status 1), not unreadable.
        QTest::newRow("undecodable line") << header + "{\"key\":\"x\",\"value\":\"\xc3\x28\"}\n" + mainB << 1 << QStringLiteral("damaged");
        // Without the header line the whole file is unreadable (status 2), even though its records
        // are valid.
        QTest::newRow("no header") << chatA + mainB << 2 << QStringLiteral("unreadable");
        QTest::newRow("binary garbage") << QByteArray("\x00\x01\x02\xff", 4) << 2 << QStringLiteral("unreadable");
    }

    void checkReportsAndChangesNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        QFETCH(QString, verdict);
        const auto path = file(bytes);
        const auto result = run({QStringLiteral("check"), path});
        QCOMPARE(result.exitCode, status);
        QVERIFY2(result.out.contains(verdict), qPrintable(result.out));
        // check must leave the file byte for byte as it was, damaged or not.
        QCOMPARE(contents(path), bytes);
    }

    void missingFile()
    {
        const auto result = run({QStringLiteral("check"), _dir.filePath(QStringLiteral("nothing.db"))});
        QCOMPARE(result.exitCode, 2);
        QVERIFY(result.out.contains(QStringLiteral("no such file")));
        const auto dump = run({QStringLiteral("dump"), _dir.filePath(QStringLiteral("nothing.db"))});
        QCOMPARE(dump.exitCode, 2);
        QCOMPARE(dump.err, QStringLiteral("stavo-docstore: %1: no such file\n").arg(_dir.filePath(QStringLiteral("nothing.db"))));
        // Neither check nor dump may create the file they were asked to read.
        QVERIFY(!QFile::exists(_dir.filePath(QStringLiteral("nothing.db")))); // not created either
    }

    void storesAndDump()
    {
        const auto path = file(header + chatA + mainB);
        QCOMPARE(run({QStringLiteral("stores"), path}).out, QStringLiteral("_main\t1\nchat\t1\n"));
        // dump lists _main before chat, whatever order the records had in the file.
        QCOMPARE(run({QStringLiteral("dump"), path}).out, QString::fromUtf8(mainB + chatA));
        QCOMPARE(run({QStringLiteral("dump"), path, QStringLiteral("chat")}).out, QString::fromUtf8(chatA));
        QCOMPARE(run({QStringLiteral("dump"), path, QStringLiteral("none")}).out, QString());
    }

    void dumpAndCompactRepairLikeTheProgram()
    {
        const auto path = file(header + chatA + "broken\n" + mainB + mainB);
        QCOMPARE(run({QStringLiteral("dump"), path}).exitCode, 0);
        // Opening drops the broken line and keeps one copy of the repeated mainB, rewriting the
        // file as header, _main, then chat.
        QCOMPARE(contents(path), header + mainB + chatA); // repaired and compacted on opening
        const auto compacted = run({QStringLiteral("compact"), path});
        QCOMPARE(compacted.exitCode, 0);
        QVERIFY(compacted.out.startsWith(QStringLiteral("compacted ")));
        QCOMPARE(run({QStringLiteral("check"), path}).exitCode, 0);
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0;
        QTest::newRow("nothing") << QStringList{} << 2;
        QTest::newRow("unknown command") << QStringList{QStringLiteral("frob"), QStringLiteral("x.db")} << 2;
        QTest::newRow("missing file argument") << QStringList{QStringLiteral("check")} << 2;
        QTest::newRow("too many") << QStringList{QStringLiteral("check"), QStringLiteral("a"), QStringLiteral("b")} << 2;
    }

    void usage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        const auto result = run(arguments);
        QCOMPARE(result.exitCode, status);
        // Help goes to standard output; every usage error goes to standard error.
        QVERIFY((status == 0 ? result.out : result.err).contains(QStringLiteral("usage: stavo-docstore")));
    }

    void folderInsteadOfFileFailsCleanly()
    {
        // A folder path must end with status 2 and a tool-prefixed message rather than a crash.
        const auto result = run({QStringLiteral("dump"), _dir.path()});
        QCOMPARE(result.exitCode, 2);
        QVERIFY(result.err.startsWith(QStringLiteral("stavo-docstore: ")));
    }
};

QTEST_GUILESS_MAIN(TestStavoDocstore)
#include "tst_stavo_docstore.moc"
