/*
 * Fills the grid view with one tile per date group from the model, or with a busy indicator and
 * countdown while the model is loading.
 */
#include "session_page_date_display.h"

#include "nv_async/unawaited.h"
#include "session_page_loading.h"
#include "session_page_tile.h"
#include "session_page_view_mdl.h"

Q_LOGGING_CATEGORY(lcDateDisplay, "SessionPageDateDisplay")

SessionPageDateDisplay::SessionPageDateDisplay(const std::shared_ptr<SessionPageViewMdl> &model, QWidget *parent)
    : SessionPageGridView(QStringLiteral("SELECT DATE"), model->dateTiles().total, parent)
{
    setObjectName(QStringLiteral("sessionPageDateDisplay"));
    if (model->isLoading()) {
        // While loading, no tiles are built, but the title and total circle still show.
        showBusy(new SessionPageLoading(*model, true));
        return;
    }
    QList<SessionPageTile *> tiles;
    auto *holder = tileParent();
    // Each tile holds only a weak reference, so a click after the model is gone does nothing.
    std::weak_ptr<SessionPageViewMdl> weak = model;
    for (const auto &group : model->dateTiles().groups) {
        const auto text = group.date.date && !group.date.date->isEmpty() ? *group.date.date : QStringLiteral("Unknown Date");
        tiles << new SessionPageTile(text, group, [weak, date = group.date] {
            if (const auto m = weak.lock())
                unawaited(m->selectDate(date), lcDateDisplay);
        }, holder);
    }
    showTiles(tiles, columns, spacing);
}
