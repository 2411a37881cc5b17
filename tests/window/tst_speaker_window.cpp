// The speaker page in a real window under a window manager, against the development servers:
// search, choose a file in the file dialog, watch the upload finish, Review; while the upload runs
// the dialog does not close, neither by Escape nor by the window manager's close (Alt+F4).

#include "support/screenshot.h"
#include "support/speaker_room.h"
#include "ui/speaker_page/speaker_page.h"
#include "ui/speaker_page/speaker_page_sidebar.h"
#include "ui/upload_dialog/upload_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

constexpr int waitMs = 20000;

// Answers the next file dialog with `path`, as an operator would: types it and presses Enter.
void answerFileDialog(const QString &path)
{
    QTimer::singleShot(200, [path] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            answerFileDialog(path);
            return;
        }
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
    });
}

UploadDialog *shownUploadDialog()
{
    for (auto *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<UploadDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

void xdotool(const QStringList &arguments)
{
    QProcess::execute(QStringLiteral("xdotool"), arguments);
}

} // namespace

class TestSpeakerWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<DevServers> _servers;
    QString _token;

private Q_SLOTS:
    void initTestCase()
    {
        // The program's own file dialog, which the test can answer; a desktop's would be a process of its own.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        _servers = std::make_unique<DevServers>();
        QVERIFY2(_servers->ready(), "the development servers did not start");
        _token = _servers->accessToken();
        QVERIFY(!_token.isEmpty());
    }
    void cleanupTestCase() { _servers.reset(); }

    void searchUploadAndReview()
    {
        SpeakerRoom room(*_servers, QStringLiteral("DEMO2026"), _token);
        *locate<EventRegistration>() = demoUser("admin", "1001", true, 1);
        SpeakerPage page;
        page.resize(1300, 800);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        // Search by code and choose the speaker.
        auto *field = page.sidebar()->searchField();
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClicks(field, QStringLiteral("1002"));
        QTest::mouseClick(page.sidebar()->searchButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!visibleNamed<QLabel>(&page, QStringLiteral("speakerCard")).isEmpty(), waitMs);
        QTest::mouseClick(visibleNamed<QLabel>(&page, QStringLiteral("speakerCard")).first(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!visibleNamed<QPushButton>(&page, QStringLiteral("uploadFile")).isEmpty(), waitMs);
        // The chosen speaker stays listed.
        QTRY_VERIFY(!visibleNamed<QLabel>(&page, QStringLiteral("speakerCard")).isEmpty());
        QTRY_VERIFY(visibleNamed<QLabel>(&page, QStringLiteral("speakerCard")).first()->geometry().height() > 0);

        QTemporaryDir folder;
        const auto path = writeFile(folder.path(), QStringLiteral("Keynote talk (final).pdf"), 8 * 1024 * 1024, 'p');
        QVERIFY(!path.isEmpty());

        // While the store holds the upload, the dialog stays.
        _servers->admin("uploads/fault", {{"put", "stall"}});
        answerFileDialog(path);
        QTest::mouseClick(visibleNamed<QPushButton>(&page, QStringLiteral("uploadFile")).first(), Qt::LeftButton);
        UploadDialog *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = shownUploadDialog()) != nullptr, waitMs);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QTRY_VERIFY_WITH_TIMEOUT(dialog->findChild<QLabel *>(QStringLiteral("uploadHeadline"))->text().endsWith(QStringLiteral(" %")), waitMs);
        dialog->activateWindow();
        QTest::keyClick(dialog, Qt::Key_Escape);
        xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")});
        QTest::qWait(1000);
        QVERIFY(dialog->isVisible());
        saveScreenshot(dialog, QStringLiteral("window_upload_dialog_uploading"));
        // Released, the stalled upload ends one way or the other: Qt may send the body again on a
        // fresh connection, or the transfer fails once its inactivity time-out has passed. After a
        // failure the operator closes the dialog and uploads again, and that upload goes through.
        _servers->admin("uploads/clear-faults");
        const auto headline = [&dialog] { return dialog->findChild<QLabel *>(QStringLiteral("uploadHeadline"))->text(); };
        const auto success = QStringLiteral("Upload success, you can close this dialog");
        const auto failure = QStringLiteral("Upload failed, please upload again");
        QTRY_VERIFY_WITH_TIMEOUT(headline() == success || headline() == failure, 90000);
        if (headline() == failure) {
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("closeUpload")), Qt::LeftButton);
            QTRY_VERIFY(!shownUploadDialog());
            answerFileDialog(path);
            QTest::mouseClick(visibleNamed<QPushButton>(&page, QStringLiteral("uploadFile")).first(), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT((dialog = shownUploadDialog()) != nullptr, waitMs);
        }
        QTRY_COMPARE_WITH_TIMEOUT(headline(), success, waitMs);
        saveScreenshot(dialog, QStringLiteral("window_upload_dialog_success"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("reviewUpload")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!room.registry.host.browser->opened.isEmpty(), waitMs);
        const auto opened = room.registry.host.browser->opened.last().toLocalFile();
        QVERIFY2(opened.endsWith(QStringLiteral(".Keynote talk (final).pdf")), qPrintable(opened));
        QCOMPARE(QFileInfo(opened).size(), QFileInfo(path).size());
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("closeUpload")), Qt::LeftButton);
        QTRY_VERIFY(!shownUploadDialog());
        // The page shows the new file.
        QTRY_VERIFY_WITH_TIMEOUT(visibleNamed<QLabel>(&page, QStringLiteral("fileName")).size() >= 1, waitMs);
        const auto listed = [&page] {
            for (auto *name : visibleNamed<QLabel>(&page, QStringLiteral("fileName")))
                if (name->text().endsWith(QStringLiteral(".Keynote talk (final).pdf")))
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(listed(), waitMs);
        saveScreenshot(&page, QStringLiteral("window_speaker_page_after_upload"));
    }
};

QTEST_MAIN(TestSpeakerWindow)
#include "tst_speaker_window.moc"
