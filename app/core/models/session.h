#pragma once

#include "delegate.h"
#include "nv_repo/repo_data.h"
#include "populate_topic.h"
#include "session_values.h"

#include <memory>

// A session of the programme with its topics. Merged sessions share their topics.
struct Session : RepoData {
    std::optional<QString> id;
    std::optional<QString> code; // names the session's download folder
    SessionPeriod period;
    SessionDate date;
    std::optional<QString> eventShortCode;
    QList<Delegate> chairmans;
    QList<Delegate> panelists;
    std::optional<QString> category;
    QList<std::shared_ptr<PopulateTopic>> populateTopics; // ordered by sequence
    std::optional<QString> remark;
    QStringList remarks;
    std::optional<QString> subspecialty;
    std::optional<QString> type;
    std::optional<QString> theme;
    std::optional<QString> synopsis; // read from "sypnosis", written as "synposis"
    SessionVenue venue;
    std::optional<QString> url;

    static Session read(const Json &json);
    void fromJson(const Json &json);
    Json toJson() const override;

    QList<std::shared_ptr<PopulateTopic>> activePopulateTopics() const;
    int totalTopics() const;
    // Active topics holding at least one active file.
    int totalUploadedTopics() const;
    // Any topic, active or not, holds a file.
    bool hasFile() const;
    // The session's download folder: <documents>/stavo/<code>. A code that cannot be a folder
    // name fails with "invalid file name".
    QString getFileSavePath() const;
    // A new session with this one's date and venue, and this one's topics followed by the other's.
    Session mergeWith(const Session &other) const &;
    // The same, reusing this session's topic list.
    Session mergeWith(const Session &other) &&;
    // What merging the sessions one after the other gives, in one step.
    static Session mergeAll(const QList<const Session *> &sessions);
};
