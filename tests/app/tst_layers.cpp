// The layers' include rules, read from the sources: the packages never include the module, and the
// module's core (records, helpers, the session room's parts) never includes a screen, so that it
// runs without any of them.

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

// Kept outside the test class: moc loses a class over a raw string holding a quotation mark.
const QString anyModuleInclude = QStringLiteral(R"(#include\s+"(core|ui|locator|i18n)/)");
const QString screenInclude = QStringLiteral(R"(#include\s+"ui/)");

} // namespace

class TestLayers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void includesPointDownwards_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("forbidden");
        QTest::newRow("packages: nothing of the module") << QStringLiteral("packages") << anyModuleInclude;
        QTest::newRow("the module's core: no screen") << QStringLiteral("app/core") << screenInclude;
    }
    void includesPointDownwards()
    {
        QFETCH(QString, folder);
        QFETCH(QString, forbidden);
        const QRegularExpression include(forbidden);
        QStringList offences;
        int files = 0;
        QDirIterator it(QStringLiteral(STAVO_SOURCE_DIR "/") + folder, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            ++files;
            int line = 0;
            while (!file.atEnd()) {
                ++line;
                if (include.match(QString::fromUtf8(file.readLine())).hasMatch())
                    offences << file.fileName().mid(QStringLiteral(STAVO_SOURCE_DIR).size() + 1) + QLatin1Char(':') + QString::number(line);
            }
        }
        QVERIFY(files > 10);
        QCOMPARE(offences, QStringList());
    }
};

QTEST_APPLESS_MAIN(TestLayers)
#include "tst_layers.moc"
