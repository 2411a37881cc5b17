/*
 * Checks how sessions are grouped by date and by venue, sorted, filtered and reduced to unique
 * dates and venues, folded into one session, and how a period is shown as text, along with the
 * generic MergeHelper underneath. A builder gives every session the chosen number of active
 * topics, each with one active file, plus one inactive topic. That makes counts of active topics
 * differ from counts of all topics. Small helpers turn results into string lists, writing "-" for
 * a missing value, so each check compares plain lists.
 */
#include "core/utilities/merge_helper.h"
#include "core/utilities/session_grouping.h"

#include <QTest>

using namespace SessionGrouping;

namespace {

// A session on `date` in venue `venueId`/`venueName` with `activeTopics` active topics (one file each).
Session session(const char *date, const char *venueId, const char *venueName, int activeTopics = 1)
{
    Session s;
    if (date)
        s.date = SessionDate(QString::fromUtf8(date));
    s.venue = {venueId ? std::optional<QString>(QString::fromUtf8(venueId)) : std::nullopt,
               venueName ? std::optional<QString>(QString::fromUtf8(venueName)) : std::nullopt};
    for (int i = 0; i < activeTopics; ++i) {
        auto topic = std::make_shared<PopulateTopic>();
        topic->active = true;
        SessionFile file;
        file.active = true;
        topic->files << file;
        s.populateTopics << topic;
    }
    // Always appended, so populateTopics holds activeTopics + 1 entries; totals that skip inactive
    // topics show the difference.
    auto inactive = std::make_shared<PopulateTopic>();
    inactive->active = false;
    s.populateTopics << inactive;
    return s;
}

// A missing date becomes "-", which keeps it apart from an empty date text.
QStringList dateTexts(const QList<Session> &sessions)
{
    QStringList texts;
    for (const auto &s : sessions)
        texts << s.date.date.value_or(QStringLiteral("-"));
    return texts;
}

QStringList dateTexts(const QList<SessionDate> &dates)
{
    QStringList texts;
    for (const auto &d : dates)
        texts << d.date.value_or(QStringLiteral("-"));
    return texts;
}

// A venue without a name becomes "-"; the builder gives that for a null venueName.
QStringList venueNames(const QList<SessionVenue> &venues)
{
    QStringList names;
    for (const auto &v : venues)
        names << v.venue.value_or(QStringLiteral("-"));
    return names;
}

} // namespace

class TestSessionGrouping : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Two sessions share 2024-05-01 and one has an empty date, so two groups are expected.
    void groupsByDateWithTotals()
    {
        QList<Session> sessions{session("2024-05-01", "v1", "Hall A", 2), session("2024-05-01", "v2", "Hall B", 3), session("", "v1", "Hall A", 1)};
        const auto groups = mergeSessionByDate(sessions);
        QCOMPARE(groups.size(), 2);
        // 2 + 3 active topics; the inactive topic of each session is not counted, though the
        // merged list holds 3 + 4 = 7.
        QCOMPARE(groups[0].totalTopics(), 5);
        // Every active topic here has an active file, so all five count as uploaded.
        QCOMPARE(groups[0].totalUploadedTopics(), 5);
        QCOMPARE(groups[0].venue.venue, std::optional<QString>(QStringLiteral("Hall A"))); // the first one's
        QCOMPARE(groups[1].date.date, std::optional<QString>(QString()));                  // the "Unknown Date" group
        QVERIFY(!groups[0].id && !groups[0].code);
        // Merging shares the topics and changes neither input.
        QCOMPARE(groups[0].populateTopics.first(), sessions[0].populateTopics.first());
        // Still 2 active + 1 inactive: merging left the input's list as it was.
        QCOMPARE(sessions[0].populateTopics.size(), 3);
        // A key held by one session yields that session itself.
        QCOMPARE(groups[1].populateTopics, sessions[2].populateTopics);
    }

    // The two orders are opposite: sessions ascending with the unparsable date last, unique dates
    // descending with it first.
    void datesSortedNewestFirstSessionsOldestFirst()
    {
        QList<Session> sessions{session("2024-05-02", "v", "A"), session("2024-05-01", "v", "A"), session("bad", "v", "A"), session("2024-05-03", "v", "A")};
        _sortSessionsInPlace(sessions);
        QCOMPARE(dateTexts(sessions), (QStringList{QStringLiteral("2024-05-01"), QStringLiteral("2024-05-02"), QStringLiteral("2024-05-03"), QStringLiteral("bad")}));
        QCOMPARE(dateTexts(_reduceUniqueDates(sessions)),
                 (QStringList{QStringLiteral("bad"), QStringLiteral("2024-05-03"), QStringLiteral("2024-05-02"), QStringLiteral("2024-05-01")}));
    }

    // The same midnight written two ways tells apart the functions that compare text from those
    // that compare instants.
    void sameInstantDifferentTexts()
    {
        const QList<Session> sessions{session("2024-05-01", "v1", "A"), session("2024-05-01T00:00:00", "v2", "B")};
        QCOMPARE(mergeSessionByDate(sessions).size(), 2);  // grouping is by text
        QCOMPARE(_reduceUniqueDates(sessions).size(), 1);  // dates are equal by instant
        // The filter matches by instant, so the other spelling of the date selects both sessions.
        QCOMPARE(_getFilteredSessions(sessions, SessionDate(QStringLiteral("2024-05-01T00:00:00")), std::nullopt).size(), 2);
        // Venues of a date go by the exact text.
        QCOMPARE(venueNames(_getUniqueVenuesByDate(sessions, SessionDate(QStringLiteral("2024-05-01")))), QStringList{QStringLiteral("A")});
        // With no date given there are no venues.
        QVERIFY(_getUniqueVenuesByDate(sessions, std::nullopt).isEmpty());
    }

    // Venue "b" appears twice under two names, and venue "n" has no name.
    void venuesOncePerIdentifierSortedByName()
    {
        const QList<Session> sessions{session("2024-05-01", "b", "Hall B"), session("2024-05-01", "n", nullptr),
                                      session("2024-05-01", "a", "Hall A"), session("2024-05-01", "b", "Hall B renamed")};
        // One entry per venue id, keeping the first name seen for "b"; the nameless venue sorts
        // first.
        QCOMPARE(venueNames(_reduceUniqueVenues(sessions)), (QStringList{QStringLiteral("-"), QStringLiteral("Hall A"), QStringLiteral("Hall B")}));
        // A venue with only an id and no name still filters by that id and matches both "b"
        // sessions.
        QCOMPARE(_getFilteredSessions(sessions, std::nullopt, SessionVenue{QStringLiteral("b"), std::nullopt}).size(), 2);
        const auto byVenue = mergeSessionByVenue(sessions);
        QStringList keys;
        for (const auto &s : byVenue)
            keys << s.venue.venue.value_or(QStringLiteral("Unknown Venue"));
        // Merging by venue keys on the name, so the renamed "b" is a group of its own and the
        // nameless venue comes last.
        QCOMPARE(keys, (QStringList{QStringLiteral("Hall A"), QStringLiteral("Hall B"), QStringLiteral("Hall B renamed"), QStringLiteral("Unknown Venue")}));
    }

    void allToOne()
    {
        // An empty list yields no session rather than an empty one.
        QVERIFY(!allToOneSessionByDate({}));
        QVERIFY(!allToOneSessionByVenue({}));
        const QList<Session> sessions{session("2024-05-01", "v1", "A", 2), session("2024-05-02", "v2", "B", 1)};
        // 2 + 1 active topics.
        QCOMPARE(allToOneSessionByDate(sessions)->totalTopics(), 3);
        // Counts all topics, inactive ones included: 3 + 2.
        QCOMPARE(allToOneSessionByVenue(sessions)->populateTopics.size(), 5);
    }

    void periodTexts_data()
    {
        QTest::addColumn<std::optional<QString>>("start");
        QTest::addColumn<std::optional<QString>>("end");
        QTest::addColumn<QString>("text");
        QTest::newRow("both") << std::optional<QString>(QStringLiteral("09:00")) << std::optional<QString>(QStringLiteral("10:30")) << QStringLiteral("09:00 - 10:30");
        QTest::newRow("no end") << std::optional<QString>(QStringLiteral("09:00")) << std::optional<QString>() << QStringLiteral("Unknown period");
        // An empty start text counts as missing, like an absent end.
        QTest::newRow("empty start") << std::optional<QString>(QString()) << std::optional<QString>(QStringLiteral("10:30")) << QStringLiteral("Unknown period");
    }

    void periodTexts()
    {
        QFETCH(std::optional<QString>, start);
        QFETCH(std::optional<QString>, end);
        QFETCH(QString, text);
        const SessionPeriod period{start, end};
        QCOMPARE(period.getFormatted(), text);
        // Equal periods must also hash equal, so they can serve as keys.
        QVERIFY(period == (SessionPeriod{start, end}));
        QCOMPARE(period.hash(), (SessionPeriod{start, end}).hash());
    }

    // Keys are first letters; the fold joins values of one key with '+'.
    void mergeHelperKeepsFirstAppearanceOrder()
    {
        MergeHelper<QString, QString> helper([](const QString &v) { return v.left(1); },
                                             [](QString held, const QString &next) { return held + QLatin1Char('+') + next; });
        // Groups come out in the order their keys first appear, so "b" comes before "a".
        QCOMPARE(helper.mergeSame({QStringLiteral("b1"), QStringLiteral("a1"), QStringLiteral("b2")}),
                 (QStringList{QStringLiteral("b1+b2"), QStringLiteral("a1")}));
        // A group merger gives what the fold gives.
        MergeHelper<QString, QString> grouped(
            [](const QString &v) { return v.left(1); }, [](QString held, const QString &next) { return held + QLatin1Char('+') + next; },
            [](const QList<const QString *> &group) {
                // The group merger gets pointers to all of a key's values at once, in input order.
                QStringList parts;
                for (const auto *v : group)
                    parts << *v;
                return parts.join(QLatin1Char('+'));
            });
        QCOMPARE(grouped.mergeSame({QStringLiteral("b1"), QStringLiteral("a1"), QStringLiteral("b2"), QStringLiteral("b3")}),
                 (QStringList{QStringLiteral("b1+b2+b3"), QStringLiteral("a1")}));
        // mergeToOne on nothing yields no value.
        MergeHelper<QString, QString> empty([](const QString &v) { return v; }, [](QString h, const QString &) { return h; });
        QVERIFY(!empty.mergeToOne({}));
    }
};

QTEST_GUILESS_MAIN(TestSessionGrouping)
#include "tst_session_grouping.moc"
