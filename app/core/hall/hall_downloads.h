#pragma once

#include "hall_day_plan.h"
#include "hall_status.h"
#include "retry_schedule.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif

#include <QHash>
#include <QObject>

#include <functional>
#include <memory>

class DownloadFileHelper;
class EventBus;

// Keeps every file of a hall's plan on disk: fetches them in the plan's order (the nearest session
// first), a few at a time. A failed download is tried again after growing waits until it succeeds
// or its file leaves the plan. A file larger than the free space, judged while no transfer writes,
// makes the disk full: reported once, with the space needed, until no file is short of space any
// more. Copies already on disk are counted, not fetched again, and only a finished copy counts.
// Owned by the hall, which hands it a new plan whenever the programme changes.
class HallDownloads : public QObject {
    Q_OBJECT

public:
    struct Options {
        int concurrent = 3;
        RetryLimits retry;
        // Bytes free on the disk holding the folder; by default the file system's answer.
        std::function<qint64(const QString &folder)> freeSpace;
    };

    HallDownloads(std::shared_ptr<DownloadFileHelper> helper, std::shared_ptr<EventBus> bus, Options options, QObject *parent = nullptr);

    // Replaces the plan; files that left it are no longer tried.
    void setPlan(QList<PlannedFile> plan);

    // Today's files: how many are on disk, the first one missing, and whether any file of the
    // plan waits to be tried again.
    HallStatus::Files files() const;
    HallStatus::Disk disk() const { return _disk; }

Q_SIGNALS:
    void changed();
    void diskFull(qint64 needed);

private:
    struct Entry {
        SessionFile file;
        bool today = false;
        bool onDisk = false;
        bool running = false;
        bool waiting = false; // failed, and waits for its next attempt
        qint64 announced = 0; // the length the store announced at the last attempt that heard one
        std::shared_ptr<RetrySchedule> retry;
    };

    void _pump();
    QCoro::Task<> _fetch(QString tag);
    void _failed(const QString &tag, qint64 announced);
    // Sets the space needed from the files that failed, and reports a disk that became full.
    void _judgeDisk();
    bool _onDisk(SessionFile file) const;
    void _measureDisk();

    std::shared_ptr<DownloadFileHelper> _helper;
    std::shared_ptr<EventBus> _bus;
    Options _options;
    QStringList _order; // download tags in the plan's order
    QHash<QString, Entry> _entries;
    HallStatus::Disk _disk;
    bool _diskFullReported = false;
};
