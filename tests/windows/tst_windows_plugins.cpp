// The host's Windows plug-ins against Windows itself (Wine here): the Credential Manager, the
// shell's file associations.

#include "plugins/browser_plugin.h"
#include "plugins/secure_storage_plugin.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <cstdio>

#include <qt_windows.h>
#include <wincred.h>

namespace {

template<typename T>
T await(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// A value of `bytes` UTF-8 bytes, with characters of one, two and three bytes.
QString valueOf(int bytes)
{
    QString value;
    const QString pattern = QStringLiteral("aé中");
    int size = 0;
    for (int i = 0; size < bytes; ++i) {
        const auto c = pattern.at(i % pattern.size());
        const int width = c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 ? 2 : 3;
        if (size + width > bytes)
            break;
        value += c;
        size += width;
    }
    return value;
}

// What a later start of the program does: a process of its own reads the stored value.
std::optional<QString> readInAnotherProcess(const QString &service, const QString &key)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--read"), service, key});
    if (!child.waitForFinished(60000) || child.exitCode() == 2)
        return std::nullopt;
    return QString::fromUtf8(child.readAllStandardOutput());
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What Windows holds in one Credential Manager entry at most (CRED_MAX_CREDENTIAL_BLOB_SIZE of
// current SDKs); Wine stores more all the same.
constexpr DWORD largestWindowsCredential = 5 * 512;

// The largest value the Credential Manager holds for `key` (the plug-in's own entries and parts, or
// an entry of that bare name), and how many such entries there are.
std::pair<DWORD, DWORD> largestCredential(const QString &service, const QString &key)
{
    DWORD largest = 0;
    DWORD entries = 0;
    const auto filter = (service + QLatin1Char('*')).toStdWString();
    DWORD count = 0;
    PCREDENTIALW *credentials = nullptr;
    if (::CredEnumerateW(filter.c_str(), 0, &count, &credentials)) {
        for (DWORD i = 0; i < count; ++i)
            largest = std::max(largest, credentials[i]->CredentialBlobSize);
        entries += count;
        ::CredFree(credentials);
    }
    const auto bare = key.toStdWString();
    PCREDENTIALW credential = nullptr;
    if (::CredReadW(bare.c_str(), CRED_TYPE_GENERIC, 0, &credential)) {
        largest = std::max(largest, credential->CredentialBlobSize);
        ++entries;
        ::CredFree(credential);
    }
    return {largest, entries};
}

const auto extension = QStringLiteral(".stavotest");
const auto progId = QStringLiteral("Stavo.TestFile");

} // namespace

class TestWindowsPlugins : public QObject {
    Q_OBJECT

    QTemporaryDir _folder;

private Q_SLOTS:
    // A token survives the program's restart, whatever its length: the Credential Manager holds
    // 2,560 bytes in an entry, a signed-in user's tokens are longer.
    void secureStorageKeepsValuesAcrossStarts_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::newRow("short") << 40;
        QTest::newRow("just fits one entry") << 2544;
        QTest::newRow("just over one entry") << 2545;
        QTest::newRow("4 KB") << 4096;
        QTest::newRow("three entries") << 6000;
    }

    void secureStorageKeepsValuesAcrossStarts()
    {
        QFETCH(int, bytes);
        const auto service = QStringLiteral("Stavo test ") + QUuid::createUuid().toString(QUuid::Id128);
        const auto value = valueOf(bytes);
        {
            KeychainSecureStoragePlugin storage(service);
            QCoro::waitFor(storage.write(QStringLiteral("access_token"), value));
        }
        const auto [largest, entries] = largestCredential(service, QStringLiteral("access_token"));
        QVERIFY(entries > 0);
        QVERIFY2(largest <= largestWindowsCredential, qPrintable(QString::number(largest)));
        QCOMPARE(readInAnotherProcess(service, QStringLiteral("access_token")), std::optional<QString>(value));

        // Shorter again: no part of the longer value is left over.
        KeychainSecureStoragePlugin storage(service);
        QCoro::waitFor(storage.write(QStringLiteral("access_token"), QStringLiteral("short")));
        QCOMPARE(readInAnotherProcess(service, QStringLiteral("access_token")), std::optional<QString>(QStringLiteral("short")));
        QCoro::waitFor(storage.remove(QStringLiteral("access_token")));
        QCOMPARE(await(storage.read(QStringLiteral("access_token"))), std::nullopt);
    }

    // The Credential Manager has no services: two programs' entries of one key must not meet.
    void servicesKeepTheirEntriesApart()
    {
        const auto id = QUuid::createUuid().toString(QUuid::Id128);
        KeychainSecureStoragePlugin first(QStringLiteral("Stavo test A ") + id);
        KeychainSecureStoragePlugin second(QStringLiteral("Stavo test B ") + id);
        QCoro::waitFor(first.write(QStringLiteral("refresh_token"), QStringLiteral("first")));
        QCOMPARE(await(second.read(QStringLiteral("refresh_token"))), std::nullopt);
        QCoro::waitFor(second.write(QStringLiteral("refresh_token"), QStringLiteral("second")));
        QCOMPARE(await(first.read(QStringLiteral("refresh_token"))), std::optional<QString>(QStringLiteral("first")));
        QCoro::waitFor(first.remove(QStringLiteral("refresh_token")));
        QCoro::waitFor(second.remove(QStringLiteral("refresh_token")));
    }

    // A downloaded file opens in the application registered for its type, by the type's default
    // verb (here "show", as presentation viewers register it), with its name as one argument: no
    // shell reads it.
    void filesOpenInTheRegisteredApplication_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << QStringLiteral("talk") + extension;
        QTest::newRow("spaces") << QStringLiteral("my talk v2") + extension;
        // (Wine expands %NAME% pairs in the file name, which Windows does only when asked to.)
        QTest::newRow("shell characters") << QStringLiteral("a & b ^ c (1) 100%") + extension;
        QTest::newRow("Chinese") << QStringLiteral("演讲 第一") + extension;
    }

    void filesOpenInTheRegisteredApplication()
    {
        QFETCH(QString, name);
        const auto recorder = QDir::toNativeSeparators(QFileInfo(QStringLiteral(OPEN_RECORDER)).absoluteFilePath());
        // The user's own classes, where Windows looks first; Wine reads only the machine's.
        for (const auto &root : {QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes"), QStringLiteral("HKEY_CLASSES_ROOT")}) {
            QSettings classes(root, QSettings::NativeFormat);
            classes.setValue(extension + QStringLiteral("/Default"), progId);
            classes.setValue(progId + QStringLiteral("/shell/Default"), QStringLiteral("show"));
            classes.setValue(progId + QStringLiteral("/shell/show/command/Default"),
                             QStringLiteral("\"%1\" \"%2\"").arg(recorder, QStringLiteral("%1")));
        }
        const auto record = _folder.filePath(QStringLiteral("opened-") + QUuid::createUuid().toString(QUuid::Id128));
        qputenv("STAVO_OPEN_RECORD", QDir::toNativeSeparators(QFileInfo(record).absoluteFilePath()).toUtf8());
        const auto path = _folder.filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        DesktopBrowserPlugin browser;
        QVERIFY(browser.openFile(path));
        QTRY_VERIFY_WITH_TIMEOUT(!contents(record).isEmpty(), 20000);
        const auto line = QString::fromUtf8(contents(record)).trimmed();
        QCOMPARE(line, QStringLiteral("1 ") + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    }

    void fileOfNoRegisteredTypeIsRefused()
    {
        const auto path = _folder.filePath(QStringLiteral("unknown.stavo-no-such-type"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        DesktopBrowserPlugin browser;
        QVERIFY(!browser.openFile(path));
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    // As the program stores a value: for the update test, whose installed program must find it.
    if (argc == 5 && QByteArray(argv[1]) == "--write") {
        KeychainSecureStoragePlugin storage(QString::fromLocal8Bit(argv[2]));
        QCoro::waitFor(storage.write(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4])));
        return 0;
    }
    // The later start of the program: prints the stored value, or ends with 2 when there is none.
    if (argc == 4 && QByteArray(argv[1]) == "--read") {
        KeychainSecureStoragePlugin storage(QString::fromLocal8Bit(argv[2]));
        const auto value = await(storage.read(QString::fromLocal8Bit(argv[3])));
        if (!value)
            return 2;
        const auto bytes = value->toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        return 0;
    }
    TestWindowsPlugins test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windows_plugins.moc"
