#include "core/utilities/auth_helper.h"
#include "locator/setup_oauth_helper.h"
#include "nv_app_config/app_config_service.h"
#include "support/app_registry.h"
#include "support/screenshot.h"
#include "ui/login_page/login_page.h"

#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>

namespace {

// A browser that cannot be started.
class MissingBrowser : public BrowserPlugin {
public:
    bool openUrl(const QUrl &) override { return false; }
};

} // namespace

class TestLoginPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void failedSignInIsExplainedInADialog()
    {
        AppRegistry registry;
        Locator::instance().unregister<BrowserPlugin>();
        Locator::instance().registerSingleton<BrowserPlugin>(std::make_shared<MissingBrowser>());
        runTask(locate<AppConfigService>()->write(QStringLiteral("stavoUrl"), "http://127.0.0.1:1/config"));
        runTask(setupOAuthHelper(locate<AppConfigService>(), true));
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
        QVERIFY2(dialog->text().startsWith(QStringLiteral("MessageException: Could not launch ?response_type=code")), qPrintable(dialog->text()));
        QCOMPARE(dialog->buttons().size(), 1);
        QCOMPARE(dialog->buttons().first()->text(), QStringLiteral("OK"));
        QVERIFY(!locate<AuthHelper>()->isLogin());
        QVERIFY(page.loginButton()->isVisible());
        dialog->buttons().first()->click();
        QTRY_VERIFY(!page.findChild<QMessageBox *>(QStringLiteral("loginErrorDialog")));
    }

    void reportClearsItselfWhenItsTimeIsUp()
    {
        AppRegistry registry;
        const auto model = locate<LoginPageViewMdl>();
        runTask(model->getStavoUrl(std::nullopt));
        QVERIFY(model->message());
        QCOMPARE(model->message()->text, std::optional<QString>(QStringLiteral("url is null")));
        const auto &report = static_cast<const MessageSingleAction &>(*model->message());
        QCOMPARE(report.duration, std::chrono::seconds(5));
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

        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^delete file path .*/stavo/S02 error: .+")));
        locate<LoginPageViewMdl>()->clearFile();
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), locked});

        QVERIFY(!downloads.exists(QStringLiteral("S01")));
        QVERIFY(!downloads.exists(QStringLiteral("S03")));
        QVERIFY(downloads.exists(QStringLiteral("S02")));
        QVERIFY(downloads.exists(QStringLiteral("loose.txt")));
    }
};

QTEST_MAIN(TestLoginPage)
#include "tst_login_page.moc"
