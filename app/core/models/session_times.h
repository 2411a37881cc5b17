#pragma once

#include "session.h"

#include <QDateTime>

#include <optional>

// A session's start and end as instants of this computer's clock, which in a hall is the venue's
// own time: its date ("yyyy-MM-dd") with the time ("H:mm" or "H:mm:ss"). Nothing when either
// part is absent or does not parse.
namespace SessionTimes {

// The session's day alone, which a session without a readable time still has.
std::optional<QDate> day(const Session &session);

std::optional<QDateTime> start(const Session &session);
std::optional<QDateTime> end(const Session &session);

} // namespace SessionTimes
