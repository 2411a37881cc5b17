#pragma once

#include "core/models/session.h"

#include <QDateTime>

#include <chrono>
#include <optional>

// Decides, for a hall that follows the programme, which session to show by itself and when it may
// do so. The session shown is the one running now, or else the next one from ten minutes before its
// start; a session without an end runs until the next one starts. The operator's choice wins: the
// hall chooses only once nobody has touched the session room for five minutes. Owned by the
// session room's hall part; the clock is handed in, so it holds no timer of its own. A running
// session is never left for the next one: its last talk may still be on the screen.
class ProgrammeFollower {
public:
    static constexpr std::chrono::minutes quietPeriod{5};
    static constexpr std::chrono::minutes leadTime{10};

    // The index in `sessions` (any order) of the session to show at `now`, or nothing when none
    // runs and none starts within the lead time.
    static std::optional<qsizetype> sessionToShow(const QList<Session> &sessions, const QDateTime &now);

    ProgrammeFollower() = default;
    // Counts the operator as active at `since`: a hall set up while someone is at it waits first.
    explicit ProgrammeFollower(const QDateTime &since)
        : _lastAction(since)
    {
    }

    void operatorActed(const QDateTime &now) { _lastAction = now; }
    // True when nobody has acted for the quiet period (or ever).
    bool operatorIsAway(const QDateTime &now) const;

private:
    std::optional<QDateTime> _lastAction;
};
