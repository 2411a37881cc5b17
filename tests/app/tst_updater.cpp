// The debug page's updater against the development servers' installer feed: real HTTP, real files,
// the host's real signature check (WinVerifyTrust on Windows); the installer's start is recorded by
// the test's opener.

#include "core/utilities/download_file_helper.h"
#include "core/utilities/path_helper.h"
#include "nv_app_config/app_config_service.h"
#include "plugins/code_signature_plugin.h"
#include "support/app_registry.h"
#include "support/dev_servers.h"
#include "support/file_sha256.h"
#include "support/http_get.h"
#include "ui/settings_debug/settings_debug.h"

#include <QDirIterator>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#if defined(Q_OS_WIN)
#include <qt_windows.h>
#include <wincrypt.h>
#endif
#include <QTest>

namespace {

constexpr int updaterWaitMs = 60000;

// Every file under `folder`, relative to it.
QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// The real check, noting the thread it ran on.
class ThreadNotingCodeSignature : public CodeSignaturePlugin {
public:
    CheckedFile checkPublisher(const QString &path, const QString &publisherSha256) override
    {
        thread = QThread::currentThread();
        return _real.checkPublisher(path, publisherSha256);
    }
    std::atomic<QThread *> thread = nullptr;

private:
    HostCodeSignaturePlugin _real;
};

QByteArray sha256Of(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

#if defined(Q_OS_WIN)
// Windows accepts a signature only when its chain reaches a trusted root: the test's publisher CA,
// taken from the signed installer's own chain, becomes one for the user (no prompt under Wine).
bool trustPublisherAuthority(const QString &signedInstaller, const QByteArray &publisherSha256)
{
    const auto native = QDir::toNativeSeparators(QFileInfo(signedInstaller).absoluteFilePath()).toStdWString();
    HCERTSTORE signature = nullptr;
    if (!::CryptQueryObject(CERT_QUERY_OBJECT_FILE, native.c_str(), CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED_EMBED,
                            CERT_QUERY_FORMAT_FLAG_BINARY, 0, nullptr, nullptr, nullptr, &signature, nullptr, nullptr))
        return false;
    HCERTSTORE root = ::CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
    bool added = false;
    PCCERT_CONTEXT certificate = nullptr;
    while (root && (certificate = ::CertEnumCertificatesInStore(signature, certificate))) {
        const QByteArray encoded(reinterpret_cast<const char *>(certificate->pbCertEncoded), qsizetype(certificate->cbCertEncoded));
        if (sha256Of(encoded) == publisherSha256.toLower())
            added = ::CertAddCertificateContextToStore(root, certificate, CERT_STORE_ADD_REPLACE_EXISTING, nullptr) || added;
    }
    if (root)
        ::CertCloseStore(root, 0);
    ::CertCloseStore(signature, 0);
    return added;
}
#endif

} // namespace

const QString started = QStringLiteral("Started: Stavo closes for the update");

class TestUpdater : public QObject {
    Q_OBJECT

    std::unique_ptr<DevServers> _servers;
    QString _feed;
    QString _publisher;

    // The registry's debug page model, with the program's end recorded instead of done.
    static std::shared_ptr<SettingsDebugViewMdl> debugModel(std::function<void()> endProgram)
    {
        return std::make_shared<SettingsDebugViewMdl>(SettingsDebugViewMdl::Services{
            .config = locate<AppConfigService>(),
            .downloads = locate<DownloadFileHelper>(),
            .codeSignature = locate<CodeSignaturePlugin>(),
            .installFolder = &PathHelper::instllPackagePath,
            .endProgram = std::move(endProgram),
        });
    }

    // A registry whose signature check is the real one, set up for the installer `name` of the feed.
    std::unique_ptr<AppRegistry> registryFor(const QString &address,
                                             std::shared_ptr<CodeSignaturePlugin> codeSignature = std::make_shared<HostCodeSignaturePlugin>())
    {
        auto registry = std::make_unique<AppRegistry>();
        registry->host.codeSignature = std::move(codeSignature);
        registerHostPlugins(registry->host.plugins());
        const auto config = locate<AppConfigService>();
        runTask(config->write(AppConfigKeys::installerUrl, Json(address.toStdString())));
        runTask(config->write(AppConfigKeys::installerPublisherSha256, Json(_publisher.toStdString())));
        return registry;
    }

private Q_SLOTS:
    void initTestCase()
    {
        _servers = std::make_unique<DevServers>();
        QVERIFY(_servers->ready());
        _feed = QString::fromStdString(_servers->info["installers"]["url"].get<std::string>());
        _publisher = QString::fromStdString(_servers->info["installers"]["publisherSha256"].get<std::string>());
#if defined(Q_OS_WIN)
        QTemporaryDir folder;
        const auto installer = folder.filePath(QStringLiteral("signed.exe"));
        QFile file(installer);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(getBody(_feed + QStringLiteral("signed.exe")));
        file.close();
        QVERIFY(trustPublisherAuthority(installer, _publisher.toLatin1().replace(':', QByteArray())));
#endif
    }
    void cleanupTestCase() { _servers.reset(); }

    // Only the properly signed installer is started; every other one leaves no file and a reason.
    void eachInstallerOfTheFeed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("progress"); // the progress text at the end, or its start
        QTest::newRow("signed") << QStringLiteral("signed.exe") << started;
        QTest::newRow("signed, slowly") << QStringLiteral("slow.exe") << started;
        QTest::newRow("unsigned") << QStringLiteral("unsigned.exe") << QStringLiteral("Not started: the program is not signed");
        QTest::newRow("tampered") << QStringLiteral("tampered.exe") << QStringLiteral("Not started: the program was changed after it was signed");
        QTest::newRow("other publisher") << QStringLiteral("other-publisher.exe")
                                         << QStringLiteral("Not started: the program is not signed by the publisher");
        QTest::newRow("expired chain") << QStringLiteral("expired.exe")
                                       << QStringLiteral("Not started: the publisher's certificate chain is not valid: certificate has expired");
        QTest::newRow("404") << QStringLiteral("missing.exe") << QStringLiteral("Download failed: the server answered with status 404");
        QTest::newRow("cut half way") << QStringLiteral("cut.exe") << QStringLiteral("Download failed: ");
        QTest::newRow("no announced length") << QStringLiteral("chunked.exe")
                                             << QStringLiteral("Download failed: the server did not announce the installer's length");
        // The program's real installer, where the feed has one (the Windows tests: made by the
        // cross build's packaging), and its refused forms.
        if (_servers->info["installers"].contains("real")) {
            QTest::newRow("real installer") << QStringLiteral("stavo_install.exe") << started;
            QTest::newRow("real installer, unsigned") << QStringLiteral("stavo_install-unsigned.exe")
                                                      << QStringLiteral("Not started: the program is not signed");
            QTest::newRow("real installer, tampered") << QStringLiteral("stavo_install-tampered.exe")
                                                      << QStringLiteral("Not started: the program was changed after it was signed");
            QTest::newRow("real installer, other publisher")
                << QStringLiteral("stavo_install-other-publisher.exe") << QStringLiteral("Not started: the program is not signed by the publisher");
        }
    }

    void eachInstallerOfTheFeed()
    {
        QFETCH(QString, name);
        QFETCH(QString, progress);
#if defined(Q_OS_WIN)
        // Windows words the refusal of a bad signature itself (WinVerifyTrust's error); the verdict
        // is the one of the Linux check.
        const auto refused = QStringLiteral("Not started: ");
        if (progress.startsWith(refused) && !progress.endsWith(QStringLiteral("not signed")))
            progress = refused;
#endif
        const auto registry = registryFor(_feed + name);
        int ended = 0;
        const auto model = debugModel([&ended] { ++ended; });
        QStringList texts;
        model->onNotifyFunctions.push_back([&texts](BaseViewMdl &m) { texts << static_cast<SettingsDebugViewMdl &>(m).progressText(); });
        runTask(model->updater(), updaterWaitMs);

        const auto folder = PathHelper::instllPackagePath();
        const auto &opened = registry->host.browser->opened;
        if (progress != started) {
            QVERIFY2(model->progressText().startsWith(progress), qPrintable(model->progressText()));
            QVERIFY(opened.isEmpty());
            QCOMPARE(ended, 0);
            QCOMPARE(filesUnder(folder), QStringList());
            return;
        }
        // Started, and the program ends so that the installer can replace it.
        QCOMPARE(model->progressText(), started);
        QCOMPARE(ended, 1);
        // Started once, from the file that was checked, which is the installer as served: on Linux a
        // private copy, on Windows the download itself, held open against replacement.
        QVERIFY2(opened.size() == 1, qPrintable(model->progressText()));
        const auto startedFile = opened.first().toLocalFile();
#if defined(Q_OS_WIN)
        QCOMPARE(QFileInfo(startedFile).fileName(), SettingsDebugViewMdl::installerName);
#else
        QVERIFY(startedFile.startsWith(folder + QStringLiteral("/checked-")));
#endif
        const auto served = name == QStringLiteral("slow.exe") ? QStringLiteral("signed.exe") : name;
        QCOMPARE(fileSha256(startedFile), sha256Of(getBody(_feed + served)));
        QCOMPARE(fileSha256(QDir(folder).filePath(SettingsDebugViewMdl::installerName)), fileSha256(startedFile));
        // The progress went up to the whole file, with its percentage.
        QVERIFY(!texts.filter(QStringLiteral("%")).isEmpty());
        const auto size = QFileInfo(startedFile).size();
        QVERIFY2(texts.contains(QStringLiteral("%1/%1 100.0%").arg(size)), qPrintable(texts.join(QLatin1Char('|'))));
    }

    // The check reads the whole installer (and on Windows may wait on the certificate stores):
    // never on the interface thread.
    void signatureIsCheckedOffTheInterfaceThread()
    {
        const auto noting = std::make_shared<ThreadNotingCodeSignature>();
        const auto registry = registryFor(_feed + QStringLiteral("signed.exe"), noting);
        const auto model = locate<SettingsDebugViewMdl>();
        runTask(model->updater(), updaterWaitMs);
        QCOMPARE(registry->host.browser->opened.size(), 1);
        QVERIFY(noting->thread.load() != nullptr);
        QVERIFY(noting->thread.load() != QThread::currentThread());
    }

    void installerAddressMustBeHttpsOrLoopback_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("http to another host") << QStringLiteral("http://example.com/stavo_install.exe") << false;
        QTest::newRow("not http") << QStringLiteral("file:///tmp/stavo_install.exe") << false;
        QTest::newRow("none set") << QString() << false;
        QTest::newRow("http to loopback") << _feed + QStringLiteral("signed.exe") << true;
    }

    void installerAddressMustBeHttpsOrLoopback()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        const auto registry = registryFor(address);
        const auto model = locate<SettingsDebugViewMdl>();
        runTask(model->updater(), updaterWaitMs);
        QCOMPARE(model->progressText() == QStringLiteral("Not downloaded: the installer address must be an https address"), !allowed);
        QCOMPARE(registry->host.browser->opened.size(), allowed ? 1 : 0);
    }

    void progressText_data()
    {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("text");
        QTest::newRow("half") << qint64(50) << qint64(100) << QStringLiteral("50/100 50.0%");
        QTest::newRow("a third") << qint64(1) << qint64(3) << QStringLiteral("1/3 33.3%");
        QTest::newRow("total unknown") << qint64(4096) << qint64(-1) << QStringLiteral("4096");
        QTest::newRow("total zero") << qint64(0) << qint64(0) << QStringLiteral("0");
    }

    void progressText()
    {
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QFETCH(QString, text);
        AppRegistry registry;
        const auto model = locate<SettingsDebugViewMdl>();
        model->onReceiveProgress(received, total);
        QCOMPARE(model->progressText(), text);
    }

    // Two presses, and a press on a second debug page, start one download; the button is off meanwhile.
    void onlyOneDownloadAtATime()
    {
        const auto registry = registryFor(_feed + QStringLiteral("slow.exe"));
        SettingsDebug page;
        SettingsDebug secondPage;
        page.show();
        secondPage.show();
        QVERIFY(page.downloadButton()->isEnabled());
        page.downloadButton()->click();
        QTRY_VERIFY(!page.downloadButton()->isEnabled());
        QTRY_VERIFY(!secondPage.downloadButton()->isEnabled());
        page.model().onDownloadPressed();
        secondPage.model().onDownloadPressed();
        QTRY_VERIFY_WITH_TIMEOUT(page.downloadButton()->isEnabled(), updaterWaitMs);
        QTRY_VERIFY(secondPage.downloadButton()->isEnabled());
        QCOMPARE(registry->host.browser->opened.size(), 1);
        QCOMPARE(secondPage.progress()->text(), QString());
        QCOMPARE(page.progress()->text(), started);
    }
};

QTEST_MAIN(TestUpdater)
#include "tst_updater.moc"
