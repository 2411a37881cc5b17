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
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcSidebar, "SessionPageSidebarFactory")

namespace {

// A selector of `items` showing `texts`, with `current` chosen; a choice runs `choose` with its index.
template<typename T>
QComboBox *selector(const QString &hint, const QList<T> &items, const QStringList &texts, const std::optional<T> &current, bool enabled,
                    std::function<void(const T &)> choose, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setPlaceholderText(hint);
    box->addItems(texts);
    box->setCurrentIndex(current ? int(items.indexOf(*current)) : -1);
    box->setEnabled(enabled);
    QObject::connect(box, &QComboBox::activated, box, [items, choose = std::move(choose)](int index) {
        if (index >= 0 && index < items.size())
            choose(items[index]);
    });
    return box;
}

} // namespace

SessionPageSidebarFactory::SessionPageSidebarFactory(const std::shared_ptr<SessionPageViewMdl> &model, QWidget *chatPanel, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sessionPageSidebar"));
    setFixedWidth(width);
    auto *layout = new QVBoxLayout(this);
    std::weak_ptr<SessionPageViewMdl> weak = model;
    const bool idle = !model->isLoading();
    const bool selectable = idle && !model->selectedSession();
    auto resetWith = [weak, idle](auto operation) -> std::function<void()> {
        if (!idle)
            return {};
        return [weak, operation] {
            if (const auto m = weak.lock())
                operation(*m);
        };
    };

    if (model->selectedDate()) {
        QStringList texts;
        for (const auto &date : model->dates())
            texts << (date.date && !date.date->isEmpty() ? *date.date : QStringLiteral("Unknown Date"));
        auto *dates = selector<SessionDate>(QStringLiteral("Select a date"), model->dates(), texts, model->selectedDate(), selectable,
                                            [weak](const SessionDate &date) {
                                                if (const auto m = weak.lock())
                                                    unawaited(m->selectDate(date), lcSidebar);
                                            }, this);
        dates->setObjectName(QStringLiteral("dateSelector"));
        layout->addWidget(new SessionPageSidebarItem(QStringLiteral("Date"), standardIcon(QStyle::SP_FileDialogContentsView, this),
                                                     QStringLiteral("Reset Date"),
                                                     resetWith([](SessionPageViewMdl &m) { unawaited(m.resetSelectedDate(), lcSidebar); }), dates, this));
    }
    if (model->selectedVenue()) {
        QStringList texts;
        for (const auto &venue : model->venues())
            texts << SessionPageViewMdl::roomName(venue);
        auto *venues = selector<SessionVenue>(QStringLiteral("Select a venue"), model->venues(), texts, model->selectedVenue(), selectable,
                                              [weak](const SessionVenue &venue) {
                                                  if (const auto m = weak.lock())
                                                      unawaited(m->selectVenue(venue), lcSidebar);
                                              }, this);
        venues->setObjectName(QStringLiteral("venueSelector"));
        layout->addWidget(new SessionPageSidebarItem(QStringLiteral("Venue"), standardIcon(QStyle::SP_DirHomeIcon, this),
                                                     QStringLiteral("Reset Venue"),
                                                     resetWith([](SessionPageViewMdl &m) { unawaited(m.resetSelectedVenue(), lcSidebar); }), venues, this));
    }
    if (const auto &session = model->selectedSession()) {
        auto *content = new QWidget(this);
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        auto *code = new QLabel(session->code.value_or(QStringLiteral("Unknown Code")), content);
        code->setTextFormat(Qt::PlainText);
        code->setObjectName(QStringLiteral("sessionCode"));
        column->addWidget(code);
        QList<QStringList> tags;
        for (const auto &topic : session->populateTopics)
            tags << topic->createDownloadId();
        const auto flat = ListHelper::unzipList(tags);
        if (!flat.isEmpty())
            column->addWidget(new DownloadStatusView(model->eventBus(), flat, DownloadStatusView::counterBuilder(), content));
        layout->addWidget(new SessionPageSidebarItem(QStringLiteral("Session"), standardIcon(QStyle::SP_FileDialogDetailedView, this),
                                                     QStringLiteral("Reset Session"),
                                                     resetWith([](SessionPageViewMdl &m) { m.resetSelectedSession(); }), content, this));
    }
    layout->addWidget(chatPanel ? chatPanel : new ChatPanel(model->chat(), this), 1);
    if (chatPanel)
        chatPanel->show();
}
