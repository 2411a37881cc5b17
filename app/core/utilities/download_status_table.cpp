/*
 * Keeps the last known status of each download tag and answers status questions on the event bus
 * from it. `publish` records an entry and fires a reply at once. A question reaches `_answer`,
 * which first rechecks a downloaded copy on disk, then replies with the stored status.
 */
#include "download_status_table.h"

#include "core/models/download_status_event_bus.h"

#include <QFileInfo>

DownloadStatusTable::~DownloadStatusTable()
{
    // The handler captures `this`, so its subscription ends together with the table.
    _questions.cancel();
}

void DownloadStatusTable::answerQuestionsOn(const std::shared_ptr<EventBus> &bus)
{
    // A null bus is ignored, and the same bus with a live subscription is kept, so calling this
    // twice does not subscribe twice.
    if (!bus || (_bus.lock() == bus && _questions.isActive()))
        return;
    _questions.cancel();
    _bus = bus;
    std::function<void(const DownloadStatusEventBusAsk &)> handler = [this](const DownloadStatusEventBusAsk &ask) { _answer(ask.tag); };
    _questions = bus->on<DownloadStatusEventBusAsk>(std::move(handler));
}

void DownloadStatusTable::publish(const DownloadStatus &status, const QString &copyPath)
{
    // `insert` replaces any earlier entry for the tag, so only the latest status and copy path
    // remain.
    _entries.insert(status.tag, Entry{status, copyPath});
    if (const auto bus = _bus.lock())
        bus->fire(DownloadStatusEventBusRep{status});
}

std::optional<DownloadStatus> DownloadStatusTable::find(const QString &tag) const
{
    const auto it = _entries.constFind(tag);
    if (it == _entries.constEnd())
        return std::nullopt;
    return it->status;
}

void DownloadStatusTable::_answer(const QString &tag)
{
    const auto it = _entries.find(tag);
    if (it == _entries.end())
        return; // nobody has looked at this file yet
    // Only a downloaded entry with a known copy path is rechecked. If that file was deleted, the
    // tag drops to notDownload with zero counts, and the path is cleared so the check is not
    // repeated.
    if (it->status.status == FileStatus::downloaded && !it->copyPath.isEmpty() && !QFileInfo(it->copyPath).isFile()) {
        it->status = DownloadStatus{tag, FileStatus::notDownload, std::nullopt, 0, 0, 0};
        it->copyPath.clear();
    }
    if (const auto bus = _bus.lock())
        bus->fire(DownloadStatusEventBusRep{it->status});
}
