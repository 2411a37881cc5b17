#include "hall_day_plan.h"

#include "core/models/session_times.h"

#include <algorithm>

namespace HallDayPlan {

QList<PlannedFile> plan(const QList<Session> &sessions, const QString &venueId, const QDateTime &now)
{
    struct Timed {
        const Session *session;
        QDateTime start;
        bool ended;
    };
    QList<Timed> chosen;
    for (const auto &session : sessions) {
        if (session.venue.venueId != venueId)
            continue;
        const auto start = SessionTimes::start(session);
        if (!start || start->date() < now.date())
            continue;
        const auto end = SessionTimes::end(session);
        chosen.append({&session, *start, end && *end <= now});
    }
    std::stable_sort(chosen.begin(), chosen.end(), [](const Timed &a, const Timed &b) {
        return a.ended != b.ended ? !a.ended : a.start < b.start;
    });
    QList<PlannedFile> files;
    for (const auto &timed : chosen)
        for (const auto &topic : timed.session->activePopulateTopics())
            for (const auto &file : topic->activeFiles())
                files.append({file, timed.start.date() == now.date()});
    return files;
}

} // namespace HallDayPlan
