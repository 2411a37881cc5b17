#include "nv_date_time_helper/date_time_helper.h"

#include <QTest>

class TestDateTimeHelper : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void forms_data()
    {
        QTest::addColumn<QDateTime>("dateTime");
        QTest::addColumn<QStringList>("expected"); // MMDD, HHMM, MMDDHHmm, HHMMSS, YYYYMMDD
        QTest::newRow("padded morning") << QDateTime(QDate(2026, 7, 4), QTime(9, 5, 3))
                                        << QStringList{QStringLiteral("07-04"), QStringLiteral("09:05"), QStringLiteral("07-04 09:05"),
                                                       QStringLiteral("09:05:03"), QStringLiteral("2026-07-04")};
        QTest::newRow("afternoon is 24-hour") << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59))
                                              << QStringList{QStringLiteral("12-31"), QStringLiteral("23:59"), QStringLiteral("12-31 23:59"),
                                                             QStringLiteral("23:59:59"), QStringLiteral("2026-12-31")};
        QTest::newRow("midnight and early year") << QDateTime(QDate(987, 1, 1), QTime(0, 0, 0))
                                                 << QStringList{QStringLiteral("01-01"), QStringLiteral("00:00"), QStringLiteral("01-01 00:00"),
                                                                QStringLiteral("00:00:00"), QStringLiteral("0987-01-01")};
    }

    void forms()
    {
        QFETCH(QDateTime, dateTime);
        QFETCH(QStringList, expected);
        QCOMPARE(DateTimeHelper::toMMDD(dateTime), expected[0]);
        QCOMPARE(DateTimeHelper::toHHMM(dateTime), expected[1]);
        QCOMPARE(DateTimeHelper::toMMDDHHmm(dateTime), expected[2]);
        QCOMPARE(DateTimeHelper::toHHMMSS(dateTime), expected[3]);
        QCOMPARE(DateTimeHelper::toYYYYMMDD(dateTime), expected[4]);
    }
};

QTEST_GUILESS_MAIN(TestDateTimeHelper)
#include "tst_date_time_helper.moc"
