#pragma once

#include "base_and_locator/base_view_mdl.h"
#include "core/models/download_status.h"
#include "nv_event_bus/event_bus.h"

#include <QList>
#include <QStringList>

#include <memory>

// The download status of a list of files, for one download-status view. It asks the event bus
// for the status of each tag and follows the replies; the view rebuilds on every change.
class DownloadStatusViewMdl : public BaseViewMdl {
    Q_OBJECT

public:
    DownloadStatusViewMdl() = default;
    ~DownloadStatusViewMdl() override;

    // Follows `tags` on `bus`: the statuses start empty and the questions are sent. The same
    // tags again change nothing.
    void init(std::shared_ptr<EventBus> bus, QStringList tags);
    void registerOnBus();
    void fireAsk();
    // Stops following the replies; done when the view goes.
    void cancelSubscription();
    void dispose() override;

    const QStringList &tags() const { return _tags; }
    const QList<DownloadStatus> &statuses() const { return _statuses; }

    // Replaces the held status of the same tag. Fails with "founds: ..." unless exactly one is held.
    void setDownloadStatus(const DownloadStatus &status);
    std::optional<DownloadStatus> getDownloadStatus(const QString &tag) const;
    qint64 getTotalDownloadBytes(const QString &tag) const;
    int getDownloadingProgress(const QString &tag) const;

    QList<DownloadStatus> findByStatus(FileStatus status) const;
    QList<DownloadStatus> downloadingFiles() const { return findByStatus(FileStatus::downloading); }
    QList<DownloadStatus> notDownloadFiles() const { return findByStatus(FileStatus::notDownload); }
    int downloadingFilesCount() const { return downloadingFiles().size(); }
    int notDownloadFilesCount() const { return notDownloadFiles().size(); }
    bool hasDownloadingFiles() const { return downloadingFilesCount() != 0; }
    bool hasNotDownloadFiles() const { return notDownloadFilesCount() != 0; }
    // At least one file, and none downloading or not downloaded. A file without a reply counts as
    // downloaded: a copy already on disk before this run may have no download to answer.
    bool allFilesDownloaded() const;

private:
    void _onReply(const DownloadStatus &status);

    std::shared_ptr<EventBus> _bus;
    QStringList _tags;
    QList<DownloadStatus> _statuses;
    EventBus::Subscription _subscription;
    bool _following = false;
};
