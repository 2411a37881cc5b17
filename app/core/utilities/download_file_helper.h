#pragma once

#include "core/models/download_status.h"
#include "core/models/session_file.h"
#include "download_status_table.h"
#include "download_transfer.h"
#include "nv_async/completion.h"

#include <QFileInfoList>
#include <QHash>
#include <QObject>
#include <QThreadPool>

#include <chrono>
#include <memory>

class AppConfigService;
class BrowserPlugin;
class DownloadWorker;
class MimeResolver;
class QThread;
struct Stavo;

// The platform could not hand a file to an application: "Platform Exception: Please open file from folder".
class PlatformException : public NvException {
public:
    PlatformException() : NvException(QStringLiteral("Please open file from folder")) {}
    QString kind() const override { return QStringLiteral("Platform Exception"); }
};

// What a caller of DownloadFileHelper::downloadFile hears of the transfer; every member optional.
struct DownloadCallbacks {
    DownloadProgress progress;
    std::function<void()> onDownloadingStart;
    // Called when downloadFile ends, whatever the outcome.
    std::function<void()> onDownloadingFinish;
};

// The local copies of the event's presentation files, one instance in the registry.
//
// A file's copy lives at <root>/stavo/<directory part of its object name>/<last segment>, and
// while it is being fetched at the same place with "downloading_" before the last segment. Object
// names come from the server: every segment is checked before it becomes a path (see
// DownloadPathRules). One transfer runs per target path; a second request for a file that is being
// fetched joins the running transfer, starting from its progress. The copy is renamed into place
// only once it is complete and on the disk.
//
// The status of every download tag is kept in one table (statuses()), which answers the
// download-status views' questions on the event bus.
class DownloadFileHelper : public std::enable_shared_from_this<DownloadFileHelper> {
public:
    static constexpr std::chrono::milliseconds inactivityTimeout{60000};
    static inline const QString downloadingPrefix = QStringLiteral("downloading_");

    using StavoSource = std::function<std::shared_ptr<const Stavo>()>;
    using MimeSource = std::function<std::shared_ptr<const MimeResolver>()>;

    // `stavo` gives the registered event configuration (its storage settings and accepted file
    // types), `mime` the registered media-type resolver that judges those types as uploads do;
    // `launcher` opens finished copies with the system's default application.
    DownloadFileHelper(std::shared_ptr<AppConfigService> appConfig, StavoSource stavo, MimeSource mime,
                       std::shared_ptr<BrowserPlugin> launcher, std::chrono::milliseconds inactivity = inactivityTimeout);
    ~DownloadFileHelper();

    const std::optional<QString> &rootPath() const { return _rootPath; }
    const std::optional<QString> &fileUrl() const { return _fileUrl; }
    int downloadingCount() const { return _downloadingCount; }
    DownloadStatusTable &statuses() { return _statuses; }

    // The finished copy's path, also stored in the file's savePath. Fails with "invalid file
    // helper" without a root and "invalid file name" for a missing or unsafe name, or one whose
    // last segment begins with downloadingPrefix.
    QString getFileSavePath(SessionFile &file) const;
    // The partial copy's path for a finished copy's path.
    QString getDownloadingSavePath(const QString &path) const;
    // A session's folder, <root>/stavo/<code>; the code is checked like a file name.
    QString getSessionFolderPath(const QString &sessionCode) const;

    // downloading while a transfer of this process writes the file's partial copy, downloaded
    // when the finished copy is there, notDownload otherwise (a partial copy that no transfer
    // owns is left over from an earlier run and is fetched again).
    FileStatus checkFileStatus(SessionFile &file) const;
    bool isFileDownloading(SessionFile &file) const;
    bool isFileDownloaded(SessionFile &file) const;

    // Fetches the file unless its copy is there. With MinIO storage the address built from the
    // storage settings is tried first and the file's own address second.
    QCoro::Task<> downloadFile(SessionFile file, DownloadCallbacks callbacks);
    // One GET of `url` streamed into `target`; only http and https ("invalid download url").
    QCoro::Task<NetResponse> download(QString url, QString target, DownloadProgress onReceiveDownloadingProgress);
    // With MinIO storage: <host>/<folder>/<object name>, each name segment percent-encoded;
    // otherwise `url` unchanged.
    QString fixDownloadUrl(const QString &url, const SessionFile &file) const;

    // Downloads the file if needed, then opens it; programs, scripts and types the event does not
    // accept are refused with a text for the operator.
    QCoro::Task<> reviewFile(SessionFile file, DownloadProgress onReceiveEvent);
    // Opens a file with the system's default application, without a shell.
    QCoro::Task<> openFile(QString path);

    // Deletes every partial copy under <root>/stavo that no running transfer owns. Links are not
    // followed; a missing folder is nothing to clean.
    QCoro::Task<> removeAllDownloadingFiles();
    QCoro::Task<> recursiveDeletion(QFileInfoList entries);
    void deleteDownloadingFile(const QString &path);

    // Re-reads the root once the event configuration has an identifier.
    void update();
    void setFileUrl() { _fileUrl.reset(); }

private:
    struct RunningTransfer {
        Completion<bool> done;
        std::vector<DownloadProgress> listeners;
        // The last progress report, handed to a request that joins later.
        std::optional<std::pair<qint64, qint64>> progress;
    };

    QString _requireRoot(const char *message) const;
    QCoro::Task<> _join(std::shared_ptr<RunningTransfer> running, DownloadCallbacks callbacks);
    QCoro::Task<> _fetch(SessionFile file, QString target, DownloadProgress progress);
    // Renames the complete partial copy into place and syncs its folder, on the disk thread.
    QCoro::Task<> _onFileDownloadSuccess(QString partial, QString finished);

    std::shared_ptr<AppConfigService> _appConfig;
    StavoSource _stavo;
    MimeSource _mime;
    std::shared_ptr<BrowserPlugin> _launcher;
    std::chrono::milliseconds _inactivity;
    // Transfers run on a thread of their own, sockets and files alike: a disk that falls behind
    // would otherwise stop the event loop for seconds, and every piece received would cost it
    // time (measured by bench_downloads). Syncs and renames wait for the disk on the threads of
    // _disk, side by side.
    QThreadPool _disk;
    std::unique_ptr<QThread> _transferThread;
    DownloadWorker *_worker;
    std::optional<QString> _rootPath;
    std::optional<QString> _fileUrl;
    int _downloadingCount = 0;
    QHash<QString, std::shared_ptr<RunningTransfer>> _running; // by partial copy's path
    DownloadStatusTable _statuses;
};
