#pragma once

#include <QWidget>

#include <memory>

class SessionPageViewMdl;
struct PopulateTopic;

// The topic rows of the selected session: sequence, name, period, notes, download state, speaker
// and durations; the current topic stands out. A row selects its topic.
class SessionPageSessionDetailBody : public QWidget {
    Q_OBJECT

public:
    explicit SessionPageSessionDetailBody(const std::shared_ptr<SessionPageViewMdl> &model, QWidget *parent = nullptr);

    // "12 mins", or "Unknown mins" without a value.
    static QString minutesText(const std::optional<qint64> &minutes);
    // The topic's download state line: "Downloaded", "Not Downloaded", "Downloading" or nothing.
    static QString downloadStateText(int fileCount, bool allFilesDownloaded, int notDownloadFilesCount, int downloadingFilesCount);
};
