#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QVBoxLayout;
class SessionPageSidebarItem;
class SessionPageViewMdl;

// The session room's sidebar while a date is chosen: a card for each choice made (date, venue,
// session) with its reset button, the session's download state, and below them the chat panel.
// It lives as long as a date is chosen, so the chat panel keeps what is being typed; refresh()
// builds anew only the cards whose content changed.
class SessionPageSidebarFactory : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 260;

    explicit SessionPageSidebarFactory(const std::shared_ptr<SessionPageViewMdl> &model, QWidget *parent = nullptr);

    // Brings the cards up to date with the model. Whether a choice or a reset can be made now
    // (not while loading, no other date or venue while a session is open) is set on the cards in
    // place.
    void refresh();

private:
    struct Card {
        QStringList shown;
        QPointer<SessionPageSidebarItem> item;
        QPointer<QComboBox> selector;
    };
    // Puts the card at `index` when `key` is not empty, built by `build` unless it shows `key` already.
    void _place(Card &card, int index, const QStringList &key, const std::function<SessionPageSidebarItem *(Card &)> &build);
    SessionPageSidebarItem *_dateCard(Card &card);
    SessionPageSidebarItem *_venueCard(Card &card);
    SessionPageSidebarItem *_sessionCard();

    std::weak_ptr<SessionPageViewMdl> _model;
    QVBoxLayout *_layout;
    Card _date;
    Card _venue;
    Card _session;
};
