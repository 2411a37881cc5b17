/*
 * Hosts one replaceable child widget that a builder makes from the model's download statuses.
 * render hands the bus and tags to the model's init, which does nothing when they have not
 * changed, then builds a fresh widget and swaps it in for the old one. setTags rebuilds only when
 * the tags really differ. counterText and counterBuilder give the usual one-line summary.
 */
#include "download_status_view.h"

#include "i18n/i18n.h"

#include <QLabel>
#include <QVBoxLayout>

DownloadStatusView::DownloadStatusView(std::shared_ptr<EventBus> bus, QStringList tags, Builder builder, QWidget *parent,
                                       std::shared_ptr<DownloadStatusViewMdl> model)
    : BaseView(parent, std::move(model))
    , _bus(std::move(bus))
    , _tags(std::move(tags))
    , _builder(std::move(builder))
    , _layout(new QVBoxLayout(this))
{
    _layout->setContentsMargins(0, 0, 0, 0);
}

void DownloadStatusView::setTags(QStringList tags)
{
    if (tags == _tags)
        return;
    _tags = std::move(tags);
    rebuild();
}

void DownloadStatusView::render()
{
    auto &m = model();
    m.init(_bus, _tags);
    // The new widget is built before the old one is deleted; without a builder the view is left
    // with no content.
    QWidget *next = _builder ? _builder(m.statuses(), m.allFilesDownloaded(), m.notDownloadFilesCount(), m.downloadingFilesCount(), m)
                             : nullptr;
    // The old content is taken out of the layout and destroyed here, so a pointer from content()
    // is invalid after a render.
    if (_content) {
        _layout->removeWidget(_content);
        delete _content;
    }
    _content = next;
    if (_content)
        _layout->addWidget(_content);
}

QString DownloadStatusView::counterText(int fileCount, bool allFilesDownloaded, int notDownloadFilesCount, int downloadingFilesCount)
{
    // With no files the line is empty, whatever the other counts say.
    if (fileCount == 0)
        return {};
    const auto &i18n = I18n::of();
    // Downloading wins over everything else, e.g. 2 downloading and 1 not downloaded give the
    // downloading counter for 2.
    if (downloadingFilesCount > 0)
        return i18n.sessionPageDownloadingCounter(downloadingFilesCount);
    // Nothing missing and nothing downloading gives the "all downloaded" line.
    if (allFilesDownloaded || notDownloadFilesCount == 0)
        return i18n.sessionPageAllFilesDownloaded();
    return i18n.sessionPageNonDownloadingCounter(notDownloadFilesCount);
}

DownloadStatusView::Builder DownloadStatusView::counterBuilder()
{
    return [](const QList<DownloadStatus> &statuses, bool allFilesDownloaded, int notDownloadFilesCount, int downloadingFilesCount,
              DownloadStatusViewMdl &) -> QWidget * {
        auto *label = new QLabel(counterText(statuses.size(), allFilesDownloaded, notDownloadFilesCount, downloadingFilesCount));
        label->setObjectName(QStringLiteral("downloadCounter"));
        label->setAccessibleName(QStringLiteral("download status"));
        label->setTextFormat(Qt::PlainText);
        return label;
    };
}
