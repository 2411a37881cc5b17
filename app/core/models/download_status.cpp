/*
 * Text forms of file and download states for logs, and an exact comparison of two download states.
 */
#include "download_status.h"

QString toString(FileStatus status)
{
    switch (status) {
    case FileStatus::downloaded:
        return QStringLiteral("FileStatus.downloaded");
    case FileStatus::downloading:
        return QStringLiteral("FileStatus.downloading");
    case FileStatus::notDownload:
        return QStringLiteral("FileStatus.notDownload");
    }
    // Reached only for a value outside the enum; gives empty text.
    return {};
}

bool DownloadStatus::equals(const DownloadStatus &other) const
{
    // All six fields must match; the progress is compared exactly as a double.
    return tag == other.tag && status == other.status && message == other.message
        && downloadingProgress == other.downloadingProgress && receivedBytes == other.receivedBytes
        && totalDownloadBytes == other.totalDownloadBytes;
}

QString DownloadStatus::toString() const
{
    // A missing status or message prints as null.
    return QStringLiteral("DownloadStatus{tag: %1, status: %2, message: %3 downloadingProgress: %4, receivedBytes: %5, totalDownloadBytes: %6}")
        .arg(tag, status ? ::toString(*status) : QStringLiteral("null"), message.value_or(QStringLiteral("null")),
             QString::number(downloadingProgress), QString::number(receivedBytes), QString::number(totalDownloadBytes));
}
