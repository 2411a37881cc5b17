#pragma once

#include "download_status_view_mdl.h"
#include "ui/base_view/base_view.h"

#include <functional>

class QVBoxLayout;

// Shows how far the downloads of some files have come. The view follows its tags on the event
// bus through its model, and on every change shows what `builder` makes of the statuses.
class DownloadStatusView : public BaseView<DownloadStatusViewMdl> {
    Q_OBJECT

public:
    // Receives the statuses, whether all files count as downloaded, the number not downloaded,
    // the number downloading and the model; returns the widget to show (may be null).
    using Builder = std::function<QWidget *(const QList<DownloadStatus> &statuses, bool allFilesDownloaded,
                                            int notDownloadFilesCount, int downloadingFilesCount, DownloadStatusViewMdl &model)>;

    DownloadStatusView(std::shared_ptr<EventBus> bus, QStringList tags, Builder builder, QWidget *parent = nullptr,
                       std::shared_ptr<DownloadStatusViewMdl> model = {});

    // Follows other tags; the same tags again change nothing.
    void setTags(QStringList tags);
    QWidget *content() const { return _content; }

    // The session card's line: "Downloading N file(s)" while any file downloads, "All file(s)
    // downloaded" when none is missing, else "N file(s) not downloaded"; empty without files.
    static QString counterText(int fileCount, bool allFilesDownloaded, int notDownloadFilesCount, int downloadingFilesCount);
    // A builder showing counterText as a one-line label.
    static Builder counterBuilder();

protected:
    void render() override;

private:
    std::shared_ptr<EventBus> _bus;
    QStringList _tags;
    Builder _builder;
    QVBoxLayout *_layout;
    QWidget *_content = nullptr;
};
