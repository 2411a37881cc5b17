// The download-status view model and view: questions and replies on the event bus, the counts,
// and the session card's line in its three states.

#include "core/models/download_status_event_bus.h"
#include "core/utilities/download_status_table.h"
#include "i18n/i18n.h"
#include "nv_event_bus/event_bus.h"
#include "support/screenshot.h"
#include "ui/download_status/download_status_view.h"

#include <QLabel>
#include <QTest>

namespace {

// Builds a status for a tag. Only a notDownload state gets a message, "Download Failed: " followed
// by the tag, which is the text the failure checks compare against. Progress and byte counts
// default to zero.
DownloadStatus status(const QString &tag, std::optional<FileStatus> state, double progress = 0, qint64 received = 0, qint64 total = 0)
{
    // An empty state compares unequal to notDownload, so an unknown status also gets no message.
    return DownloadStatus{tag, state, state == FileStatus::notDownload ? std::optional(QStringLiteral("Download Failed: ") + tag) : std::nullopt,
                          progress, received, total};
}

} // namespace

class TestDownloadStatus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // With no tags followed, the model holds no statuses and allFilesDownloaded stays false rather
    // than being true for an empty set. The counter then gives an empty line for zero counts.
    void emptyTagListShowsNothing()
    {
        auto bus = std::make_shared<EventBus>();
        auto model = std::make_shared<DownloadStatusViewMdl>();
        model->init(bus, {});
        QVERIFY(model->statuses().isEmpty());
        QVERIFY(!model->allFilesDownloaded());
        QCOMPARE(DownloadStatusView::counterText(0, model->allFilesDownloaded(), 0, 0), QString());
    }

    // The table answers questions on the bus. A status published before the model exists still
    // reaches the model, through the reply to the question that init asks.
    void questionsAreAnsweredFromTheTable()
    {
        auto bus = std::make_shared<EventBus>();
        DownloadStatusTable table;
        table.answerQuestionsOn(bus);
        table.publish(status(QStringLiteral("b"), FileStatus::downloading, 40, 2000000, 5000000));
        // Lets the publish for "b" settle before the model starts following.
        QCoreApplication::processEvents();

        auto model = std::make_shared<DownloadStatusViewMdl>();
        int notifications = 0;
        // Counts rebuilds, so the checks below can tell whether a reply changed anything.
        QObject::connect(model.get(), &BaseViewMdl::notified, [&] { ++notifications; });
        model->init(bus, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        // The reply arrives through the event loop, hence the retrying compare. Of "a", "b" and
        // "c", only "b" is known, so exactly one is downloading.
        QTRY_COMPARE(model->downloadingFilesCount(), 1);
        QCOMPARE(model->getDownloadingProgress(QStringLiteral("b")), 40);
        QCOMPARE(model->getTotalDownloadBytes(QStringLiteral("b")), qint64(5000000));
        // A tag that has no status gives zero bytes instead of failing.
        QCOMPARE(model->getTotalDownloadBytes(QStringLiteral("unknown")), qint64(0));
        // The one reply to init caused exactly one rebuild.
        QCOMPARE(notifications, 1);

        // The same status again causes no rebuild; a tag not followed is ignored.
        bus->fire(DownloadStatusEventBusRep{status(QStringLiteral("b"), FileStatus::downloading, 40, 2000000, 5000000)});
        // "z" is not among the followed tags "a", "b" and "c".
        bus->fire(DownloadStatusEventBusRep{status(QStringLiteral("z"), FileStatus::notDownload)});
        QCoreApplication::processEvents();
        QCOMPARE(notifications, 1);
        QVERIFY(!model->getDownloadStatus(QStringLiteral("z")));

        // A failure counts among the files not downloaded.
        table.publish(status(QStringLiteral("c"), FileStatus::notDownload));
        // The failure of "c" is counted while "b" stays downloading.
        QTRY_COMPARE(model->notDownloadFilesCount(), 1);
        QCOMPARE(model->getDownloadStatus(QStringLiteral("c"))->message, std::optional(QStringLiteral("Download Failed: c")));
    }

    // The model is initialised with the same tag twice. A reply for "a" is then not counted, and
    // setting the status directly throws an NvException. Its message lists the statuses found, the
    // first with no status yet.
    void aTagHeldTwiceDropsTheReply()
    {
        auto bus = std::make_shared<EventBus>();
        auto model = std::make_shared<DownloadStatusViewMdl>();
        model->init(bus, {QStringLiteral("a"), QStringLiteral("a")});
        bus->fire(DownloadStatusEventBusRep{status(QStringLiteral("a"), FileStatus::notDownload)});
        QCoreApplication::processEvents();
        QCOMPARE(model->notDownloadFilesCount(), 0);
        try {
            model->setDownloadStatus(status(QStringLiteral("a"), FileStatus::downloaded));
            // Reaching this line means setDownloadStatus did not throw.
            QFAIL("a tag held twice must fail");
        } catch (const NvException &e) {
            QVERIFY(e.message().startsWith(QStringLiteral("founds: [DownloadStatus{tag: a, status: null")));
        }
    }

    // The view is built on a model that the test keeps alive. Once the view is gone, a reply on
    // the bus no longer reaches the model.
    void subscriptionEndsWithTheView()
    {
        auto bus = std::make_shared<EventBus>();
        auto model = std::make_shared<DownloadStatusViewMdl>();
        {
            DownloadStatusView view(bus, {QStringLiteral("a")}, DownloadStatusView::counterBuilder(), nullptr, model);
            view.show();
            // Waits until the view has built its content, so it is destroyed after a full start.
            QTRY_VERIFY(view.content());
        }
        // Fired after the view has left its scope.
        bus->fire(DownloadStatusEventBusRep{status(QStringLiteral("a"), FileStatus::notDownload)});
        QCoreApplication::processEvents();
        QCOMPARE(model->notDownloadFilesCount(), 0);
    }

    // A view sits inside a 280 by 40 card and goes through its three lines: downloading, not
    // downloaded and all downloaded. A screenshot of the card is saved at each state.
    void sessionCardLineInItsThreeStates()
    {
        auto bus = std::make_shared<EventBus>();
        DownloadStatusTable table;
        table.answerQuestionsOn(bus);
        const QStringList tags{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        QWidget card;
        card.setAutoFillBackground(true);
        card.resize(280, 40);
        // The card is the parent and deletes the view; the raw pointer is not deleted here.
        auto *view = new DownloadStatusView(bus, tags, DownloadStatusView::counterBuilder(), &card, std::make_shared<DownloadStatusViewMdl>());
        view->setGeometry(8, 8, 264, 24);
        card.show();
        // Empty when the content is not yet a QLabel.
        const auto line = [&] {
            auto *label = qobject_cast<QLabel *>(view->content());
            return label ? label->text() : QString();
        };

        table.publish(status(QStringLiteral("a"), FileStatus::downloading, 40, 2000000, 5000000));
        table.publish(status(QStringLiteral("b"), FileStatus::downloading, 10, 100000, 1000000));
        // "a" and "b" are both downloading and "c" has no status, so the line counts two. It is
        // compared with the literal and with the translated text.
        QTRY_COMPARE(line(), QStringLiteral("Downloading 2 file(s)"));
        QCOMPARE(line(), I18n::of().sessionPageDownloadingCounter(2));
        saveScreenshot(&card, QStringLiteral("download_status_downloading"));

        table.publish(status(QStringLiteral("a"), FileStatus::downloaded, 100, 5000000, 5000000));
        table.publish(status(QStringLiteral("b"), FileStatus::notDownload));
        // With "a" downloaded and "b" failed, the line reports the one failure.
        QTRY_COMPARE(line(), QStringLiteral("1 file(s) not downloaded"));
        saveScreenshot(&card, QStringLiteral("download_status_not_downloaded"));

        table.publish(status(QStringLiteral("b"), FileStatus::downloaded, 100, 1000000, 1000000));
        // The success of "b" turns the line to all downloaded.
        QTRY_COMPARE(line(), QStringLiteral("All file(s) downloaded"));
        saveScreenshot(&card, QStringLiteral("download_status_all_downloaded"));

        // The same tags again do not restart the view: nothing goes back to unknown.
        view->setTags(tags);
        QCoreApplication::processEvents();
        // Both downloaded statuses remain after setTags is given the same list.
        QCOMPARE(view->model().findByStatus(FileStatus::downloaded).size(), 2);
    }
};

// The test needs a full application because it shows widgets.
QTEST_MAIN(TestDownloadStatus)
#include "tst_download_status.moc"
