#pragma once

#include "json_fields.h"

#include <QList>

// One uploaded presentation file. Besides its JSON it carries the state of its download.
struct SessionFile {
    std::optional<bool> active; // only active files are shown and downloaded
    bool deleted = false;
    std::optional<QString> _id;
    std::optional<QString> base64encoded; // for a file just uploaded here: the local source path
    std::optional<QDateTime> created;
    std::optional<QString> fullpath; // download address
    std::optional<QString> name;     // object name in storage

    // Not part of the JSON: set while downloading.
    double process = 0; // percent, 0 to 100
    qint64 receivedBytes = 0;
    qint64 totalBytes = 0;
    std::optional<QString> savePath;

    void fromJson(const Json &json);
    Json toJson() const;

    bool isActive() const { return active.value_or(false); }
    // "created" as "dd/MM/yyyy, a hh:mm:ss"; empty without one.
    QString getFormatDate() const;
    // The progress with exactly two decimals.
    QString processDisplay() const;

    // The active files of a JSON list, in order.
    static QList<SessionFile> deserialiseFiles(const Json &list);
    static QList<SessionFile> readAll(const Json &list);
    static Json writeList(const QList<SessionFile> &files);
};
