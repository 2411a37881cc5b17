/*
 * Keeps one entry per download tag, in plan order, and drives each entry through fetch, failure
 * and retry until it is on disk. `setPlan` rebuilds the entries but carries over the state of tags
 * that stay. `_pump` starts fetches up to the concurrency limit. `_fetch` awaits a `Download` and
 * records the result. `_failed` arms a timer that clears `waiting` and pumps again. After each new
 * plan and each finished fetch, the free space is measured, the shortage judged and `changed`
 * emitted.
 */
#include "hall_downloads.h"

#include "core/utilities/download.h"
#include "core/utilities/download_file_helper.h"
#include "core/utilities/session_downloads.h"
#include "nv_async/unawaited.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QStorageInfo>
#include <QTimer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcHallDownloads, "HallDownloads")

HallDownloads::HallDownloads(std::shared_ptr<DownloadFileHelper> helper, std::shared_ptr<EventBus> bus, Options options, QObject *parent)
    : QObject(parent)
    , _helper(std::move(helper))
    , _bus(std::move(bus))
    , _options(std::move(options))
{
    // Tests can hand in their own measure; otherwise the free space comes from the disk holding
    // the folder.
    if (!_options.freeSpace)
        _options.freeSpace = [](const QString &folder) { return QStorageInfo(folder).bytesAvailable(); };
}

void HallDownloads::setPlan(QList<PlannedFile> plan)
{
    QHash<QString, Entry> entries;
    QStringList order;
    for (auto &planned : plan) {
        const auto tag = SessionDownloads::downloadTag(planned.file);
        // A tag seen earlier in this plan keeps its first, nearest position.
        if (entries.contains(tag))
            continue;
        // `take` moves a kept entry out of the old map, so whatever is left there is dropped with
        // it at the swap below. A new tag comes back default-built with no schedule, which marks
        // it as new.
        auto entry = _entries.take(tag);
        if (!entry.retry) {
            entry.retry = std::make_shared<RetrySchedule>(_options.retry);
            // The disk is checked only for new tags. A kept entry keeps its `onDisk`, `running`,
            // `waiting` and `announced` as they were.
            entry.onDisk = _onDisk(planned.file);
        }
        entry.file = std::move(planned.file);
        entry.today = planned.today;
        entries.insert(tag, std::move(entry));
        order << tag;
    }
    // A fetch or retry timer still pending for a dropped tag finds no entry later and does
    // nothing.
    _entries = std::move(entries);
    _order = std::move(order);
    _measureDisk();
    _judgeDisk();
    Q_EMIT changed();
    _pump();
}

HallStatus::Files HallDownloads::files() const
{
    HallStatus::Files files;
    for (const auto &tag : _order) {
        const auto &entry = _entries[tag];
        // `failing` counts every entry of the plan. `total`, `ready` and `firstMissing` count only
        // today's.
        files.failing = files.failing || entry.waiting;
        if (!entry.today)
            continue;
        ++files.total;
        if (entry.onDisk)
            ++files.ready;
        else if (files.firstMissing.isEmpty())
            files.firstMissing = entry.file.name.value_or(tag).section(QLatin1Char('/'), -1);
    }
    return files;
}

void HallDownloads::_measureDisk()
{
    // Without a root path the free space keeps its last value, -1 until first measured.
    if (const auto root = _helper->rootPath())
        _disk.free = _options.freeSpace(*root);
}

bool HallDownloads::_onDisk(SessionFile file) const
{
    try {
        return _helper->isFileDownloaded(file);
    } catch (...) {
        // The entry is then treated as missing, so it is fetched and the failure surfaces there.
        return false; // a name that cannot be a path: its download reports why
    }
}

void HallDownloads::_pump()
{
    int running = 0;
    // Running fetches are counted over all entries, so transfers already underway count against
    // the limit. Example: limit 3 and one running, so at most two more start.
    for (const auto &entry : std::as_const(_entries))
        running += entry.running ? 1 : 0;
    for (const auto &tag : std::as_const(_order)) {
        if (running >= _options.concurrent)
            return;
        auto &entry = _entries[tag];
        // Entries waiting for a retry timer are skipped until it fires.
        if (entry.onDisk || entry.running || entry.waiting)
            continue;
        entry.running = true;
        ++running;
        // The coroutine is not awaited here; it reports back through the entry when it ends.
        unawaited(_fetch(tag), lcHallDownloads);
    }
}

QCoro::Task<> HallDownloads::_fetch(QString tag)
{
    // The entry exists here: `_pump` marked it running just before starting this task.
    const auto download = std::make_shared<Download>(_bus, _entries[tag].file, tag, _helper);
    // Guards the `this` used after the `co_await`, since the hall may be destroyed while the
    // transfer runs.
    const QPointer<HallDownloads> self(this);
    const bool onDisk = co_await download->untilOnDisk();
    if (!self) // the hall went meanwhile; the helper finished the transfer for nobody
        co_return;
    if (const auto entry = _entries.find(tag); entry != _entries.end()) { // else it left the plan meanwhile
        entry->running = false;
        if (onDisk) {
            entry->onDisk = true;
            entry->retry->reset();
        } else {
            // The length the download announced is handed on, so a file too large for the disk can
            // be judged.
            _failed(tag, download->totalBytes());
        }
    }
    _measureDisk();
    _judgeDisk();
    Q_EMIT changed();
    _pump();
}

void HallDownloads::_failed(const QString &tag, qint64 announced)
{
    auto &entry = _entries[tag];
    entry.waiting = true;
    // A failure that heard no length keeps the length of an earlier attempt.
    if (announced > 0)
        entry.announced = announced;
    const auto wait = entry.retry->nextWait();
    qCInfo(lcHallDownloads).noquote() << QStringLiteral("%1 failed %2 times; next attempt in %3 ms").arg(tag).arg(entry.retry->failures()).arg(wait.count());
    // The timer is bound to `this`, so it never fires after the object is gone.
    QTimer::singleShot(wait, this, [this, tag] {
        const auto it = _entries.find(tag);
        if (it == _entries.end())
            return;
        // `running` is already false, so the next pump picks the entry up again in plan order.
        it->waiting = false;
        _pump();
    });
}

void HallDownloads::_judgeDisk()
{
    // Only while no transfer writes: a partial copy, removed once its transfer fails, would make
    // the files beside it look as if they did not fit, and the disk full for the wrong file.
    if (_helper->downloadingCount() > 0)
        return;
    qint64 needed = 0;
    for (const auto &entry : std::as_const(_entries))
        if (!entry.onDisk && entry.announced > _disk.free)
            needed = std::max(needed, entry.announced);
    _disk.needed = needed;
    if (needed == 0) {
        // Clearing the flag lets a later shortage be reported again.
        _diskFullReported = false;
        return;
    }
    if (_diskFullReported)
        return;
    _diskFullReported = true;
    qCWarning(lcHallDownloads).noquote() << QStringLiteral("disk full: %1 bytes free, %2 needed").arg(_disk.free).arg(needed);
    // The signal carries the shortfall, not the file size. In the example above that is 300 MB.
    Q_EMIT diskFull(needed - _disk.free);
}
