/*
 * Tests three date helpers with data-driven rows: DateTimeHelper's fixed-form formatters,
 * formatDatePattern's pattern letters, and IsoDateTime's parse-and-write round trip. Each _data
 * function builds rows that the matching test function fetches and compares as exact strings.
 * Every row pins one formatting rule, such as zero padding, the 12- or 24-hour clock, or
 * conversion of offsets to UTC.
 */
#include "nv_date_time_helper/date_pattern.h"
#include "nv_date_time_helper/date_time_helper.h"
#include "nv_date_time_helper/iso_date_time.h"

#include <QTest>

class TestDateTimeHelper : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void forms_data()
    {
        QTest::addColumn<QDateTime>("dateTime");
        QTest::addColumn<QStringList>("expected"); // MMDD, HHMM, MMDDHHmm, HHMMSS, YYYYMMDD
        // A single-digit month, day, hour, minute and second are each zero-padded to two digits.
        QTest::newRow("padded morning") << QDateTime(QDate(2026, 7, 4), QTime(9, 5, 3))
                                        << QStringList{QStringLiteral("07-04"), QStringLiteral("09:05"), QStringLiteral("07-04 09:05"),
                                                       QStringLiteral("09:05:03"), QStringLiteral("2026-07-04")};
        // Hour 23 stays 23 in these fixed forms; they use no 12-hour clock.
        QTest::newRow("afternoon is 24-hour") << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59))
                                              << QStringList{QStringLiteral("12-31"), QStringLiteral("23:59"), QStringLiteral("12-31 23:59"),
                                                             QStringLiteral("23:59:59"), QStringLiteral("2026-12-31")};
        // Year 987 is padded to four digits as 0987, and midnight shows as 00.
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

    void patterns_data()
    {
        QTest::addColumn<QDateTime>("dateTime");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        const QDateTime afternoon(QDate(2024, 5, 1), QTime(15, 5, 9));
        const QDateTime midnight(QDate(2024, 12, 31), QTime(0, 7, 0));
        // hh gives the 12-hour clock here, so 15:05 becomes 03:05.
        QTest::newRow("hh is the 12-hour clock") << afternoon << QStringLiteral("yyyy-MM-dd hh:mm") << QStringLiteral("2024-05-01 03:05");
        // Hour 0 on the 12-hour clock is written 12, not 00.
        QTest::newRow("midnight is 12") << midnight << QStringLiteral("yyyy-MM-dd hh:mm") << QStringLiteral("2024-12-31 12:07");
        // HH keeps the 24-hour value, so 15:05:09 stays 15:05:09.
        QTest::newRow("HH is 24-hour") << afternoon << QStringLiteral("HH:mm:ss") << QStringLiteral("15:05:09");
        QTest::newRow("day and month name") << afternoon << QStringLiteral("dd MMM") << QStringLiteral("01 May");
        // The letter a writes AM or PM; 15:05 gives PM.
        QTest::newRow("marker") << afternoon << QStringLiteral("dd/MM/yyyy, a hh:mm:ss") << QStringLiteral("01/05/2024, PM 03:05:09");
        QTest::newRow("morning marker") << midnight << QStringLiteral("a hh") << QStringLiteral("AM 12");
    }

    void patterns()
    {
        QFETCH(QDateTime, dateTime);
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QCOMPARE(formatDatePattern(dateTime, pattern), text);
    }

    void isoTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("utc");
        QTest::addColumn<QString>("written");
        // A date alone gets midnight and stays local time, so the written text has no Z.
        QTest::newRow("date") << QStringLiteral("2024-05-01") << true << false << QStringLiteral("2024-05-01 00:00:00.000");
        // ".25" is a fraction of a second, written back as 250 milliseconds.
        QTest::newRow("space and ms") << QStringLiteral("2024-05-01 09:30:00.25") << true << false << QStringLiteral("2024-05-01 09:30:00.250");
        QTest::newRow("zulu") << QStringLiteral("2024-05-01T07:30:00Z") << true << true << QStringLiteral("2024-05-01 07:30:00.000Z");
        // An offset is converted to UTC: 09:30 at +02:00 becomes 07:30Z.
        QTest::newRow("offset") << QStringLiteral("2024-05-01T09:30:00+02:00") << true << true << QStringLiteral("2024-05-01 07:30:00.000Z");
        QTest::newRow("empty") << QString() << false << false << QString();
        QTest::newRow("not a date") << QStringLiteral("tomorrow") << false << false << QString();
        // February 30 is rejected rather than rolled over into March.
        QTest::newRow("no such day") << QStringLiteral("2024-02-30") << false << false << QString();
    }

    void isoTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(bool, utc);
        QFETCH(QString, written);
        const auto parsed = IsoDateTime::tryParse(text);
        QCOMPARE(parsed.has_value(), valid);
        // Rows expected to be invalid stop after the has_value comparison.
        if (!parsed)
            return;
        // Whether the result is UTC is judged by whether Qt's ISO text ends in Z.
        QCOMPARE(parsed->toString(Qt::ISODate).endsWith(QLatin1Char('Z')), utc);
        QCOMPARE(IsoDateTime::toText(*parsed), written);
    }
};

QTEST_GUILESS_MAIN(TestDateTimeHelper)
#include "tst_date_time_helper.moc"
