#pragma once

#include "delegate.h"
#include "nv_repo/repo_data.h"
#include "session_file.h"

// A topic as the topic resource delivers it to the speaker page and the upload dialog.
struct Topic : RepoData {
    std::optional<QString> type;
    std::optional<QString> id;
    std::optional<qint64> sequence;
    qint64 duration = 0;         // required in the JSON
    qint64 questionDuration = 0; // required in the JSON
    std::optional<QString> name;
    std::optional<QString> subspecialties;
    std::optional<QString> sessionCode;
    std::optional<QString> theme;
    std::optional<QString> venueId;
    std::optional<QString> venue;
    std::optional<QString> startTime;
    std::optional<QString> endTime;
    std::optional<QString> date;
    std::optional<QDateTime> uploadedTime;
    std::optional<QString> note;
    std::optional<bool> allowRecord; // consent to recording
    std::optional<bool> consent;     // consent to the upload terms
    QList<Delegate> speakers;        // written only: the speaker again
    Delegate speaker;                // required object in the JSON
    QList<SessionFile> files;        // every file, active or not

    bool isUploading = false; // not part of the JSON: a file of this topic is being uploaded

    static Topic read(const Json &json);
    void fromJson(const Json &json);
    Json toJson() const override;

    // The upload time as "yyyy-MM-dd hh:mm" (12-hour clock); empty without one.
    QString getFormatUploadDate() const;
    QString getFormatTime() const;
    // The date as "dd MMM"; empty without one (or when it does not parse).
    QString getFormatDate() const;
    QString getFirstSpeaker() const;
    QString getFirstSpeakerId() const;
    bool _isSchedule() const;

    // The object name of an upload of the file at `filePath` made at `now`:
    // "<session code>/<sequence, two digits at least>.<yyyyMMdd-hhmmss, 12-hour clock>.<file name>",
    // with "SESSION_CODE" and "00" for what is missing. Peers read names of this shape. The file
    // name loses control characters and those Windows forbids in file names (each becomes "_"),
    // so that every hall can store its copy under that name.
    QString constructS3FileName(const QString &filePath, const QDateTime &now = QDateTime::currentDateTime()) const;
};
