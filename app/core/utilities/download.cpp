/*
 * Drives one file's offline copy: it reads the copy's status through the helper, reports a
 * finished copy at once, and otherwise hands the transfer to the helper while turning its progress
 * and outcome into status replies. init and untilOnDisk share the same two steps, _readStatus then
 * _reportedOnDisk; init starts the transfer without waiting, while untilOnDisk awaits
 * fetchAndReport. init, respond, untilOnDisk and fetchAndReport each hold a shared_ptr to this
 * object, and the callbacks given to the helper hold only weak pointers, so a finished Download is
 * not kept alive by the transfer.
 */
#include "download.h"

#include "download_file_helper.h"
#include "nv_async/unawaited.h"
#include "nv_event_bus/event_bus.h"

#include <QLoggingCategory>

#include <cmath>

Q_LOGGING_CATEGORY(lcDownload, "Download")

Download::Download(std::shared_ptr<EventBus> bus, SessionFile file, QString tag, std::shared_ptr<DownloadFileHelper> helper)
    : _bus(std::move(bus))
    , _file(std::move(file))
    , _tag(std::move(tag))
    , _helper(std::move(helper))
{
}

QCoro::Task<> Download::init()
{
    // shared_from_this requires that this object is already owned by a shared_ptr; the copy keeps
    // it alive until the coroutine ends.
    auto self = shared_from_this();
    if (_readStatus())
        co_await respond();
}

bool Download::_readStatus()
{
    try {
        _status = checkFileStatus(_file);
        return true;
    } catch (...) {
        // The name cannot be a path here: nothing is fetched, and the views show a failure.
        qCWarning(lcDownload).noquote() << QStringLiteral("tag: %1 ").arg(_tag) + exceptionText(std::current_exception());
        // Registered on the failure path too, so the failed status published next can still be
        // asked for on the bus.
        registerOnBus();
        _status = FileStatus::notDownload;
        _message = QStringLiteral("Download Failed: ") + _tag;
        fireStatus();
        return false;
    }
}

bool Download::_reportedOnDisk()
{
    registerOnBus();
    if (_status == FileStatus::downloaded) {
        _progress = 100;
        fireStatus();
        return true;
    }
    // Not downloaded, or being fetched by another request: this one joins that transfer.
    _message.reset();
    return false;
}

QCoro::Task<> Download::respond()
{
    auto self = shared_from_this();
    if (!_reportedOnDisk())
        unawaited(downloadTopicFiles(_file), lcDownload);
    co_return;
}

void Download::registerOnBus()
{
    _helper->statuses().answerQuestionsOn(_bus);
}

QCoro::Task<bool> Download::untilOnDisk()
{
    auto self = shared_from_this();
    if (!_readStatus())
        co_return false;
    if (_reportedOnDisk())
        co_return true;
    co_return co_await fetchAndReport(_file);
}

QCoro::Task<> Download::downloadTopicFiles(SessionFile file)
{
    co_await fetchAndReport(std::move(file));
}

QCoro::Task<bool> Download::fetchAndReport(SessionFile file)
{
    auto self = shared_from_this();
    qCDebug(lcDownload).noquote() << QStringLiteral("tag: ") + _tag + QStringLiteral(" start download");
    // The helper may keep these callbacks as transfer listeners after this Download is gone; a
    // dead weak pointer simply skips the call.
    std::weak_ptr<Download> weak = self;
    DownloadCallbacks callbacks;
    callbacks.progress = [weak](qint64 received, qint64 total) {
        if (const auto download = weak.lock())
            download->onProgress(received, total);
    };
    callbacks.onDownloadingStart = [weak] {
        if (const auto download = weak.lock()) {
            download->_status = FileStatus::downloading;
            download->fireStatus();
        }
    };
    bool finished = false;
    try {
        co_await _helper->downloadFile(std::move(file), std::move(callbacks));
        finished = true;
    } catch (...) {
        qCWarning(lcDownload).noquote() << exceptionText(std::current_exception());
    }
    // Reported as downloaded only once the copy is in place: a failure never shows as done.
    if (finished) {
        _status = FileStatus::downloaded;
        _progress = 100;
        // Covers a transfer whose last progress report fell short of the total, or one that never
        // reported (both counts zero).
        _receivedBytes = std::max(_receivedBytes, _totalBytes);
    } else {
        _status = FileStatus::notDownload;
        _message = QStringLiteral("Download Failed: ") + _tag;
    }
    fireStatus();
    co_return finished;
}

void Download::fireStatus()
{
    const auto reply = createDownloadStatusEventBusRep();
    // Only a finished copy carries its save path; every other status is published with an empty
    // string.
    _helper->statuses().publish(reply.status, _status == FileStatus::downloaded ? _file.savePath.value_or(QString()) : QString());
}

FileStatus Download::checkFileStatus(SessionFile &file)
{
    return _helper->checkFileStatus(file);
}

DownloadStatusEventBusRep Download::createDownloadStatusEventBusRep() const
{
    return DownloadStatusEventBusRep{DownloadStatus{_tag, _status, _message, _progress, _receivedBytes, _totalBytes}};
}

void Download::onProgress(qint64 received, qint64 total)
{
    // A total below 1 gives no usable fraction: the counts are reset and no reply is sent.
    if (total < 1) {
        _file.process = 0;
        _progress = 0;
        _receivedBytes = 0;
        _totalBytes = 0;
        return;
    }
    const double percent = static_cast<double>(received) / static_cast<double>(total) * 100.0;
    _file.process = percent;
    _file.receivedBytes = received;
    _file.totalBytes = total;
    _progress = percent;
    _receivedBytes = received;
    _totalBytes = total;
    const auto whole = static_cast<int>(std::floor(percent));
    // Checkpoints are taken from the back, 10 first; whole 0 never fires. Example: 10 of 100 bytes
    // gives whole 10, and 10 % 10 == 0, so 10 is removed and a reply sent; the next comparison is
    // against 20.
    if (whole == 0 || _checkpoints.isEmpty() || whole % _checkpoints.last() != 0)
        return;
    _checkpoints.removeLast();
    qCDebug(lcDownload).noquote() << QStringLiteral("tag: %1 at %2 %").arg(_tag).arg(whole);
    fireStatus();
}
