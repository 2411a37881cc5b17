/*
 * Chooses the session a hall should show at a given time, and says whether the operator has been
 * quiet long enough for the hall to choose. Only sessions with a readable start take part, in
 * start order. The running session wins; otherwise one starting within the lead time is chosen.
 */
#include "programme_follower.h"

#include "core/models/session_times.h"

#include <algorithm>

std::optional<qsizetype> ProgrammeFollower::sessionToShow(const QList<Session> &sessions, const QDateTime &now)
{
    struct Timed {
        QDateTime start;
        std::optional<QDateTime> end;
        qsizetype index;
    };
    QList<Timed> timed;
    for (qsizetype i = 0; i < sessions.size(); ++i)
        if (const auto start = SessionTimes::start(sessions[i]))
            timed.append({*start, SessionTimes::end(sessions[i]), i});
    // The stable sort keeps input order for equal starts, so the later of them in the input wins
    // among those running.
    std::stable_sort(timed.begin(), timed.end(), [](const Timed &a, const Timed &b) { return a.start < b.start; });

    // The latest-starting session that has begun and not ended is the one running.
    std::optional<qsizetype> running;
    for (qsizetype i = 0; i < timed.size() && timed[i].start <= now; ++i) {
        // A session with no end lasts until the next one starts, or without limit when it is last.
        // Example: A at 9:00 with no end and B 10:00–11:00. At 10:30, A lasts until 10:00, so B
        // runs.
        const auto until = timed[i].end ? *timed[i].end : (i + 1 < timed.size() ? timed[i + 1].start : QDateTime());
        if (!until.isValid() || now < until)
            running = timed[i].index;
    }
    if (running)
        return running;
    const auto next = std::find_if(timed.cbegin(), timed.cend(), [&](const Timed &t) { return t.start > now; });
    // Otherwise the first session still to start is chosen only within the lead time. Example: at
    // 11:30 above, no session qualifies and nothing is chosen.
    if (next != timed.cend() && now.secsTo(next->start) <= std::chrono::seconds(leadTime).count())
        return next->index;
    return std::nullopt;
}

bool ProgrammeFollower::operatorIsAway(const QDateTime &now) const
{
    // With no action recorded, the operator counts as away.
    return !_lastAction || _lastAction->secsTo(now) >= std::chrono::seconds(quietPeriod).count();
}
