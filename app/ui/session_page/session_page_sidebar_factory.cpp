/*
 * Keeps up to three cards (date, venue, session) stacked above a chat panel, and rebuilds a card
 * from the model only when the key that describes its content changes. refresh() computes the keys
 * and lets _place rebuild, keep or remove each card at its position. It then sets which reset
 * buttons show and whether the selectors are enabled. Selectors and resets act on the model
 * through weak pointers and start its asynchronous operations without awaiting them.
 */
#include "session_page_sidebar_factory.h"

#include "core/utilities/list_helper.h"
#include "nv_async/unawaited.h"
#include "session_page_sidebar_item.h"
#include "session_page_view_mdl.h"
#include "ui/chat_room/chat_panel.h"
#include "ui/download_status/download_status_view.h"
#include "ui/theme_data/standard_icons.h"

#include <QComboBox>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcSidebar, "SessionPageSidebarFactory")

namespace {

// A selector of `items` showing `texts`, with `current` chosen; a choice runs `choose` with its index.
template<typename T>
QComboBox *selector(const QString &hint, const QList<T> &items, const QStringList &texts, const std::optional<T> &current,
                    std::function<void(const T &)> choose, QWidget *parent)
{
    // The hint shows as a placeholder while no item is current.
    auto *box = new QComboBox(parent);
    box->setPlaceholderText(hint);
    box->addItems(texts);
    // A current value that is not in `items` gives indexOf -1, which leaves the placeholder
    // showing.
    box->setCurrentIndex(current ? int(items.indexOf(*current)) : -1);
    // activated fires on the user's choice, not on the setCurrentIndex call above, so building the
    // box does not run `choose`; the index is checked against `items` before use.
    QObject::connect(box, &QComboBox::activated, box, [items, choose = std::move(choose)](int index) {
        if (index >= 0 && index < items.size())
            choose(items[index]);
    });
    return box;
}

// A card's reset: its button is shown only while the model is not loading, and a press that
// arrives while it loads all the same is dropped.
std::function<void()> resetWith(std::weak_ptr<SessionPageViewMdl> weak, void (*operation)(SessionPageViewMdl &))
{
    return [weak = std::move(weak), operation] {
        // Whether the model is loading is checked when the button is pressed, not when the card
        // was built.
        if (const auto m = weak.lock(); m && !m->isLoading())
            operation(*m);
    };
}

} // namespace

SessionPageSidebarFactory::SessionPageSidebarFactory(const std::shared_ptr<SessionPageViewMdl> &model, QWidget *parent)
    : QWidget(parent)
    , _model(model)
    , _layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("sessionPageSidebar"));
    setFixedWidth(width);
    // The chat panel is added first and the cards are inserted before it, so it stays at the
    // bottom and its stretch takes the height left over.
    _layout->addWidget(new ChatPanel(model->chat(), this), 1);
    refresh();
}

void SessionPageSidebarFactory::refresh()
{
    const auto model = _model.lock();
    if (!model)
        return;
    // The programme revision is part of the date and session keys, so a new revision rebuilds
    // those cards even when the selection is unchanged.
    const auto revision = QString::number(model->programmeRevision());
    QStringList dateKey;
    if (const auto &date = model->selectedDate())
        dateKey = {date->date.value_or(QString()), revision, QString::number(model->dates().size())};
    QStringList venueKey;
    if (const auto &venue = model->selectedVenue())
        venueKey = dateKey + QStringList{SessionPageViewMdl::roomName(*venue), QString::number(model->venues().size())};
    QStringList sessionKey;
    if (const auto &session = model->selectedSession())
        sessionKey = {session->id.value_or(QString()), session->code.value_or(QString()), revision};

    // The calls run in this order because each card's index counts the cards already placed: the
    // venue goes after the date if there is one, and the session after both.
    _place(_date, 0, dateKey, [this](Card &card) { return _dateCard(card); });
    _place(_venue, _date.item ? 1 : 0, venueKey, [this](Card &card) { return _venueCard(card); });
    _place(_session, (_date.item ? 1 : 0) + (_venue.item ? 1 : 0), sessionKey, [this](Card &) { return _sessionCard(); });

    const bool idle = !model->isLoading();
    // Selectors are enabled only when idle with no session open, while the reset buttons show
    // whenever the model is idle.
    const bool selectable = idle && !model->selectedSession();
    for (auto *card : {&_date, &_venue, &_session}) {
        if (card->item && card->item->resetButton())
            card->item->resetButton()->setVisible(idle);
        if (card->selector)
            card->selector->setEnabled(selectable);
    }
}

void SessionPageSidebarFactory::_place(Card &card, int index, const QStringList &key,
                                       const std::function<SessionPageSidebarItem *(Card &)> &build)
{
    // With the same key and a live card, nothing is rebuilt, so the card keeps its state.
    if (card.item && card.shown == key)
        return;
    // Deleting the old card clears the QPointer; with an empty key the card stays removed.
    delete card.item;
    card.shown = key;
    if (key.isEmpty())
        return;
    card.item = build(card);
    _layout->insertWidget(index, card.item);
    // Needed because a widget added to a parent that is already visible does not show by itself.
    card.item->show(); // made after the sidebar was shown
}

SessionPageSidebarItem *SessionPageSidebarFactory::_dateCard(Card &card)
{
    const auto model = _model.lock();
    QStringList texts;
    for (const auto &date : model->dates())
        texts << (date.date && !date.date->isEmpty() ? *date.date : QStringLiteral("Unknown Date"));
    std::weak_ptr<SessionPageViewMdl> weak = model;
    // The selector is stored on the card so that refresh() can enable or disable it later without
    // a rebuild.
    card.selector = selector<SessionDate>(QStringLiteral("Select a date"), model->dates(), texts, model->selectedDate(),
                                          [weak](const SessionDate &date) {
                                              if (const auto m = weak.lock())
                                                  unawaited(m->selectDate(date), lcSidebar);
                                          }, this);
    card.selector->setObjectName(QStringLiteral("dateSelector"));
    return new SessionPageSidebarItem(QStringLiteral("Date"), standardIcon(QStyle::SP_FileDialogContentsView, this), QStringLiteral("Reset Date"),
                                      resetWith(weak, [](SessionPageViewMdl &m) { unawaited(m.resetSelectedDate(), lcSidebar); }), card.selector, this);
}

SessionPageSidebarItem *SessionPageSidebarFactory::_venueCard(Card &card)
{
    const auto model = _model.lock();
    QStringList texts;
    for (const auto &venue : model->venues())
        texts << SessionPageViewMdl::roomName(venue);
    std::weak_ptr<SessionPageViewMdl> weak = model;
    card.selector = selector<SessionVenue>(QStringLiteral("Select a venue"), model->venues(), texts, model->selectedVenue(),
                                           [weak](const SessionVenue &venue) {
                                               if (const auto m = weak.lock())
                                                   unawaited(m->selectVenue(venue), lcSidebar);
                                           }, this);
    card.selector->setObjectName(QStringLiteral("venueSelector"));
    return new SessionPageSidebarItem(QStringLiteral("Venue"), standardIcon(QStyle::SP_DirHomeIcon, this), QStringLiteral("Reset Venue"),
                                      resetWith(weak, [](SessionPageViewMdl &m) { unawaited(m.resetSelectedVenue(), lcSidebar); }), card.selector, this);
}

SessionPageSidebarItem *SessionPageSidebarFactory::_sessionCard()
{
    const auto model = _model.lock();
    // This is only reached through a non-empty session key, which needs a selected session, so the
    // dereference has a value.
    const auto &session = *model->selectedSession();
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *code = new QLabel(session.code.value_or(QStringLiteral("Unknown Code")), content);
    code->setTextFormat(Qt::PlainText);
    code->setObjectName(QStringLiteral("sessionCode"));
    column->addWidget(code);
    QList<QStringList> tags;
    for (const auto &topic : session.populateTopics)
        tags << topic->createDownloadId();
    // If the topics yield no download ids, no status view is added.
    const auto flat = ListHelper::unzipList(tags);
    if (!flat.isEmpty())
        column->addWidget(new DownloadStatusView(model->eventBus(), flat, DownloadStatusView::counterBuilder(), content));
    // The shared pointer converts to a weak one for resetWith, so the reset does not keep the
    // model alive.
    return new SessionPageSidebarItem(QStringLiteral("Session"), standardIcon(QStyle::SP_FileDialogDetailedView, this), QStringLiteral("Reset Session"),
                                      resetWith(model, [](SessionPageViewMdl &m) { m.resetSelectedSession(); }), content, this);
}
