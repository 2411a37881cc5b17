#pragma once

#include "core/models/download_status_event_bus.h"
#include "core/models/session_file.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif

#include <QList>

#include <memory>

class DownloadFileHelper;
class EventBus;

// One file of a session being made available offline: looks at the disk, fetches the file when
// its copy is missing (or joins the transfer already fetching it), and reports its status on the
// event bus through the helper's status table: at the start, at every tenth percent, and at the
// end. It lives while its work runs, held by its own coroutines; the answers to later questions
// come from the table.
class Download : public std::enable_shared_from_this<Download> {
public:
    Download(std::shared_ptr<EventBus> bus, SessionFile file, QString tag, std::shared_ptr<DownloadFileHelper> helper);

    // Looks at the disk, then responds. A file whose name cannot be a path ends here as not
    // downloaded.
    QCoro::Task<> init();
    // A missing copy is fetched (started, not awaited); a finished one is reported as such.
    QCoro::Task<> respond();
    // Like init(), but waits for the transfer: true once the copy is on disk.
    QCoro::Task<bool> untilOnDisk();
    // From now on the helper's table answers questions about this tag on the bus.
    void registerOnBus();
    QCoro::Task<> downloadTopicFiles(SessionFile file);
    // Fetches (or joins the transfer of) the file and reports the outcome; true when it is on disk.
    QCoro::Task<bool> fetchAndReport(SessionFile file);
    // Records the current status in the helper's table, which sends it as a reply.
    void fireStatus();
    FileStatus checkFileStatus(SessionFile &file);
    DownloadStatusEventBusRep createDownloadStatusEventBusRep() const;
    // Progress of the transfer: updates the counts, and sends a reply at each checkpoint reached.
    void onProgress(qint64 received, qint64 total);

    const QString &tag() const { return _tag; }
    const SessionFile &file() const { return _file; }
    std::optional<FileStatus> status() const { return _status; }
    const std::optional<QString> &message() const { return _message; }
    double progress() const { return _progress; }
    qint64 receivedBytes() const { return _receivedBytes; }
    qint64 totalBytes() const { return _totalBytes; }
    // The percentages still to report; the next one is the last element.
    const QList<int> &checkpoints() const { return _checkpoints; }

private:
    // Reads the copy's status; a name that cannot be a path is reported as failed (false).
    bool _readStatus();
    // Reports a finished copy (true); otherwise clears the message for the transfer to come.
    bool _reportedOnDisk();

    std::shared_ptr<EventBus> _bus;
    SessionFile _file;
    QString _tag;
    std::shared_ptr<DownloadFileHelper> _helper;
    std::optional<FileStatus> _status;
    std::optional<QString> _message;
    double _progress = 0;
    qint64 _receivedBytes = 0;
    qint64 _totalBytes = 0;
    QList<int> _checkpoints{100, 90, 80, 70, 60, 50, 40, 30, 20, 10};
};
