/*
 * Keeps one DownloadStatus per followed tag and fills it from replies on the event bus. init
 * resets the list to an empty entry per tag, subscribes, and then asks for every tag. A reply for
 * an unknown tag, or one equal to what is held, is dropped; a changed one replaces its entry and
 * listeners are notified. The counts are found by scanning the list for a FileStatus. The
 * subscription ends on a new init, on dispose and on destruction.
 */
#include "download_status_view_mdl.h"

#include "core/models/download_status_event_bus.h"
#include "nv_exception/nv_exception.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDownloadStatusViewMdl, "DownloadStatusViewMdl")

DownloadStatusViewMdl::~DownloadStatusViewMdl()
{
    cancelSubscription();
}

void DownloadStatusViewMdl::init(std::shared_ptr<EventBus> bus, QStringList tags)
{
    // The view calls init on every render, so the same bus and tags must keep the current statuses
    // rather than reset them.
    if (_following && bus == _bus && tags == _tags)
        return;
    // The old subscription is ended before the bus and tags change, so its handler stops hearing
    // replies.
    cancelSubscription();
    _following = true;
    _bus = std::move(bus);
    _tags = std::move(tags);
    _statuses.clear();
    for (const auto &tag : std::as_const(_tags))
        _statuses << DownloadStatus{tag, std::nullopt, std::nullopt, 0, 0, 0};
    // Subscribing before asking means a reply delivered while fireAsk runs is already heard.
    registerOnBus();
    fireAsk();
}

void DownloadStatusViewMdl::registerOnBus()
{
    if (!_bus)
        return;
    std::weak_ptr<BaseViewMdl> weak = weak_from_this();
    // The handler uses `this` only while the weak pointer can be locked; if the model is not held
    // by a shared_ptr, lock fails and every reply is dropped.
    std::function<void(const DownloadStatusEventBusRep &)> handler = [weak, this](const DownloadStatusEventBusRep &reply) {
        if (const auto alive = weak.lock())
            _onReply(reply.status);
    };
    _subscription = _bus->on<DownloadStatusEventBusRep>(std::move(handler));
}

void DownloadStatusViewMdl::_onReply(const DownloadStatus &status)
{
    // Replies for tags this model does not follow are ignored.
    if (!_tags.contains(status.tag))
        return;
    const auto held = getDownloadStatus(status.tag);
    // An unchanged status triggers no notification, so the view does not rebuild for repeated
    // replies.
    if (held && held->equals(status))
        return;
    qCInfo(lcDownloadStatusViewMdl).noquote() << status.toString();
    // A failed replacement is logged and the listeners are not told.
    try {
        setDownloadStatus(status);
    } catch (const NvException &e) {
        qCWarning(lcDownloadStatusViewMdl).noquote() << e.toString();
        return;
    }
    notifyListeners();
}

void DownloadStatusViewMdl::fireAsk()
{
    if (!_bus)
        return;
    for (const auto &tag : std::as_const(_tags))
        _bus->fire(DownloadStatusEventBusAsk{tag});
}

void DownloadStatusViewMdl::cancelSubscription()
{
    _subscription.cancel();
}

void DownloadStatusViewMdl::dispose()
{
    cancelSubscription();
    BaseViewMdl::dispose();
}

void DownloadStatusViewMdl::setDownloadStatus(const DownloadStatus &status)
{
    QList<DownloadStatus *> found;
    for (auto &held : _statuses)
        if (held.tag == status.tag)
            found << &held;
    // Zero matches or several both throw, and the message lists every match found.
    if (found.size() != 1) {
        QStringList texts;
        for (const auto *held : found)
            texts << held->toString();
        throw NvException(QStringLiteral("founds: [%1]").arg(texts.join(QStringLiteral(", "))));
    }
    // The entry is reset in place, so its position in the list stays the same.
    found.first()->reset(status);
}

std::optional<DownloadStatus> DownloadStatusViewMdl::getDownloadStatus(const QString &tag) const
{
    for (const auto &held : _statuses)
        if (held.tag == tag)
            return held;
    return std::nullopt;
}

qint64 DownloadStatusViewMdl::getTotalDownloadBytes(const QString &tag) const
{
    const auto held = getDownloadStatus(tag);
    // An unknown tag gives 0 bytes.
    return held ? held->totalDownloadBytes : 0;
}

int DownloadStatusViewMdl::getDownloadingProgress(const QString &tag) const
{
    const auto held = getDownloadStatus(tag);
    // Progress is cut to an int, and an unknown tag gives 0.
    return held ? static_cast<int>(held->downloadingProgress) : 0;
}

QList<DownloadStatus> DownloadStatusViewMdl::findByStatus(FileStatus status) const
{
    QList<DownloadStatus> found;
    for (const auto &held : _statuses)
        if (held.status == status)
            found << held;
    return found;
}

bool DownloadStatusViewMdl::allFilesDownloaded() const
{
    // An empty list never counts as all downloaded.
    return !_statuses.isEmpty() && !hasDownloadingFiles() && !hasNotDownloadFiles();
}
