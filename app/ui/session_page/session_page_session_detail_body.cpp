/*
 * Builds one clickable row for each active topic of the selected session inside a scroll area, in
 * the order that activePopulateTopics gives. Each row reads the model once. Whether its topic is
 * current decides the border, the colours and the "Current ✓" mark, and showButton decides whether
 * a trailing arrow is added. A click calls selectTopic through a weak pointer, and a topic with
 * active files gets a live DownloadStatusView whose label text comes from downloadStateText.
 */
#include "session_page_session_detail_body.h"

#include "clickable_frame.h"
#include "core/models/session.h"
#include "core/models/session_values.h"
#include "i18n/i18n.h"
#include "session_page_scroll_area.h"
#include "session_page_view_mdl.h"
#include "ui/download_status/download_status_view.h"
#include "ui/theme_data/main_theme.h"
#include "ui/theme_data/standard_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Inner margins of the small period and notes tags: 6 px left and right, 2 px top and bottom.
constexpr QMargins tagPadding(6, 2, 6, 2);

QWidget *row(const std::shared_ptr<PopulateTopic> &topic, const std::shared_ptr<SessionPageViewMdl> &model, QWidget *parent)
{
    // The current topic gets the theme's darkPrimary, a 2 px border and a filled sequence badge;
    // any other topic gets gray, a 1 px border and an outlined badge.
    const bool current = model->isCurrentTopic(*topic);
    const auto colour = current ? mainTheme().darkPrimary : QColor(Qt::gray);
    std::weak_ptr<SessionPageViewMdl> weak = model;
    // The lambda keeps the topic alive through its shared pointer but holds the model only weakly,
    // so a click after the model is gone is dropped.
    auto *frame = new ClickableFrame([weak, topic] {
        if (const auto m = weak.lock())
            m->selectTopic(topic);
    }, parent);
    frame->setObjectName(current ? QStringLiteral("currentTopicRow") : QStringLiteral("topicRow"));
    frame->setAccessibleName(topic->name.value_or(QStringLiteral("Unknown Name")));
    frame->setLook({.fill = Qt::white, .border = colour, .radius = 8, .borderWidth = current ? 2 : 1});

    auto *left = new QWidget(frame);
    left->setFixedWidth(90);
    auto *leftLayout = new QVBoxLayout(left);
    // A missing sequence is shown as the text "null".
    auto *sequence = new RoundedLabel(topic->sequence ? QString::number(*topic->sequence) : QStringLiteral("null"),
                                      current ? CardLook{.fill = colour, .border = {}, .radius = 4} : CardLook{.fill = {}, .border = Qt::gray, .radius = 4}, {}, left);
    sequence->setObjectName(QStringLiteral("topicSequence"));
    sequence->setFixedSize(40, 40);
    sequence->setAlignment(Qt::AlignCenter);
    if (current)
        setTextColour(sequence, Qt::white);
    leftLayout->addWidget(sequence, 0, Qt::AlignHCenter);
    if (current) {
        auto *mark = ClickableFrame::plainLabel(QStringLiteral("Current ✓"), left);
        setTextColour(mark, colour);
        leftLayout->addWidget(mark, 0, Qt::AlignHCenter);
    }

    auto *middle = new QVBoxLayout;
    auto *first = new QHBoxLayout;
    auto *name = ClickableFrame::plainLabel(topic->name.value_or(QStringLiteral("Unknown Name")), frame);
    mainTheme().textTheme.titleLarge.applyTo(name);
    if (current)
        setTextColour(name, colour);
    first->addWidget(name, 1);
    auto *period = new RoundedLabel(SessionPeriod{topic->startTime, topic->endTime}.getFormatted(), {.fill = QColor(0xee, 0xee, 0xee), .border = {}},
                                    tagPadding, frame);
    first->addWidget(period);
    if (!topic->note.value_or(QString()).isEmpty()) {
        auto *notes = new RoundedLabel(QStringLiteral("With notes"), {.fill = QColor(0xff, 0xf3, 0xcd), .border = {}}, tagPadding, frame);
        first->addWidget(notes);
    }
    // Only topics with active files get a status view, keyed by the topic's download id on the
    // model's event bus.
    if (topic->hasActiveFiles()) {
        first->addWidget(new DownloadStatusView(model->eventBus(), topic->createDownloadId(),
                                                [](const QList<DownloadStatus> &statuses, bool all, int notDownloaded, int downloading,
                                                   DownloadStatusViewMdl &) -> QWidget * {
                                                    // The builder runs with the view's current counts;
                                                    // an empty text makes it return no widget at all.
                                                    const auto text = SessionPageSessionDetailBody::downloadStateText(statuses.size(), all, notDownloaded, downloading);
                                                    if (text.isEmpty())
                                                        return nullptr;
                                                    auto *label = ClickableFrame::plainLabel(text, nullptr);
                                                    label->setObjectName(QStringLiteral("topicDownloadState"));
                                                    const auto &theme = mainTheme();
                                                    // The colour is picked by comparing the text:
                                                    // exactly "Downloaded" gives the done colour,
                                                    // "Downloading" the under-way colour, and any other
                                                    // text the failed colour.
                                                    const auto colour = text == QStringLiteral("Downloaded") ? theme.done
                                                        : text == QStringLiteral("Downloading")              ? theme.underWay
                                                                                                             : theme.failed;
                                                    setTextColour(label, colour);
                                                    return label;
                                                },
                                                frame));
    }
    middle->addLayout(first);
    middle->addWidget(ClickableFrame::plainLabel((topic->speaker ? topic->speaker->displayNameWithTitle() : QStringLiteral("Unknown Speaker")), frame));
    middle->addWidget(ClickableFrame::plainLabel(QStringLiteral("Presentation Duration: ") + SessionPageSessionDetailBody::minutesText(topic->duration)
                                + QStringLiteral("    Q&A Duration: ") + SessionPageSessionDetailBody::minutesText(topic->questionDuration),
                            frame));

    auto *layout = new QHBoxLayout(frame);
    layout->addWidget(left);
    layout->addLayout(middle, 1);
    // The arrow is added only when the model's showButton allows it for this topic.
    if (model->showButton(*topic)) {
        auto *arrow = new QLabel(frame);
        arrow->setPixmap(standardIcon(QStyle::SP_ArrowForward, frame).pixmap(20, 20));
        layout->addWidget(arrow);
    }
    return frame;
}

} // namespace

QString SessionPageSessionDetailBody::minutesText(const std::optional<qint64> &minutes)
{
    // For example, 12 gives "12 mins", and no value gives "Unknown mins".
    return (minutes ? QString::number(*minutes) : QStringLiteral("Unknown")) + QStringLiteral(" mins");
}

QString SessionPageSessionDetailBody::downloadStateText(int fileCount, bool allFilesDownloaded, int notDownloadFilesCount, int downloadingFilesCount)
{
    // The checks run in this order. A topic with no files shows nothing even if the all-downloaded
    // flag is set, and that flag wins over the counts. Example: 3 files, not all downloaded, 1 not
    // downloaded and 2 downloading gives "Not Downloaded"; with both counts at zero the result is
    // empty.
    if (fileCount == 0)
        return {};
    if (allFilesDownloaded)
        return I18n::of().sessionPageDownloaded();
    if (notDownloadFilesCount > 0)
        return QStringLiteral("Not Downloaded");
    if (downloadingFilesCount > 0)
        return QStringLiteral("Downloading");
    return {};
}

SessionPageSessionDetailBody::SessionPageSessionDetailBody(const std::shared_ptr<SessionPageViewMdl> &model, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sessionDetailBody"));
    auto *scroll = new SessionPageScrollArea(this);
    auto *list = new QWidget(scroll);
    scroll->setWidget(list); // while empty: the rows are measured once, with the page
    auto *rows = new QVBoxLayout(list);
    // Without a selected session no rows are added, and only the stretch is left.
    if (model->selectedSession())
        for (const auto &topic : model->selectedSession()->activePopulateTopics())
            rows->addWidget(row(topic, model, list));
    // The stretch after the rows keeps them packed at the top when they are shorter than the area.
    rows->addStretch();
    auto *layout = new QVBoxLayout(this);
    // Zero margins let the scroll area fill the body edge to edge.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}
