/*
 * Keeps the local copies of an event's files: it builds checked paths under the root, runs one
 * transfer per partial-copy path, renames finished copies into place, opens them, and removes
 * leftover partial copies. downloadFile either joins an entry of _running or creates one, fetches
 * through DownloadTransfer with the worker on the transfer thread, does the rename on the _disk
 * pool, and then completes the entry's Completion so that joiners wake with the same outcome.
 * Progress reports fan out to every listener of the entry. getFileSavePath builds every path used
 * here and also writes it into the file's savePath.
 */
#include "download_file_helper.h"

#include "core/models/stavo.h"
#include "download_path_rules.h"
#include "download_worker.h"
#include "file_sink.h"
#include "file_open_policy.h"
#include "mime_helper.h"
#include "nv_app_config/app_config_service.h"
#include "nv_docstore_client/durable_file.h"
#include "plugin_api/host_plugins.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QThread>

Q_LOGGING_CATEGORY(lcDownloadFileHelper, "DownloadFileHelper")

namespace {
// Syncs of copies that finish together overlap, and the file system commits them together.
constexpr int diskThreads = 8;
} // namespace

DownloadFileHelper::DownloadFileHelper(std::shared_ptr<AppConfigService> appConfig, StavoSource stavo, MimeSource mime,
                                       std::shared_ptr<BrowserPlugin> launcher, std::chrono::milliseconds inactivity)
    : _appConfig(std::move(appConfig))
    , _stavo(std::move(stavo))
    , _mime(std::move(mime))
    , _launcher(std::move(launcher))
    , _inactivity(inactivity)
    , _transferThread(std::make_unique<QThread>())
    , _worker(new DownloadWorker(&_disk))
{
    _disk.setObjectName(QStringLiteral("downloads disk"));
    _disk.setMaxThreadCount(diskThreads);
    _transferThread->setObjectName(QStringLiteral("downloads"));
    // Moved before the thread starts, so the worker's events are handled only on the transfer
    // thread.
    _worker->moveToThread(_transferThread.get());
    _transferThread->start();
    // An empty documents path leaves _rootPath unset, and every path-building call then fails in
    // _requireRoot until update sets a root.
    const auto root = _appConfig->documentsPath();
    if (!root.isEmpty())
        _rootPath = root;
}

DownloadFileHelper::~DownloadFileHelper()
{
    // Deleted on its own thread as the thread ends, with the transfers still running there (each
    // removes its partial copy).
    _worker->deleteLater();
    _transferThread->quit();
    // wait keeps the destructor here until the thread's loop has ended; a QThread must not be
    // destroyed while it is still running.
    _transferThread->wait();
}

QString DownloadFileHelper::_requireRoot(const char *message) const
{
    // An unset root and an empty one are both refused.
    if (!_rootPath || _rootPath->isEmpty())
        throw NvException(QString::fromLatin1(message));
    return *_rootPath;
}

QString DownloadFileHelper::getFileSavePath(SessionFile &file) const
{
    const auto root = _requireRoot("invalid file helper");
    if (!file.name || file.name->isEmpty())
        throw NvException(QStringLiteral("invalid file name"));
    const auto segments = DownloadPathRules::checkedSegments(*file.name);
    // A name spelled like a partial copy would be taken for another file's download and deleted
    // by every clean-up.
    if (segments.last().startsWith(downloadingPrefix, Qt::CaseInsensitive))
        throw NvException(QStringLiteral("invalid file name"));
    const auto path = DownloadPathRules::pathUnderDownloadRoot(root, segments);
    file.savePath = path;
    return path;
}

QString DownloadFileHelper::getDownloadingSavePath(const QString &path) const
{
    const QFileInfo info(path);
    // Example: ...\stavo\a\b.pdf becomes ...\stavo\a\downloading_b.pdf; this string is the key
    // used in _running.
    return QDir::toNativeSeparators(info.dir().filePath(downloadingPrefix + info.fileName()));
}

QString DownloadFileHelper::getSessionFolderPath(const QString &sessionCode) const
{
    const auto root = _requireRoot("invalid file helper");
    return DownloadPathRules::pathUnderDownloadRoot(root, DownloadPathRules::checkedSegments(sessionCode));
}

FileStatus DownloadFileHelper::checkFileStatus(SessionFile &file) const
{
    const auto savePath = getFileSavePath(file);
    // The running transfers are checked before the disk, so a copy that is being fetched is
    // reported as downloading.
    if (_running.contains(getDownloadingSavePath(savePath)))
        return FileStatus::downloading;
    // isFile is false for a folder of that name, which therefore counts as notDownload.
    return QFileInfo(savePath).isFile() ? FileStatus::downloaded : FileStatus::notDownload;
}

bool DownloadFileHelper::isFileDownloading(SessionFile &file) const
{
    const bool downloading = _running.contains(getDownloadingSavePath(getFileSavePath(file)));
    if (downloading)
        qCDebug(lcDownloadFileHelper) << "Downloading: true";
    return downloading;
}

bool DownloadFileHelper::isFileDownloaded(SessionFile &file) const
{
    const auto savePath = getFileSavePath(file);
    if (QFileInfo(savePath).isFile()) {
        qCDebug(lcDownloadFileHelper).noquote() << QStringLiteral("Exist: true \nPath: ") + savePath;
        return true;
    }
    qCDebug(lcDownloadFileHelper).noquote() << (isFileDownloading(file) ? "Savepath Exist: false" : "Exist: false");
    return false;
}

QCoro::Task<> DownloadFileHelper::downloadFile(SessionFile file, DownloadCallbacks callbacks)
{
    auto self = shared_from_this();
    // Checked first, so a missing root fails with this message rather than with getFileSavePath's.
    _requireRoot("Invalid file helper");
    const auto savePath = getFileSavePath(file);
    const auto target = getDownloadingSavePath(savePath);
    // value gives a null pointer for an unknown key, so a request joins only an entry that exists.
    if (const auto running = _running.value(target)) {
        co_await _join(running, std::move(callbacks));
        co_return;
    }
    // A finished copy ends the call with onDownloadingFinish alone; onDownloadingStart is not
    // called on this path.
    if (isFileDownloaded(file)) {
        if (callbacks.onDownloadingFinish)
            callbacks.onDownloadingFinish();
        co_return;
    }

    auto running = std::make_shared<RunningTransfer>();
    if (callbacks.progress)
        running->listeners.push_back(callbacks.progress);
    // Inserted before the first co_await, so a request that arrives while this one waits finds the
    // entry and joins it instead of starting a second transfer to the same partial path.
    _running.insert(target, running);
    ++_downloadingCount;
    if (callbacks.onDownloadingStart)
        callbacks.onDownloadingStart();

    // Every listener hears the transfer, the one that started it and those that joined later.
    std::weak_ptr<RunningTransfer> weakRunning = running;
    DownloadProgress progress = [weakRunning](qint64 received, qint64 total) {
        if (const auto transfer = weakRunning.lock()) {
            transfer->progress = std::pair(received, total);
            // The listener list is copied, so a listener added by _join while these run cannot
            // disturb the loop.
            const auto listeners = transfer->listeners;
            for (const auto &listener : listeners)
                listener(received, total);
        }
    };
    std::exception_ptr failure;
    try {
        co_await _fetch(file, target, std::move(progress));
        co_await _onFileDownloadSuccess(target, savePath);
    } catch (...) {
        failure = std::current_exception();
    }
    // Removed before done completes, so a joiner that wakes and asks again finds no running entry
    // and looks at the disk afresh.
    _running.remove(target);
    --_downloadingCount;
    if (failure) {
        qCWarning(lcDownloadFileHelper).noquote() << exceptionText(failure);
        running->done.completeError(failure);
    } else {
        running->done.complete(true);
    }
    if (callbacks.onDownloadingFinish)
        callbacks.onDownloadingFinish();
    // Joiners receive the original exception through done; this caller receives a new NvException
    // carrying the same message.
    if (failure)
        throw NvException(exceptionMessage(failure));
}

QCoro::Task<> DownloadFileHelper::_join(std::shared_ptr<RunningTransfer> running, DownloadCallbacks callbacks)
{
    if (callbacks.progress) {
        running->listeners.push_back(callbacks.progress);
        // The joiner starts where the transfer is, not from nothing.
        if (running->progress)
            callbacks.progress(running->progress->first, running->progress->second);
    }
    if (callbacks.onDownloadingStart)
        callbacks.onDownloadingStart();
    std::exception_ptr failure;
    try {
        co_await running->done;
    } catch (...) {
        failure = std::current_exception();
    }
    if (callbacks.onDownloadingFinish)
        callbacks.onDownloadingFinish();
    if (failure)
        throw NvException(exceptionMessage(failure));
}

QCoro::Task<> DownloadFileHelper::_fetch(SessionFile file, QString target, DownloadProgress progress)
{
    const auto url = file.fullpath.value_or(QString());
    // A missing address and an empty one are both refused before anything is logged or fetched.
    if (url.isEmpty())
        throw NvException(QStringLiteral("invalid download url"));
    qCDebug(lcDownloadFileHelper).noquote() << QStringLiteral("downloading file: ") + DownloadTransfer::loggable(QUrl(url));
    const auto stavo = _stavo ? _stavo() : nullptr;
    // The fixed address is tried first and any failure there is only logged; a failure of the
    // file's own address then reaches downloadFile.
    if (stavo && stavo->storage && stavo->storage->isMinioStorage()) {
        const auto fixed = fixDownloadUrl(url, file);
        qCWarning(lcDownloadFileHelper).noquote() << QStringLiteral("fix url to: ") + DownloadTransfer::loggable(QUrl(fixed));
        bool fetched = false;
        try {
            co_await download(fixed, target, progress);
            fetched = true;
        } catch (...) {
            qCWarning(lcDownloadFileHelper).noquote() << exceptionText(std::current_exception());
        }
        if (fetched)
            co_return;
        qCWarning(lcDownloadFileHelper).noquote() << QStringLiteral("try url to: ") + DownloadTransfer::loggable(QUrl(url));
    }
    co_await download(url, target, progress);
}

QCoro::Task<NetResponse> DownloadFileHelper::download(QString url, QString target, DownloadProgress onReceiveDownloadingProgress)
{
    // Keeps the helper, and with it the worker and its thread, alive for the whole transfer.
    auto self = shared_from_this();
    const auto worker = _worker;
    co_return co_await DownloadTransfer::fetch(worker, std::move(url), std::move(target), _inactivity, std::move(onReceiveDownloadingProgress));
}

QString DownloadFileHelper::fixDownloadUrl(const QString &url, const SessionFile &file) const
{
    const auto stavo = _stavo ? _stavo() : nullptr;
    // Without storage settings, or without a host, the file's own address is used unchanged.
    if (!stavo || !stavo->storage)
        return url;
    const auto *minio = std::get_if<StavoStorageConfigMinio>(&stavo->storage->config);
    if (!minio || minio->_host().isEmpty())
        return url;
    // Each segment is encoded on its own: a "#", "?" or "%" in a name is part of the name.
    QStringList segments;
    const auto folder = minio->folder.value_or(QString());
    // Example: folder "/pres/day1/" and name "a b/c#1.pdf" give <host>/pres/day1/a%20b/c%231.pdf;
    // empty folder parts are dropped, but name parts are all kept.
    for (const auto &part : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        segments << QString::fromLatin1(QUrl::toPercentEncoding(part));
    for (const auto &part : file.name.value_or(QString()).split(QLatin1Char('/')))
        segments << QString::fromLatin1(QUrl::toPercentEncoding(part));
    return minio->_host() + QLatin1Char('/') + segments.join(QLatin1Char('/'));
}

QCoro::Task<> DownloadFileHelper::_onFileDownloadSuccess(QString partial, QString finished)
{
    qCDebug(lcDownloadFileHelper).noquote() << QStringLiteral("Download Successfully: ") + finished;
    // The copy's data is on the disk already (FileSink::finish); the rename is made durable too.
    std::function<std::optional<QString>()> step = [partial, finished]() -> std::optional<QString> {
        try {
            durable::replaceFile(partial, finished);
        } catch (const NvException &e) {
            // After a failed replace the partial copy is deleted, so the next request starts from
            // nothing, and the message is returned.
            QFile::remove(partial);
            return e.message();
        }
        try {
            durable::syncDirectory(QFileInfo(finished).absolutePath());
        } catch (const NvException &e) {
            // The copy is whole: at worst a power cut takes the rename back and it is fetched again.
            qCWarning(lcDownloadFileHelper).noquote() << e.message();
        }
        return std::nullopt;
    };
    const auto disk = &_disk;
    co_await onDiskThread(disk, std::move(step));
}

QCoro::Task<> DownloadFileHelper::reviewFile(SessionFile file, DownloadProgress onReceiveEvent)
{
    auto self = shared_from_this();
    const auto stavo = _stavo ? _stavo() : nullptr;
    // An event without storage settings passes an empty list of accepted types to the policy.
    const auto accepted = stavo && stavo->storage ? stavo->storage->allowFileTypes : QStringList();
    auto types = _mime ? _mime() : nullptr;
    // A default MimeResolver is used when the source gives none.
    if (!types)
        types = std::make_shared<const MimeResolver>();
    // Refused by name before anything is fetched, and by content before it is opened.
    FileOpenPolicy::check(getFileSavePath(file), accepted, *types);
    DownloadCallbacks callbacks{std::move(onReceiveEvent), {}, {}};
    co_await downloadFile(file, std::move(callbacks));
    const auto savePath = getFileSavePath(file);
    FileOpenPolicy::check(savePath, accepted, *types);
    co_await openFile(savePath);
}

QCoro::Task<> DownloadFileHelper::openFile(QString path)
{
    if (path.isEmpty())
        throw NvException(QStringLiteral("Invalid save path"));
    // A missing launcher and a refused open both end in PlatformException, whose text tells the
    // operator to open the file from its folder.
    if (!_launcher || !_launcher->openFile(path)) {
        qCWarning(lcDownloadFileHelper).noquote() << QStringLiteral("no application opened ") + path;
        throw PlatformException();
    }
    co_return;
}

QCoro::Task<> DownloadFileHelper::removeAllDownloadingFiles()
{
    auto self = shared_from_this();
    // Without a root there is nothing to clean, and unlike the path builders this returns instead
    // of throwing.
    if (!_rootPath || _rootPath->isEmpty())
        co_return;
    const QDir downloads(QDir(*_rootPath).filePath(QStringLiteral("stavo")));
    const QFileInfo folder(downloads.path());
    // A fresh install has no folder yet; a link in its place is not followed.
    if (!folder.isDir() || folder.isSymLink())
        co_return;
    // Hidden and system entries are listed too, while . and .. are left out.
    co_await recursiveDeletion(downloads.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
}

QCoro::Task<> DownloadFileHelper::recursiveDeletion(QFileInfoList entries)
{
    // Entries are taken from the back, and a folder is emptied before its next sibling; links to
    // files or folders are skipped, so nothing outside the tree is touched.
    while (!entries.isEmpty()) {
        const auto entry = entries.takeLast();
        if (entry.isSymLink())
            continue;
        if (entry.isDir())
            co_await recursiveDeletion(QDir(entry.filePath()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
        else if (entry.isFile())
            deleteDownloadingFile(entry.filePath());
    }
}

void DownloadFileHelper::deleteDownloadingFile(const QString &path)
{
    const QFileInfo info(path);
    // Only names carrying the exact lower-case prefix are deleted; a finished copy never starts
    // with the prefix, because getFileSavePath refuses such names in any case.
    if (!info.fileName().startsWith(downloadingPrefix) || info.isSymLink())
        return;
    // A running transfer writes this copy: it is not left over.
    if (_running.contains(QDir::toNativeSeparators(info.filePath())) || _running.contains(QDir::toNativeSeparators(info.absoluteFilePath())))
        return;
    // A failed removal is only logged, and the clean-up goes on with the other entries.
    if (!QFile::remove(path))
        qCWarning(lcDownloadFileHelper).noquote() << QStringLiteral("cannot delete ") + path;
}

void DownloadFileHelper::update()
{
    const auto stavo = _stavo ? _stavo() : nullptr;
    // The root and the file URL stay as they are until the event configuration has an identifier.
    if (!stavo || !stavo->id)
        return;
    const auto root = _appConfig->documentsPath();
    _rootPath = root.isEmpty() ? std::nullopt : std::optional(root);
    setFileUrl();
}
