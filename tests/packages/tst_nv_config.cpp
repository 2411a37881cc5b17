/*
 * Tests NvConfigViewMdl.onConfirm. It turns an entered event ID into a request for the prefix plus
 * "<ID>.json", reads "url" from the answer, and hands the address and the ID to the callback given
 * to init. Each row sets the prefix, the entered ID and the server's answer. It then states the
 * request that should have been sent, the message the model ends with, and what the callback
 * received. Watching the notified signal proves loading is raised and then lowered around each
 * confirm.
 */
#include "nv_config/nv_config_view_mdl.h"
#include "support/http_test_server.h"
#include "support/run_task.h"

#include <QTest>

class TestNvConfig : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void confirmChecksTheEventId_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("requested"); // empty: nothing may be sent
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("handedOver"); // "-": the owner is not called; "null": called without address

        // The address in the document is only handed over, never fetched, so port 1 is fine.
        const QByteArray found = R"({"url":"http://127.0.0.1:1/config/DEMO"})";
        QTest::newRow("found") << "" << "DEMO" << 200 << found << "/eventid/DEMO.json" << QString() << "http://127.0.0.1:1/config/DEMO";
        // The entered ID is not trimmed: the two trailing spaces travel percent-encoded in the
        // path.
        QTest::newRow("trailing spaces are sent") << "" << "DEMO  " << 200 << found << "/eventid/DEMO%20%20.json" << QString()
                                                  << "http://127.0.0.1:1/config/DEMO";
        // A 200 answer without "url" still calls the owner, with an empty optional, which the test
        // records as "null".
        QTest::newRow("document without url") << "" << "DEMO" << 200 << QByteArray("{}") << "/eventid/DEMO.json" << QString() << "null";
        // Only 200 is accepted: a 204 sets "Invalid Event ID" and skips the owner.
        QTest::newRow("other success status") << "" << "DEMO" << 204 << QByteArray() << "/eventid/DEMO.json" << "Invalid Event ID" << "-";
        QTest::newRow("error status") << "" << "NOPE" << 404 << QByteArray(R"({"message":"Unknown event ID NOPE"})") << "/eventid/NOPE.json"
                                      << "HttpException: Unknown event ID NOPE" << "-";
        // A prefix that does not form a valid address fails before anything is sent, with the same
        // text as a rejected answer.
        QTest::newRow("not an address") << "no scheme/" << "DEMO" << 200 << found << QString() << "Invalid Event ID" << "-";
    }

    void confirmChecksTheEventId()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, entered);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, requested);
        QFETCH(QString, message);
        QFETCH(QString, handedOver);

        HttpTestServer server;
        // Captures the row's status and body by reference, which holds because the handler runs
        // only inside runTask below.
        server.handler = [&](const HttpTestServer::Request &) { return HttpTestServer::Answer{status, body}; };
        auto model = std::make_shared<NvConfigViewMdl>();
        QString called = QStringLiteral("-");
        QString calledWithId;
        QList<bool> loadingSeen;
        // Appends on every notification, so the expected {true, false} means exactly two
        // notifications, the first while loading.
        QObject::connect(model.get(), &BaseViewMdl::notified, model.get(), [&] { loadingSeen << model->loading; });
        model->init(prefix.isEmpty() ? server.url(QStringLiteral("/eventid/")) : prefix,
                    [&](std::optional<QString> url, QString eventId) -> QCoro::Task<> {
                        called = url.value_or(QStringLiteral("null"));
                        calledWithId = eventId;
                        co_return;
                    });
        runTask(model->onConfirm(entered));

        // An empty requested column means the server's list must be empty.
        QCOMPARE(server.requests(), requested.isEmpty() ? QStringList() : QStringList{requested});
        QCOMPARE(model->message.value_or(QString()), message);
        QCOMPARE(called, handedOver);
        // The ID check applies only to rows where the owner was called.
        if (handedOver != QStringLiteral("-"))
            QCOMPARE(calledWithId, entered);
        QCOMPARE(loadingSeen, (QList<bool>{true, false}));
        // The entered text is stored as typed, trailing spaces included, whatever the outcome.
        QCOMPARE(model->eventId, entered);
    }
};

QTEST_GUILESS_MAIN(TestNvConfig)
#include "tst_nv_config.moc"
