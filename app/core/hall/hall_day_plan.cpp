/*
 * Picks one venue's sessions from a given day on and turns them into the ordered list of files to
 * keep on disk. Sessions with no readable day, or a day before the date of `now`, are dropped. The
 * rest are sorted so that not-ended sessions come before ended ones, then by day, then timed
 * before untimed, then by start. The order is then flattened into each session's active topics'
 * active files.
 */
#include "hall_day_plan.h"

#include "core/models/session_times.h"

#include <algorithm>

namespace HallDayPlan {

QList<PlannedFile> plan(const QList<Session> &sessions, const QString &venueId, const QDateTime &now)
{
    struct Chosen {
        const Session *session;
        QDate day;
        // Sorting sets `nullopt` after any time, so a session with no readable time goes last
        // among its day's sessions.
        std::optional<QTime> start; // none when the time cannot be read: after the day's timed ones
        bool ended;
    };
    QList<Chosen> chosen;
    for (const auto &session : sessions) {
        if (session.venue.venueId != venueId)
            continue;
        const auto day = SessionTimes::day(session);
        if (!day || *day < now.date())
            continue;
        const auto start = SessionTimes::start(session);
        const auto end = SessionTimes::end(session);
        // Holds a pointer into `sessions`, which the caller's list keeps alive until the files are
        // copied out below. `ended` is false when the end cannot be read.
        chosen.append({&session, *day, start ? std::optional(start->time()) : std::nullopt, end && *end <= now});
    }
    std::stable_sort(chosen.begin(), chosen.end(), [](const Chosen &a, const Chosen &b) {
        if (a.ended != b.ended)
            return !a.ended;
        if (a.day != b.day)
            return a.day < b.day;
        if (a.start.has_value() != b.start.has_value())
            return a.start.has_value();
        // Two untimed sessions compare equal here, and the stable sort keeps their input order.
        // Example: 14:00 and 09:00 on one day come out as 09:00, then 14:00.
        return a.start && *a.start < *b.start;
    });
    QList<PlannedFile> files;
    for (const auto &entry : chosen)
        for (const auto &topic : entry.session->activePopulateTopics())
            for (const auto &file : topic->activeFiles())
                files.append({file, entry.day == now.date()});
    return files;
}

} // namespace HallDayPlan
