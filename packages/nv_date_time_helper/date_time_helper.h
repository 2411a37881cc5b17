#pragma once

#include <QDateTime>
#include <QString>

// Date and time texts shown in every language alike, made from the date-time's own (local) fields.
namespace DateTimeHelper {
QString toMMDD(const QDateTime &dateTime);      // "07-04"
QString toHHMM(const QDateTime &dateTime);      // "09:05", 24-hour clock
QString toMMDDHHmm(const QDateTime &dateTime);  // "07-04 09:05"
QString toHHMMSS(const QDateTime &dateTime);    // "09:05:03"
QString toYYYYMMDD(const QDateTime &dateTime);  // "2026-07-04"
} // namespace DateTimeHelper
