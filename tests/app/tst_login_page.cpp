/*
 * Drives the login screen and its view model under an AppRegistry. The sign-in cases point the app
 * config's stavoUrl at port 1 of the loopback and set up the OAuth helper from it. One case swaps
 * in a browser that cannot start; the other answers the second attempt's redirect itself on a free
 * port. The remaining cases check that a timed report clears itself and that clearFile deletes the
 * event's download folders while it skips one it cannot delete and keeps the program's own
 * folders.
 */
#include "core/utilities/auth_helper.h"
#include "core/utilities/path_helper.h"
#include "locator/setup_oauth_helper.h"
#include "nv_app_config/app_config_service.h"
#include "support/app_registry.h"
#include "support/redirect_port.h"
#include "support/screenshot.h"
#include "ui/login_page/login_page.h"

#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QUrlQuery>

namespace {

// A browser that cannot be started.
class MissingBrowser : public BrowserPlugin {
public:
    // Reports that the browser could not be started, so a sign-in fails before any redirect.
    bool openUrl(const QUrl &) override { return false; }
};

} // namespace

class TestLoginPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void failedSignInIsExplainedInADialog()
    {
        AppRegistry registry;
        // The registry's own browser plugin is removed first so that the login page locates
        // MissingBrowser instead.
        Locator::instance().unregister<BrowserPlugin>();
        Locator::instance().registerSingleton<BrowserPlugin>(std::make_shared<MissingBrowser>());
        runTask(locate<AppConfigService>()->write(QStringLiteral("stavoUrl"), "http://127.0.0.1:1/config"));
        runTask(setupOAuthHelper(locate<AppConfigService>(), true));
        // A token is stored before the page opens, so the check below can see the login screen
        // remove it.
        registry.host.secureStorage->values.insert(QStringLiteral("access_token"), QStringLiteral("old"));

        LoginPage page;
        page.resize(1000, 600);
        page.show();
        QTRY_VERIFY(page.loginButton()->isVisible());
        QTRY_VERIFY(registry.host.secureStorage->values.isEmpty()); // the login screen deletes stored tokens
        page.loginButton()->click();
        QMessageBox *dialog = nullptr;
        QTRY_VERIFY((dialog = page.findChild<QMessageBox *>(QStringLiteral("loginErrorDialog"))));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("ERROR"));
        // The dialog text starts with the exception type and the address the browser was asked to
        // open; qPrintable shows the whole text if it does not.
        QVERIFY2(dialog->text().startsWith(QStringLiteral("MessageException: Could not launch ?response_type=code")), qPrintable(dialog->text()));
        QCOMPARE(dialog->buttons().size(), 1);
        QCOMPARE(dialog->buttons().first()->text(), QStringLiteral("OK"));
        QVERIFY(!locate<AuthHelper>()->isLogin());
        QVERIFY(page.loginButton()->isVisible());
        dialog->buttons().first()->click();
        QTRY_VERIFY(!page.findChild<QMessageBox *>(QStringLiteral("loginErrorDialog")));
    }

    // "Login" pressed again while the browser has not come back: the first attempt ends without a
    // word; only the second one's outcome (here the provider's refusal) reaches the operator.
    void loginPressedAgainEndsTheFirstAttemptQuietly()
    {
        AppRegistry registry;
        const auto config = locate<AppConfigService>();
        // The redirect port is chosen and written to the config before the OAuth helper is set up,
        // so the callback below reaches this attempt's listener.
        const auto port = useFreeRedirectPort(*config);
        runTask(config->write(QStringLiteral("stavoUrl"), "http://127.0.0.1:1/config"));
        runTask(setupOAuthHelper(config, true));

        LoginPage page;
        page.resize(1000, 600);
        page.show();
        QTRY_VERIFY(page.loginButton()->isVisible());
        page.loginButton()->click();
        QTRY_COMPARE(registry.host.browser->opened.size(), 1);
        page.loginButton()->click();
        // Each press opens the browser again, so two attempts have now started.
        QTRY_COMPARE(registry.host.browser->opened.size(), 2);

        // The state comes from the last opened address, so the refusal is matched to the second
        // attempt, not the first.
        const auto state = QUrlQuery(registry.host.browser->opened.last()).queryItemValue(QStringLiteral("state"));
        QNetworkAccessManager http;
        std::unique_ptr<QNetworkReply> redirect(http.get(QNetworkRequest(
            QUrl(QStringLiteral("http://127.0.0.1:%1/oauth/callback?error=access_denied&state=%2").arg(port).arg(state)))));
        QTRY_VERIFY(redirect->isFinished());
        QTRY_VERIFY(page.findChild<QMessageBox *>(QStringLiteral("loginErrorDialog")));
        const auto dialogs = page.findChildren<QMessageBox *>(QStringLiteral("loginErrorDialog"));
        // Exactly one dialog: the first attempt ended without its own message.
        QCOMPARE(dialogs.size(), 1);
        QVERIFY2(!dialogs.first()->text().contains(QStringLiteral("newer sign-in")), qPrintable(dialogs.first()->text()));
    }

    void reportClearsItselfWhenItsTimeIsUp()
    {
        AppRegistry registry;
        const auto model = locate<LoginPageViewMdl>();
        // Without an address the view model posts the "url is null" report checked below.
        runTask(model->getStavoUrl(std::nullopt));
        QVERIFY(model->message());
        QCOMPARE(model->message()->text, std::optional<QString>(QStringLiteral("url is null")));
        const auto &report = static_cast<const MessageSingleAction &>(*model->message());
        QCOMPARE(report.duration, std::chrono::seconds(5));
        // The action empties the model's message slot, so the page would no longer show the
        // report.
        report.action(); // what the message box runs after 5 s or on "OK"
        QVERIFY(!model->message());
    }

    void clearFileKeepsGoingPastAFolderThatCannotBeDeleted()
    {
        AppRegistry registry;
        const QDir downloads(registry.documents.filePath(QStringLiteral("stavo")));
        for (const auto &folder : {QStringLiteral("S01/a"), QStringLiteral("S02"), QStringLiteral("S03/b")})
            QVERIFY(downloads.mkpath(folder));
        const auto locked = downloads.filePath(QStringLiteral("S02/open.pptx"));
        QFile file(locked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QFile loose(downloads.filePath(QStringLiteral("loose.txt")));
        QVERIFY(loose.open(QIODevice::WriteOnly));
        loose.close();
        // An immutable file stands for one held open by another program.
        if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), locked}) != 0)
            QSKIP("this file system cannot make a file immutable");

        // QTest fails the case if this warning for S02 is not logged, so the skipped folder must
        // be reported.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^delete file path .*/stavo/S02 error: .+")));
        locate<LoginPageViewMdl>()->clearFile();
        // The flag is lifted before the checks, so a failing check does not leave an immutable
        // file that the temporary folders cannot remove.
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), locked});

        QVERIFY(!downloads.exists(QStringLiteral("S01")));
        QVERIFY(!downloads.exists(QStringLiteral("S03")));
        QVERIFY(downloads.exists(QStringLiteral("S02")));
        // The loose top-level file is expected to survive: only the download folders are cleared.
        QVERIFY(downloads.exists(QStringLiteral("loose.txt")));
    }

    // "Switch Congress" forgets the event's downloads, not the program's image cache and installer.
    void clearFileKeepsTheProgramsOwnFolders()
    {
        AppRegistry registry;
        // A file in the image cache and one in the installer folder, which the clearing must keep.
        const QStringList kept{QDir(PathHelper::imageCachePath()).filePath(QStringLiteral("logo.png")),
                               QDir(PathHelper::instllPackagePath()).filePath(QStringLiteral("stavo_install.exe"))};
        const auto downloaded = PathHelper::filePath(QStringLiteral("S01/01.x.talk.pdf"));
        for (const auto &path : kept + QStringList{downloaded}) {
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        locate<LoginPageViewMdl>()->clearFile();
        for (const auto &path : kept)
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        // The downloaded file's whole S01 folder is gone, not just the file.
        QVERIFY(!QFileInfo::exists(QFileInfo(downloaded).path()));
    }
};

QTEST_MAIN(TestLoginPage)
#include "tst_login_page.moc"
