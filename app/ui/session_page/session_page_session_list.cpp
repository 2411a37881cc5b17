/*
 * Shows the model's filtered sessions as clickable cards in a scroll area, in the order
 * sortedByStart gives, or only a loading wave while the model is loading. Each card reads its
 * session once and keeps a copy. A click asks the model, through a weak pointer, to select that
 * session, and the returned task is left to unawaited. The header layout is added first in both
 * cases, so the page can put content above the cards or the wave.
 */
#include "session_page_session_list.h"

#include "clickable_frame.h"
#include "core/models/session.h"
#include "core/models/session_times.h"
#include "i18n/i18n.h"
#include "nv_async/unawaited.h"
#include "session_page_scroll_area.h"
#include "session_page_view_mdl.h"
#include "ui/loading_progress_wave/loading_progress_wave.h"
#include "ui/theme_data/main_theme.h"
#include "ui/theme_data/standard_icons.h"
#include "ui/theme_data/wrapped_label.h"
#include "upload_progress_circle.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

Q_LOGGING_CATEGORY(lcSessionList, "SessionPageSessionList")

namespace {

qint64 startOf(const Session &session)
{
    // Sessions that get no start from SessionTimes all take the same fixed instant, so they sort
    // together, before any later start, in their input order.
    if (const auto start = SessionTimes::start(session))
        return start->toMSecsSinceEpoch();
    return QDateTime(QDate(1997, 7, 1), QTime(0, 0)).toMSecsSinceEpoch();
}

QLabel *line(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Plain text, so session data is never read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QWidget *card(const Session &session, const std::weak_ptr<SessionPageViewMdl> &weak, QWidget *parent)
{
    // The session is captured by value, so the card selects the session as it was when the card
    // was built.
    auto *frame = new ClickableFrame([weak, session] {
        if (const auto model = weak.lock())
            unawaited(model->selectSession(session), lcSessionList);
    }, parent);
    frame->setObjectName(QStringLiteral("sessionCard"));
    frame->setAccessibleName(session.code.value_or(QString()));
    auto *left = new RoundedCard({.fill = mainTheme().darkPrimary, .border = {}, .radius = 6}, frame);
    left->setObjectName(QStringLiteral("sessionCardDate"));
    left->setFixedWidth(190);
    setTextColour(left, Qt::white);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->addWidget(line(session.date.date.value_or(QStringLiteral("Unknown Date")), left));
    leftLayout->addWidget(line(session.period.getFormatted(), left));
    leftLayout->addWidget(line(session.code.value_or(QString()), left));

    auto *facts = new QVBoxLayout;
    auto *theme = new WrappedLabel(session.theme.value_or(I18n::of().sessionPageNone()), frame);
    mainTheme().textTheme.titleLarge.applyTo(theme);
    auto *subspecialty = new QLabel(session.subspecialty.value_or(I18n::of().sessionPageNone()), frame);
    subspecialty->setTextFormat(Qt::PlainText);
    facts->addWidget(theme);
    facts->addWidget(subspecialty);

    auto *circleColumn = new QWidget(frame);
    circleColumn->setFixedWidth(100);
    auto *circleLayout = new QVBoxLayout(circleColumn);
    circleLayout->addWidget(new UploadProgressCircle(session, QStringLiteral(" / "), circleColumn), 0, Qt::AlignCenter);
    auto *arrow = new QLabel(frame);
    arrow->setPixmap(standardIcon(QStyle::SP_ArrowForward, frame).pixmap(20, 20));

    auto *row = new QHBoxLayout(frame);
    row->addWidget(left);
    row->addLayout(facts, 1);
    row->addWidget(circleColumn);
    row->addWidget(arrow);
    return frame;
}

} // namespace

QList<Session> SessionPageSessionList::sortedByStart(const QList<Session> &sessions)
{
    // Each key is computed once per session rather than on every comparison; the pointers refer
    // into `sessions`, which outlives the sort.
    QList<std::pair<qint64, const Session *>> keyed;
    keyed.reserve(sessions.size());
    for (const auto &session : sessions)
        keyed.append({startOf(session), &session});
    // stable_sort keeps sessions with equal starts in their input order. Example: starts of 10:00,
    // none and 09:00 on the same day come out as none, 09:00, 10:00, because the missing one takes
    // the fallback instant.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<Session> sorted;
    sorted.reserve(keyed.size());
    for (const auto &[key, session] : keyed)
        sorted << *session;
    return sorted;
}

SessionPageSessionList::SessionPageSessionList(const std::shared_ptr<SessionPageViewMdl> &model, QWidget *parent)
    : QWidget(parent)
    , _header(new QVBoxLayout)
{
    setObjectName(QStringLiteral("sessionPageSessionList"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(_header);
    // While loading, the wave sits between two stretches so it is centred vertically, and no list
    // is built.
    if (model->isLoading()) {
        layout->addStretch();
        layout->addWidget(new LoadingProgressWave(std::nullopt, this), 0, Qt::AlignHCenter);
        layout->addStretch();
        return;
    }
    auto *scroll = new SessionPageScrollArea(this);
    auto *list = new QWidget(scroll);
    // Given while empty: the scroll area measures what it is given, the filled list is measured
    // once, when the page is laid out.
    scroll->setWidget(list);
    auto *cards = new QVBoxLayout(list);
    std::weak_ptr<SessionPageViewMdl> weak = model;
    for (const auto &session : sortedByStart(model->filteredSessions()))
        cards->addWidget(card(session, weak, list));
    cards->addStretch();
    // The scroll area takes all the height left below the header.
    layout->addWidget(scroll, 1);
}
