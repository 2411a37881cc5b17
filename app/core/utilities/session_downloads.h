#pragma once

#include "core/models/populate_topic.h"
#include "core/models/session.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif

#include <memory>

class DownloadFileHelper;
class EventBus;

// The session room's download operations, for its view model to call: every active file of a
// session is made available offline at once, and "Play" opens a finished copy.
class SessionDownloads {
public:
    SessionDownloads(std::shared_ptr<DownloadFileHelper> helper, std::shared_ptr<EventBus> bus);

    // Starts the downloads of every active file of every active topic, and returns.
    QCoro::Task<> downloadSessionFiles(Session session);
    // Starts one Download per active file of the topic, and returns.
    QCoro::Task<> _downloadTopicFiles(PopulateTopic topic);
    // Opens the file's copy (fetching it first when it is missing). Returns the text to show the
    // operator when that failed, or nothing; a failure of the platform is only logged.
    QCoro::Task<std::optional<QString>> playback(SessionFile file);
    // downloadSessionFiles and _downloadTopicFiles of `downloads`, which they hold until they have
    // started every download: for owners that may go meanwhile.
    static QCoro::Task<> startSessionFiles(std::shared_ptr<SessionDownloads> downloads, Session session);
    static QCoro::Task<> startTopicFiles(std::shared_ptr<SessionDownloads> downloads, PopulateTopic topic);
    // How many of `files` have their finished copy; a file whose name cannot be a path has none.
    int readyCount(const QList<SessionFile> &files) const;

    // A file's download tag: its address, else its identifier, else the empty text.
    static QString downloadTag(const SessionFile &file);

private:
    std::shared_ptr<DownloadFileHelper> _helper;
    std::shared_ptr<EventBus> _bus;
};
