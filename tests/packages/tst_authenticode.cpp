// The OpenSSL Authenticode check against the development servers' installer feed, whose programs
// are signed with osslsigncode by a test authority of their own.

#include "nv_code_signature/authenticode.h"
#include "nv_code_signature/private_copy_code_signature.h"
#include "support/dev_servers.h"
#include "support/http_get.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

// Where the PE header's checksum is, in a program of the feed.
qsizetype checksumOffset(const QByteArray &program)
{
    // Reads the little-endian 32-bit PE header offset stored at 0x3c. It then adds 24 bytes to
    // step over the PE signature and the file header, and 64 more to reach the checksum field of
    // the optional header.
    return qFromLittleEndian<quint32>(program.constData() + 0x3c) + 24 + 64;
}

using Change = std::function<void(QByteArray &)>;

} // namespace

// Downloads the feed's five programs once. Each row then checks its own edited copy against a
// pinned fingerprint, and the private-copy test reuses the same downloaded bytes.
class TestAuthenticode : public QObject {
    Q_OBJECT

    std::unique_ptr<DevServers> _servers;
    // Program bodies keyed by file name. Filled in initTestCase and only read afterwards, so every
    // row starts from the same download.
    QHash<QString, QByteArray> _programs;
    // SHA-256 fingerprints that the servers report for the publisher authority and for the signing
    // certificate. Rows choose them with the words "publisher" and "signer".
    QString _publisher;
    QString _signer;

private Q_SLOTS:
    void initTestCase()
    {
        _servers = std::make_unique<DevServers>();
        // The servers must be up before their info is read; a failed QVERIFY here stops the whole
        // test case.
        QVERIFY(_servers->ready());
        const auto installers = _servers->info["installers"];
        const auto base = QString::fromStdString(installers["url"].get<std::string>());
        _publisher = QString::fromStdString(installers["publisherSha256"].get<std::string>());
        _signer = QString::fromStdString(installers["signerSha256"].get<std::string>());
        // Each download must be larger than 4096 bytes, so an empty body or error page fails here,
        // tagged with the file name, rather than as a puzzling verdict later.
        for (const auto *name : {"signed.exe", "unsigned.exe", "tampered.exe", "other-publisher.exe", "expired.exe"}) {
            _programs.insert(QLatin1String(name), getBody(base + QLatin1String(name)));
            QVERIFY2(_programs.value(QLatin1String(name)).size() > 4096, name);
        }
    }
    // Resetting the pointer shuts the development servers down after the last test function.
    void cleanupTestCase() { _servers.reset(); }

    void verdicts_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("pin"); // "publisher", "signer", or a fingerprint
        // Change is an edit applied to this row's copy of the program before the check; the row's
        // "none" leaves the bytes as downloaded.
        QTest::addColumn<Change>("change");
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("failure"); // empty: passes
        // One timestamp serves every row. The expiry row shifts it five years ahead, so no row
        // depends on a fixed date.
        const auto now = QDateTime::currentDateTimeUtc();
        const Change none = [](QByteArray &) {};
        QTest::newRow("signed, publisher CA pinned") << QStringLiteral("signed.exe") << QStringLiteral("publisher") << none << now << QString();
        QTest::newRow("signed, signer's certificate pinned") << QStringLiteral("signed.exe") << QStringLiteral("signer") << none << now << QString();
        // "colons" makes verdicts rewrite the publisher fingerprint as colon-separated uppercase
        // hex, so the check must accept that written form.
        QTest::newRow("pin written with colons and capitals") << QStringLiteral("signed.exe") << QStringLiteral("colons") << none << now << QString();
        // The header checksum is outside the hash, as for WinVerifyTrust.
        QTest::newRow("checksum changed") << QStringLiteral("signed.exe") << QStringLiteral("publisher")
                                          << Change([](QByteArray &p) { p[checksumOffset(p)] = char(p[checksumOffset(p)] ^ 0x5a); }) << now << QString();
        // Failure texts are compared exactly, so any change of wording in Authenticode::check has
        // to be matched here.
        QTest::newRow("unsigned") << QStringLiteral("unsigned.exe") << QStringLiteral("publisher") << none << now << QStringLiteral("the program is not signed");
        QTest::newRow("tampered") << QStringLiteral("tampered.exe") << QStringLiteral("publisher") << none << now << QStringLiteral("the program was changed after it was signed");
        QTest::newRow("other publisher") << QStringLiteral("other-publisher.exe") << QStringLiteral("publisher") << none << now
                                         << QStringLiteral("the program is not signed by the publisher");
        QTest::newRow("expired signer") << QStringLiteral("expired.exe") << QStringLiteral("publisher") << none << now
                                        << QStringLiteral("the publisher's certificate chain is not valid: certificate has expired");
        // The same signed program as the passing rows; only the check time differs, so the verdict
        // must follow the at argument rather than the clock.
        QTest::newRow("signed, checked after the chain expired") << QStringLiteral("signed.exe") << QStringLiteral("publisher") << none << now.addYears(5)
                                                                 << QStringLiteral("the publisher's certificate chain is not valid: certificate has expired");
        // Appending bytes and chopping the tail both move the certificate table away from the end
        // of the file, and both must give the same failure.
        QTest::newRow("bytes appended after the signature") << QStringLiteral("signed.exe") << QStringLiteral("publisher") << Change([](QByteArray &p) { p.append("MZ payload"); })
                                                            << now << QStringLiteral("the certificate table is not at the end of the program");
        QTest::newRow("signature cut short") << QStringLiteral("signed.exe") << QStringLiteral("publisher") << Change([](QByteArray &p) { p.chop(100); }) << now
                                             << QStringLiteral("the certificate table is not at the end of the program");
        // The whole content is replaced by non-PE text, which must be rejected before any
        // signature is looked for.
        QTest::newRow("not a program") << QStringLiteral("signed.exe") << QStringLiteral("publisher") << Change([](QByteArray &p) { p = "%PDF-1.7 not a program"; }) << now
                                       << QStringLiteral("not a Windows program");
        // An empty pin is refused outright instead of accepting whoever signed the program.
        QTest::newRow("no pin set") << QStringLiteral("signed.exe") << QString() << none << now << QStringLiteral("no publisher certificate is set");
        // 64 'a' characters have the length of a hex SHA-256 fingerprint but match no certificate.
        QTest::newRow("pin of another certificate") << QStringLiteral("signed.exe") << QString(64, QLatin1Char('a')) << none << now
                                                    << QStringLiteral("the program is not signed by the publisher");
    }

    void verdicts()
    {
        QFETCH(QString, program);
        QFETCH(QString, pin);
        QFETCH(Change, change);
        QFETCH(QDateTime, at);
        QFETCH(QString, failure);
        // QHash::value returns a copy, so the change edits only this row's bytes and later rows
        // still see the download untouched.
        auto bytes = _programs.value(program);
        change(bytes);
        QString fingerprint = pin;
        // Turns a pin word into a real fingerprint. Any other text, including the empty pin and
        // the 64-'a' pin, is passed through as written.
        if (pin == QStringLiteral("publisher"))
            fingerprint = _publisher;
        else if (pin == QStringLiteral("signer"))
            fingerprint = _signer;
        else if (pin == QStringLiteral("colons"))
            fingerprint = QString::fromLatin1(QByteArray::fromHex(_publisher.toLatin1()).toHex(':').toUpper());
        // An empty expected failure means the check must pass.
        QCOMPARE(Authenticode::check(bytes, fingerprint, at), failure);
    }

    // What is started is a private, read-only copy of what was checked; a failed check leaves no copy.
    void privateCopyIsWhatWasChecked()
    {
        // A fresh temporary folder, deleted when the test function returns, so only files made
        // here appear in the listing.
        QTemporaryDir folder;
        const auto path = QDir(folder.path()).filePath(QStringLiteral("stavo_install.exe"));
        // The tampered program goes first, so its failure is checked while the folder holds
        // nothing but the written file.
        for (const auto *name : {"tampered.exe", "signed.exe"}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(_programs.value(QLatin1String(name)));
            file.close();
            const auto checked = PrivateCopyCodeSignature().checkPublisher(path, _publisher);
            if (QLatin1String(name) == QLatin1String("tampered.exe")) {
                QCOMPARE(checked.failure, QStringLiteral("the program was changed after it was signed"));
                // Only the downloaded file may remain, which shows that a failed check leaves no
                // copy behind.
                QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("stavo_install.exe")});
                continue;
            }
            QCOMPARE(checked.failure, QString());
            // The checked path must be a different file that keeps the downloaded file's name.
            QVERIFY(checked.path != path);
            QCOMPARE(QFileInfo(checked.path).fileName(), QStringLiteral("stavo_install.exe"));
            QFile copy(checked.path);
            QVERIFY(copy.open(QIODevice::ReadOnly));
            QCOMPARE(copy.readAll(), _programs.value(QStringLiteral("signed.exe")));
            // The copy must have no write bit for anyone.
            QCOMPARE(copy.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther), QFileDevice::Permissions());
            // The copy's folder must be unreadable to group and others.
            QCOMPARE(QFileInfo(QFileInfo(checked.path).path()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                     QFileDevice::Permissions());
            // Replacing the downloaded file afterwards does not reach the copy.
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Overwrites the download through the same QFile with the unsigned program. The copy
            // is then reread from its start and must still hold the signed bytes.
            file.write(_programs.value(QStringLiteral("unsigned.exe")));
            file.close();
            copy.seek(0);
            QCOMPARE(copy.readAll(), _programs.value(QStringLiteral("signed.exe")));
        }
    }
};

QTEST_GUILESS_MAIN(TestAuthenticode)
#include "tst_authenticode.moc"
