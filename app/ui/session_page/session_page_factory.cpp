/*
 * Builds the session room's main area from the model's current selection in one pass. An optional
 * hall status strip and offline note go on top, then one content widget, chosen by what is
 * selected, fills the rest. The widget keeps no state between builds, so its owner replaces it
 * whole when the content should change. Every callback wired here holds only a weak reference to
 * the model, does nothing once the model is gone, and starts model calls without awaiting them.
 */
#include "session_page_factory.h"

#include "core/utilities/session_downloads.h"
#include "i18n/i18n.h"
#include "nv_async/unawaited.h"
#include "hall_setup_bar.h"
#include "hall_status_strip.h"
#include "session_page_date_display.h"
#include "session_page_session_detail.h"
#include "session_page_session_list.h"
#include "session_page_topic_detail.h"
#include "session_page_venue_display.h"
#include "session_page_view_mdl.h"
#include "ui/loading_progress_wave/loading_progress_wave.h"

#include "ui/download_status/download_status_view.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QLabel>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcSessionPageFactory, "SessionPageFactory")

SessionPageFactory::SessionPageFactory(const std::shared_ptr<SessionPageViewMdl> &model, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The strip appears only when the model's hall has a keeper.
    if (const auto keeper = model->hall().keeper())
        layout->addWidget(new HallStatusStrip(&keeper->status(), this));
    // A set offlineSince time is shown in the current locale's short date-time format, inside a
    // note styled as a warning.
    if (const auto since = model->offlineSince()) {
        auto *offline = new QLabel(I18n::of().sessionPageOfflineProgramme(QLocale().toString(*since, QLocale::ShortFormat)), this);
        offline->setObjectName(QStringLiteral("offlineNote"));
        offline->setTextFormat(Qt::PlainText);
        offline->setStyleSheet(QStringLiteral("background: #fff3cd; color: #8a6d3b; padding: 6px;"));
        layout->addWidget(offline);
    }
    QWidget *content = nullptr;
    // Order matters: a selected session wins over any date or venue state. Next comes a date
    // without a venue, then a date with a venue, and with no date the date grid shows.
    if (model->selectedSession()) {
        _kind = QStringLiteral("sessionDetail");
        content = new QWidget(this);
        auto *row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new SessionPageSessionDetail(model, content), 1);
        if (model->isTopicSidebarShown()) {
            // While loading, a spinner fixed at the topic panel's width holds the panel's column.
            if (model->isLoading()) {
                auto *busy = new QWidget(content);
                busy->setFixedWidth(SessionPageTopicDetail::width);
                auto *column = new QVBoxLayout(busy);
                column->addWidget(new LoadingProgressWave(std::nullopt, busy), 0, Qt::AlignCenter);
                row->addWidget(busy);
            } else {
                row->addWidget(new SessionPageTopicDetail(model, content));
            }
        }
    } else if (model->selectedDate() && !model->selectedVenue()) {
        _kind = QStringLiteral("venues");
        content = new SessionPageVenueDisplay(model, this);
    } else if (model->selectedDate() && model->selectedVenue()) {
        _kind = QStringLiteral("sessions");
        content = _sessionList(model);
    } else {
        _kind = QStringLiteral("dates");
        content = new SessionPageDateDisplay(model, this);
        // The hall settings bar goes under the date grid only once loading is done.
        if (!model->isLoading())
            layout->addWidget(_hallSetup(model));
    }
    layout->addWidget(content, 1);
}

QWidget *SessionPageFactory::_hallSetup(const std::shared_ptr<SessionPageViewMdl> &model)
{
    auto *bar = new HallSetupBar(model->allVenues(), model->hall().venueId(), model->hall().followProgramme(), this);
    std::weak_ptr<SessionPageViewMdl> weak = model;
    // Each bar signal becomes an unawaited model call, given this file's logging category.
    connect(bar, &HallSetupBar::hallChosen, this, [weak](std::optional<QString> venueId) {
        if (const auto m = weak.lock())
            unawaited(m->chooseHall(std::move(venueId)), lcSessionPageFactory);
    });
    connect(bar, &HallSetupBar::followProgrammeChanged, this, [weak](bool on) {
        if (const auto m = weak.lock())
            unawaited(m->setFollowProgramme(on), lcSessionPageFactory);
    });
    return bar;
}

QWidget *SessionPageFactory::_sessionList(const std::shared_ptr<SessionPageViewMdl> &model)
{
    auto *list = new SessionPageSessionList(model, this);
    // While loading, the list is shown without the files-ready summary and the Download all
    // button.
    if (model->isLoading())
        return list;
    // Ready for the day: the venue's files on disk, and a button to fetch the rest.
    auto *row = new QHBoxLayout;
    const auto files = model->venueFiles();
    QStringList tags;
    // Each venue file maps to its download tag, so the status view follows exactly those
    // downloads.
    for (const auto &file : files)
        tags << SessionDownloads::downloadTag(file);
    std::weak_ptr<SessionPageViewMdl> weak = model;
    auto *ready = new DownloadStatusView(model->eventBus(), tags,
                                         [weak, files](const QList<DownloadStatus> &, bool, int, int, DownloadStatusViewMdl &) -> QWidget * {
                                             const auto m = weak.lock();
                                             if (!m)
                                                 return nullptr;
                                             auto *label = new QLabel(I18n::of().sessionPageFilesReady(m->readyFileCount(files), files.size()));
                                             label->setObjectName(QStringLiteral("filesReady"));
                                             return label;
                                         },
                                         list);
    auto *downloadAll = new QPushButton(I18n::of().sessionPageDownloadAll(), list);
    downloadAll->setObjectName(QStringLiteral("downloadAllButton"));
    connect(downloadAll, &QPushButton::clicked, downloadAll, [weak] {
        if (const auto m = weak.lock())
            unawaited(m->downloadAll(), lcSessionPageFactory);
    });
    row->addWidget(ready, 1);
    row->addWidget(downloadAll);
    list->headerLayout()->addLayout(row);
    return list;
}
