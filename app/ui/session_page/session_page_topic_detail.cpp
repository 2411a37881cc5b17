/*
 * Builds the topic panel from the model's selected topic. With no topic it shows only a centred
 * prompt; otherwise it shows an optional operator-note card, a scrolling card of the active files,
 * and the timer card at the bottom. Each file entry shows its name, its creation time, a download
 * status that DownloadStatusView builds through a callback, and a Play button that opens the file
 * only once its copy is downloaded. Button handlers hold the model through weak pointers, so a
 * click after the model is gone does nothing. The two text helpers are static and use no panel
 * state.
 */
#include "session_page_topic_detail.h"

#include "clickable_frame.h"
#include "core/models/session.h"
#include "core/utilities/download_file_helper.h"
#include "core/utilities/session_downloads.h"
#include "i18n/i18n.h"
#include "nv_async/unawaited.h"
#include "session_page_scroll_area.h"
#include "session_page_view_mdl.h"
#include "ui/download_status/download_status_view.h"
#include "ui/theme_data/elided_label.h"
#include "ui/theme_data/main_theme.h"
#include "ui/theme_data/standard_icons.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTimeZone>
#include <QVBoxLayout>

#include <algorithm>

Q_LOGGING_CATEGORY(lcTopicDetail, "SessionPageTopicDetail")

namespace {

// Makes a white bordered card whose vertical layout starts with a row holding an 18-pixel icon and
// the title; callers add their content to frame->layout() below that row.
QFrame *card(const QString &title, const QIcon &icon, QWidget *parent)
{
    auto *frame = new RoundedCard({.fill = Qt::white, .border = QColor(0xdd, 0xdd, 0xdd)}, parent);
    frame->setObjectName(QStringLiteral("topicCard"));
    auto *layout = new QVBoxLayout(frame);
    auto *row = new QHBoxLayout;
    auto *iconLabel = new QLabel(frame);
    iconLabel->setPixmap(icon.pixmap(18, 18));
    auto *titleLabel = ClickableFrame::plainLabel(title, frame);
    mainTheme().textTheme.titleMedium.applyTo(titleLabel);
    row->addWidget(iconLabel);
    row->addWidget(titleLabel, 1);
    layout->addLayout(row);
    return frame;
}

// Makes a coloured timer button whose object name is "timer" plus the label, e.g. "timerStart"; a
// click runs the moved-in action.
QPushButton *timerActionButton(const QString &label, const QColor &colour, const QIcon &icon, std::function<void()> action, QWidget *parent)
{
    auto *button = new QPushButton(icon, label, parent);
    button->setObjectName(QStringLiteral("timer") + label);
    button->setAccessibleName(label);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 4px; padding: 6px; }").arg(colour.name()));
    QObject::connect(button, &QPushButton::clicked, button, [action = std::move(action)] { action(); });
    return button;
}

} // namespace

QString SessionPageTopicDetail::downloadingText(int percent, qint64 totalBytes)
{
    // Bytes become megabytes by dividing by 1,000,000 and keeping two decimals: 40 and 5,250,000
    // pass "40" and "5.25" to the translated sentence.
    return I18n::of().sessionPageDownloadingProgress(QString::number(percent), QString::number(double(totalBytes) / 1'000'000.0, 'f', 2));
}

QString SessionPageTopicDetail::createdText(const SessionFile &file)
{
    // A file with no creation time shows the translated date placeholder instead.
    if (!file.created)
        return I18n::of().sessionPageDate();
    const auto &created = *file.created;
    auto text = created.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (created.timeZone() == QTimeZone::utc()) // a UTC time answers with the UTC zone
        text += QLatin1Char('Z');
    return text;
}

SessionPageTopicDetail::SessionPageTopicDetail(const std::shared_ptr<SessionPageViewMdl> &model, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("topicDetail"));
    setFixedWidth(width);
    auto *layout = new QVBoxLayout(this);
    const auto topic = model->selectedTopic();
    // With no topic there is only the centred prompt, and no timer card either.
    if (!topic) {
        layout->addWidget(ClickableFrame::plainLabel(I18n::of().sessionPageSelectTopic(), this), 0, Qt::AlignCenter);
        return;
    }
    // A missing note and an empty one both skip the note card.
    if (!topic->note.value_or(QString()).isEmpty()) {
        auto *notes = card(QStringLiteral("Instruction to operator"), standardIcon(QStyle::SP_MessageBoxInformation, this), this);
        auto *note = ClickableFrame::plainLabel(*topic->note, notes);
        note->setObjectName(QStringLiteral("operatorNote"));
        notes->layout()->addWidget(note);
        layout->addWidget(notes);
    }
    if (topic->hasActiveFiles()) {
        auto *files = card(I18n::of().sessionPagePresentationFiles(), standardIcon(QStyle::SP_FileIcon, this), this);
        auto active = topic->activeFiles();
        // Newest first; files without a creation time last.
        std::stable_sort(active.begin(), active.end(), [](const SessionFile &a, const SessionFile &b) {
            // When either time is missing, a goes first only if a has a time and b has none; two
            // files without times compare equal, and stable_sort keeps their list order.
            if (!a.created || !b.created)
                return a.created.has_value() && !b.created.has_value();
            // When both times are present, the later one sorts first.
            return *a.created > *b.created;
        });
        auto *scroll = new SessionPageScrollArea(files);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *list = new QWidget(scroll);
        scroll->setWidget(list); // while empty: the entries are measured once, with the page
        auto *entries = new QVBoxLayout(list);
        for (const auto &file : active)
            entries->addWidget(_fileEntry(model, file, list));
        // The trailing stretch keeps a short list at the top of the scroll area.
        entries->addStretch();
        files->layout()->addWidget(scroll);
        // Stretch 1 lets the files card take the panel's spare height; without files, the stretch
        // in the else branch pushes the timer card down instead.
        layout->addWidget(files, 1);
    } else {
        layout->addStretch();
    }
    // A topic without durations passes 0 minutes for both Reset and Start.
    layout->addWidget(_timerAction(model, int(topic->duration.value_or(0)), int(topic->questionDuration.value_or(0))));
}

QWidget *SessionPageTopicDetail::_fileEntry(const std::shared_ptr<SessionPageViewMdl> &model, const SessionFile &file, QWidget *parent)
{
    auto *entry = new QFrame(parent);
    entry->setObjectName(QStringLiteral("fileEntry"));
    auto *layout = new QGridLayout(entry);
    // One line: a long name gives way in the middle, its start and extension stay.
    auto *name = new ElidedLabel(file.name ? file.name->section(QLatin1Char('/'), -1) : I18n::of().sessionPageUnknownFileName(), entry);
    // The shown text is the part after the last '/', so "talks/day1/deck.pptx" shows "deck.pptx";
    // a name with no '/' shows whole, and a missing name shows the translated unknown-name text.
    name->setObjectName(QStringLiteral("fileName"));
    layout->addWidget(name, 0, 0);
    layout->addWidget(ClickableFrame::plainLabel(createdText(file), entry), 1, 0);
    // The status view is given the event bus and only this file's tag, and builds its widget
    // through the callback below.
    const auto tag = SessionDownloads::downloadTag(file);
    auto *status = new DownloadStatusView(model->eventBus(), {tag},
                                          [tag](const QList<DownloadStatus> &, bool all, int, int, DownloadStatusViewMdl &status) -> QWidget * {
                                              QString text;
                                              QColor colour;
                                              const auto held = status.getDownloadStatus(tag);
                                              // A held status of downloading wins and shows
                                              // percent and size; otherwise the view's all flag
                                              // picks the Downloaded text and done colour, or else
                                              // Failed with the failed colour.
                                              if (held && held->status == FileStatus::downloading) {
                                                  text = downloadingText(status.getDownloadingProgress(tag), status.getTotalDownloadBytes(tag));
                                                  colour = mainTheme().underWay;
                                              } else if (all) {
                                                  text = I18n::of().sessionPageDownloaded();
                                                  colour = mainTheme().done;
                                              } else {
                                                  text = I18n::of().sessionPageFailed();
                                                  colour = mainTheme().failed;
                                              }
                                              auto *label = ClickableFrame::plainLabel(text, nullptr);
                                              label->setObjectName(QStringLiteral("fileStatus"));
                                              setTextColour(label, colour);
                                              return label;
                                          },
                                          entry);
    layout->addWidget(status, 2, 0);
    auto *play = new QPushButton(standardIcon(QStyle::SP_MediaPlay, this), I18n::of().sessionPagePlay(), entry);
    play->setObjectName(QStringLiteral("playButton"));
    play->setFixedWidth(110);
    // The handler keeps the model weakly and holds its own copy of the file, so it neither keeps
    // the model alive nor depends on the entry's lifetime.
    connect(play, &QPushButton::clicked, play, [weak = std::weak_ptr(model), file] {
        const auto m = weak.lock();
        if (!m)
            return;
        // Only a finished copy is opened; a file still downloading or missing is left alone.
        auto checked = file;
        // Any exception from the status check counts as not ready, so nothing is played.
        try {
            if (m->downloadFileHelper()->checkFileStatus(checked) != FileStatus::downloaded)
                return;
        } catch (...) {
            return;
        }
        // Playback is started without being awaited; the model shows any error text it gets as the
        // message.
        unawaited(m->playback(checked), lcTopicDetail);
    });
    // The button spans the three text rows in column 1, centred vertically, while column 0 takes
    // all the stretch.
    layout->addWidget(play, 0, 1, 3, 1, Qt::AlignVCenter);
    layout->setColumnStretch(0, 1);
    return entry;
}

QWidget *SessionPageTopicDetail::_timerAction(const std::shared_ptr<SessionPageViewMdl> &model, int presentationMinutes, int questionMinutes)
{
    auto *timer = card(QStringLiteral("Timer Actions"), standardIcon(QStyle::SP_ComputerIcon, this), this);
    timer->setObjectName(QStringLiteral("topicCard"));
    // The connection state is read once, when the panel is built.
    auto *state = ClickableFrame::plainLabel(model->isTimerConnected() ? QStringLiteral("Timer connected") : QStringLiteral("Timer not connected"), timer);
    state->setObjectName(QStringLiteral("timerConnection"));
    setTextColour(state, model->isTimerConnected() ? mainTheme().done : mainTheme().failed);
    timer->layout()->addWidget(state);
    std::weak_ptr<SessionPageViewMdl> weak = model;
    // run wraps a command into a click handler that locks the weak pointer at click time and skips
    // the command when the model is gone.
    auto run = [weak](auto command) {
        return [weak, command] {
            if (const auto m = weak.lock())
                command(*m);
        };
    };
    auto *grid = new QGridLayout;
    // The grid puts Reset, Start and Pause on row 0 and Resume, Blink and Unblink on row 1; Reset
    // and Start capture the topic's minutes by value.
    grid->addWidget(timerActionButton(QStringLiteral("Reset"), QColor(0x8e, 0x24, 0xaa), standardIcon(QStyle::SP_MediaSkipBackward, this),
                                      run([=](SessionPageViewMdl &m) { m.resetTimer(presentationMinutes, questionMinutes); }), timer), 0, 0);
    grid->addWidget(timerActionButton(QStringLiteral("Resume"), QColor(0x43, 0xa0, 0x47), standardIcon(QStyle::SP_MediaSkipForward, this),
                                      run([](SessionPageViewMdl &m) { m.recoverTimer(); }), timer), 1, 0);
    grid->addWidget(timerActionButton(QStringLiteral("Start"), QColor(0x19, 0x76, 0xd2), standardIcon(QStyle::SP_MediaPlay, this),
                                      run([=](SessionPageViewMdl &m) { m.startTimer(presentationMinutes, questionMinutes); }), timer), 0, 1);
    grid->addWidget(timerActionButton(QStringLiteral("Blink"), QColor(0xfb, 0x8c, 0x00), standardIcon(QStyle::SP_MessageBoxWarning, this),
                                      run([](SessionPageViewMdl &m) { m.startBlinkTimer(); }), timer), 1, 1);
    grid->addWidget(timerActionButton(QStringLiteral("Pause"), QColor(0xe5, 0x39, 0x35), standardIcon(QStyle::SP_MediaPause, this),
                                      run([](SessionPageViewMdl &m) { m.stopTimer(); }), timer), 0, 2);
    grid->addWidget(timerActionButton(QStringLiteral("Unblink"), QColor(0x00, 0x89, 0x7b), standardIcon(QStyle::SP_MediaStop, this),
                                      run([](SessionPageViewMdl &m) { m.stopBlinkTimer(); }), timer), 1, 2);
    // The cast holds because card() gives the frame a QVBoxLayout.
    static_cast<QVBoxLayout *>(timer->layout())->addLayout(grid);
    return timer;
}
