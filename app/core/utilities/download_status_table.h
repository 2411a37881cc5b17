#pragma once

#include "core/models/download_status.h"
#include "nv_event_bus/event_bus.h"

#include <QHash>

#include <memory>

// The last known status of every download tag, filled by the transfers and by the disk checks.
// Questions on the event bus are answered from here, so the answer does not depend on which
// download objects are still alive: a failed file stays failed, a copy deleted since it was
// downloaded is no longer downloaded, and every view following a tag hears each change.
class DownloadStatusTable {
public:
    DownloadStatusTable() = default;
    ~DownloadStatusTable();
    DownloadStatusTable(const DownloadStatusTable &) = delete;
    DownloadStatusTable &operator=(const DownloadStatusTable &) = delete;

    // Answers questions on `bus` and sends the changes there from now on. One bus at a time: a
    // new one replaces the previous one.
    void answerQuestionsOn(const std::shared_ptr<EventBus> &bus);

    // Records `status` for its tag and sends it as a reply. `copyPath` is the finished copy of a
    // downloaded file: once it is gone the file counts as not downloaded again.
    void publish(const DownloadStatus &status, const QString &copyPath = {});

    std::optional<DownloadStatus> find(const QString &tag) const;

private:
    void _answer(const QString &tag);

    struct Entry {
        DownloadStatus status;
        QString copyPath;
    };
    QHash<QString, Entry> _entries;
    std::weak_ptr<EventBus> _bus;
    EventBus::Subscription _questions;
};
