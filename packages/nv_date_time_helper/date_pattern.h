#pragma once

#include <QDateTime>
#include <QString>

// Formats a date-time with the project's date patterns, always in English:
//   yyyy year, MM month, MMM abbreviated month name, dd day, hh hour on the 12-hour clock (01-12),
//   HH hour 00-23, mm minutes, ss seconds, a AM/PM marker; any other character stands as it is.
// Qt's own patterns read "hh" as the 24-hour clock unless an AM/PM marker is present, so these
// patterns never go to QDateTime::toString.
QString formatDatePattern(const QDateTime &dateTime, const QString &pattern);
