#pragma once

#include "delegate.h"
#include "session_file.h"

// A topic (presentation) as listed inside a session.
struct PopulateTopic {
    std::optional<QString> id;
    std::optional<Delegate> speaker;
    std::optional<bool> active; // inactive topics are left out of counts and lists
    std::optional<bool> newVersion;
    std::optional<QString> sessionId;
    std::optional<QString> topicId;
    std::optional<QString> date;
    std::optional<QString> eventShortCode;
    std::optional<QString> sessionCode;
    std::optional<QString> type;
    std::optional<QString> theme;
    std::optional<QString> venueId;
    std::optional<QString> venue;
    std::optional<QString> name;
    std::optional<QString> startTime;
    std::optional<QString> endTime; // read from "endTime", written as "ednTime"
    std::optional<qint64> sequence;
    std::optional<qint64> duration;
    std::optional<qint64> questionDuration;
    std::optional<QDateTime> uploadedTime;
    std::optional<QDateTime> lastSyncTime; // read from "lastSynTime", written as "lastSyncTime"
    std::optional<QString> note;         // the speaker's note to the operator
    QList<SessionFile> files;            // active files only
    std::optional<bool> allowRecord;
    std::optional<bool> consent;

    void fromJson(const Json &json);
    Json toJson() const;

    bool isActive() const { return active.value_or(false); }
    QList<SessionFile> activeFiles() const;
    bool hasActiveFiles() const;
    int fileCount() const;
    // One download tag per active file: its "fullpath", else its "_id", else the empty text.
    QStringList createDownloadId() const;
};
