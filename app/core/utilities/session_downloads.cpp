/*
 * Starts downloads for a session's or a topic's active files, opens one file for playback, and
 * counts files already downloaded, all through the shared download helper. One Download is created
 * per file, tagged by its path or id, and started without being awaited, so the download methods
 * return once every download has started. The static start functions take a shared owner, which
 * keeps this object alive while their loops run.
 */
#include "session_downloads.h"

#include "download.h"
#include "download_file_helper.h"
#include "nv_async/unawaited.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSessionDownloads, "SessionPageViewMdl")

SessionDownloads::SessionDownloads(std::shared_ptr<DownloadFileHelper> helper, std::shared_ptr<EventBus> bus)
    : _helper(std::move(helper))
    , _bus(std::move(bus))
{
}

// Example: a file without fullpath but with _id "a1" is tagged "a1"; with neither, the tag is
// empty.
QString SessionDownloads::downloadTag(const SessionFile &file)
{
    return file.fullpath.value_or(file._id.value_or(QString()));
}

QCoro::Task<> SessionDownloads::downloadSessionFiles(Session session)
{
    // Topics are handled one after another; each call only starts downloads, so no transfer is
    // awaited here.
    for (const auto &topic : session.activePopulateTopics())
        co_await _downloadTopicFiles(*topic);
}

QCoro::Task<> SessionDownloads::_downloadTopicFiles(PopulateTopic topic)
{
    for (const auto &file : topic.activeFiles()) {
        auto download = std::make_shared<Download>(_bus, file, downloadTag(file), _helper);
        // The download holds itself while it runs.
        unawaited(download->init(), lcSessionDownloads);
    }
    co_return;
}

QCoro::Task<std::optional<QString>> SessionDownloads::playback(SessionFile file)
{
    std::optional<QString> shown;
    try {
        DownloadProgress noProgress;
        co_await _helper->reviewFile(std::move(file), std::move(noProgress));
    } catch (const PlatformException &e) {
        qCWarning(lcSessionDownloads).noquote() << QStringLiteral("ERROR: message_") + e.message() + QStringLiteral(" ---- detail_") + e.toString();
    } catch (...) {
        shown = exceptionText(std::current_exception());
        qCWarning(lcSessionDownloads).noquote() << *shown;
    }
    co_return shown;
}

QCoro::Task<> SessionDownloads::startSessionFiles(std::shared_ptr<SessionDownloads> downloads, Session session)
{
    co_await downloads->downloadSessionFiles(std::move(session));
}

QCoro::Task<> SessionDownloads::startTopicFiles(std::shared_ptr<SessionDownloads> downloads, PopulateTopic topic)
{
    co_await downloads->_downloadTopicFiles(std::move(topic));
}

int SessionDownloads::readyCount(const QList<SessionFile> &files) const
{
    int ready = 0;
    for (auto file : files) {
        // Any exception from the status check, not only one from a bad path, leaves the file
        // uncounted instead of failing the whole count.
        try {
            ready += _helper->checkFileStatus(file) == FileStatus::downloaded ? 1 : 0;
        } catch (...) {
            // A file whose name cannot be a path is never ready.
        }
    }
    return ready;
}
