#pragma once

#include "core/models/session.h"
#include "core/models/session_file.h"

#include <QDateTime>

// One file a hall must hold; `today` when its session is on the hall's day.
struct PlannedFile {
    SessionFile file;
    bool today = false;
};

// The files a hall keeps on disk: every active file of every active topic of the venue's sessions
// from today on, in the order to fetch them: sessions still to come or running by their start,
// then today's sessions that have ended. A session whose time cannot be read comes after the timed
// ones of its day; only sessions whose date cannot be read are left out.
namespace HallDayPlan {

QList<PlannedFile> plan(const QList<Session> &sessions, const QString &venueId, const QDateTime &now);

} // namespace HallDayPlan
