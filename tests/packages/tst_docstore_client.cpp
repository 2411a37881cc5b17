/*
 * Tests a document-store client that keeps Note records, keyed by their id, in a database file it
 * creates only on first use, and a repository service that forwards to such a client. Note
 * converts to and from Json. NoteQuery turns its optional text into an equality filter or a
 * match-all filter. ids flattens results into strings for comparison. Each test builds its own
 * client over the shared temporary directory with its own file name, so no test sees another's
 * records, and runTask drives each asynchronous call to completion before the next check.
 */
#include "nv_docstore_client/docstore_client.h"
#include "support/run_task.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Note : RepoData {
    std::optional<QString> id;
    QString text;

    // A null or absent id becomes an empty optional, and an absent text becomes an empty string.
    static Note fromJson(const Json &json)
    {
        Note note;
        if (json.contains("id") && !json["id"].is_null())
            note.id = QString::fromStdString(json["id"].get<std::string>());
        note.text = QString::fromStdString(json.value("text", std::string()));
        return note;
    }
    Json toJson() const override
    {
        // An empty id is written as Json null, which fromJson reads back as an empty optional, so
        // a record survives the round trip unchanged.
        return Json{{"id", id ? Json(id->toStdString()) : Json()}, {"text", text.toStdString()}};
    }
};

Note note(QString id, QString text)
{
    Note n;
    n.id = std::move(id);
    n.text = std::move(text);
    return n;
}

struct NoteQuery : RepoQuery {
    std::optional<QString> text;
    Filter toFilter() const override
    {
        // With no text set, every record matches; otherwise only records whose text field equals
        // it match, as the onlyY check below shows.
        return text ? Filter::equals(QStringLiteral("text"), text->toStdString()) : Filter::matchAll();
    }
};

using NoteClient = DocstoreClient<Note, NoteQuery>;

QStringList ids(const std::vector<Note> &notes)
{
    QStringList result;
    for (const auto &n : notes)
        result << n.id.value_or(QStringLiteral("<none>"));
    return result;
}

} // namespace

class TestDocstoreClient : public QObject {
    Q_OBJECT

    QTemporaryDir _dir;

private Q_SLOTS:
    // The store name is the file name without its .db suffix, so "chat.db" gives "chat", and
    // nothing is written to disk until the first operation opens the database.
    void opensLazilyUnderTheStoreName()
    {
        NoteClient client(_dir.path(), QStringLiteral("chat.db"), &Note::fromJson);
        QCOMPARE(client.databaseName(), QStringLiteral("chat"));
        QCOMPARE(client._fixPath(), _dir.filePath(QStringLiteral("chat.db")));
        QVERIFY(!QFile::exists(client._fixPath()));
        runTask(client.saveOne(note(QStringLiteral("n1"), QStringLiteral("hello"))));
        QVERIFY(QFile::exists(client._fixPath()));
        QCOMPARE(client.getDB().storeNames(), QStringList{QStringLiteral("chat")});
    }

    void saveFetchCountClean()
    {
        NoteClient client(_dir.path(), QStringLiteral("notes.db"), &Note::fromJson);
        // saveAll returns the records as given, duplicates included, even though the store keeps
        // only one record per id.
        const auto saved = runTask(client.saveAll({note(QStringLiteral("b"), QStringLiteral("x")), note(QStringLiteral("a"), QStringLiteral("y")),
                                                   note(QStringLiteral("b"), QStringLiteral("later"))}));
        QCOMPARE(ids(saved), (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b")}));
        // The same id twice leaves one record, the later one; records come in key order.
        const auto all = runTask(client.fetchAll(NoteQuery()));
        QCOMPARE(ids(all), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(all[1].text, QStringLiteral("later"));

        NoteQuery onlyY;
        onlyY.text = QStringLiteral("y");
        QCOMPARE(ids(runTask(client.fetchAll(onlyY))), QStringList{QStringLiteral("a")});
        QCOMPARE(runTask(client.count(onlyY)), 1);
        QCOMPARE(runTask(client.count(NoteQuery())), 2);
        // With no query, fetchOne returns the first record in key order, which is "a" of the
        // stored "a" and "b".
        QCOMPARE(runTask(client.fetchOne(std::nullopt, QStringLiteral("ignored"))).id, std::optional<QString>(QStringLiteral("a")));

        // cleanDB removes every record but keeps the database file, and fetchOne on the emptied
        // store fails with an NvException.
        runTask(client.cleanDB());
        QCOMPARE(runTask(client.count(NoteQuery())), 0);
        try {
            runTask(client.fetchOne(NoteQuery(), QString()));
            QFAIL("no failure on an empty store");
        } catch (const NvException &e) {
            QCOMPARE(e.message(), QStringLiteral("Record not found"));
        }
        QVERIFY(QFile::exists(client._fixPath())); // the file stays
    }

    void serviceForwardsToItsRepository()
    {
        // The service takes shared ownership of the client; only the results seen through the
        // service are checked here.
        RepoService<Note, NoteQuery> service(std::make_shared<NoteClient>(_dir.path(), QStringLiteral("service.db"), &Note::fromJson));
        runTask(service.saveAll({note(QStringLiteral("x"), QStringLiteral("1"))}));
        QCOMPARE(ids(runTask(service.fetchAll(NoteQuery()))), QStringList{QStringLiteral("x")});
        QCOMPARE(runTask(service.count(NoteQuery())), 1);
        QCOMPARE(runTask(service.fetchOne(NoteQuery(), QStringLiteral("id"))).text, QStringLiteral("1"));
    }

    // Records whose fields are all equal compare equal and hash alike, and a change to text alone
    // breaks equality.
    void recordsWithTheSameJsonAreEqual()
    {
        const auto a = note(QStringLiteral("1"), QStringLiteral("t"));
        const auto b = note(QStringLiteral("1"), QStringLiteral("t"));
        const auto c = note(QStringLiteral("1"), QStringLiteral("u"));
        QVERIFY(a == b);
        QCOMPARE(a.hash(), b.hash());
        QVERIFY(!(a == c));
    }

    void unopenableDatabaseFailsEveryOperation()
    {
        // A plain file stands where the client expects its directory, so the database cannot be
        // created under it, and every operation, cleanDB included, must throw DocstoreException.
        QFile blocker(_dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        NoteClient client(_dir.filePath(QStringLiteral("blocker")), QStringLiteral("notes.db"), &Note::fromJson);
        QVERIFY_THROWS_EXCEPTION(DocstoreException, runTask(client.fetchAll(NoteQuery())));
        QVERIFY_THROWS_EXCEPTION(DocstoreException, runTask(client.saveOne(note(QStringLiteral("1"), QString()))));
        QVERIFY_THROWS_EXCEPTION(DocstoreException, runTask(client.count(NoteQuery())));
        QVERIFY_THROWS_EXCEPTION(DocstoreException, runTask(client.fetchOne(std::nullopt, QString())));
        QVERIFY_THROWS_EXCEPTION(DocstoreException, runTask(client.cleanDB()));
    }
};

QTEST_GUILESS_MAIN(TestDocstoreClient)
#include "tst_docstore_client.moc"
