#pragma once

#include <QString>

#include <optional>

// The state of one file on disk.
enum class FileStatus { downloaded, downloading, notDownload };
QString toString(FileStatus status);

// The status of one download, as the download-status views show it.
struct DownloadStatus {
    QString tag; // the file's download tag
    std::optional<FileStatus> status;
    std::optional<QString> message; // "Download Failed: " and the tag, or none
    double downloadingProgress = 0; // percent
    qint64 receivedBytes = 0;
    qint64 totalDownloadBytes = 0; // 0 when unknown

    void reset(const DownloadStatus &other) { *this = other; }
    bool equals(const DownloadStatus &other) const;
    QString toString() const;
};
