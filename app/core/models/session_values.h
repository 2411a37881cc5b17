#pragma once

#include <QString>

#include <optional>

// A session's date. Equal when both texts, parsed as date-times, give the same instant (texts that
// do not parse are equal to each other). Ordered newest first, unparsable dates before all others.
struct SessionDate {
    SessionDate() = default;
    explicit SessionDate(std::optional<QString> text) : date(std::move(text)) {}

    std::optional<QString> date;

    // The date's instant in milliseconds; parsed once, on first use.
    std::optional<qint64> instant() const;
    bool operator==(const SessionDate &other) const;
    int compareTo(const SessionDate &other) const;

private:
    mutable std::optional<std::optional<qint64>> _instant;
};

// A session's venue. Equal when the identifiers are (two absent ones included). Ordered by name,
// code unit by code unit, nameless venues first.
struct SessionVenue {
    std::optional<QString> venueId;
    std::optional<QString> venue;

    bool operator==(const SessionVenue &other) const { return venueId == other.venueId; }
    int compareTo(const SessionVenue &other) const;
};

// A session's start and end times.
struct SessionPeriod {
    std::optional<QString> startTime;
    std::optional<QString> endTime;

    bool operator==(const SessionPeriod &other) const = default;
    size_t hash() const;
    // "Unknown period" when either time is absent or empty, else "start - end".
    QString getFormatted() const;
};
