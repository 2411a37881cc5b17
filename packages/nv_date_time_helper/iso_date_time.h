#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// ISO 8601 date-time texts as the event's API writes them: "2024-05-01", "2024-05-01T09:30:00",
// "2024-05-01 09:30:00.250", "2024-05-01T07:30:00Z", "2024-05-01T09:30:00+02:00". A text with a
// zone gives a UTC date-time, one without a local one.
namespace IsoDateTime {

// Empty when the text does not parse.
std::optional<QDateTime> tryParse(const QString &text);
// The usual text form: "2024-05-01 09:30:00.250" for a local date-time, with "Z" for a UTC one.
QString toText(const QDateTime &dateTime);

} // namespace IsoDateTime
