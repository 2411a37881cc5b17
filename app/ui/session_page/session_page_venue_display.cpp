/*
 * Fills the venue grid from venueTiles(). While the model is loading, only a busy view is shown;
 * otherwise each group becomes a tile titled with its room name, laid out three to a row.
 */
#include "session_page_venue_display.h"

#include "nv_async/unawaited.h"
#include "session_page_loading.h"
#include "session_page_tile.h"
#include "session_page_view_mdl.h"

Q_LOGGING_CATEGORY(lcVenueDisplay, "SessionPageVenueDisplay")

SessionPageVenueDisplay::SessionPageVenueDisplay(const std::shared_ptr<SessionPageViewMdl> &model, QWidget *parent)
    : SessionPageGridView(QStringLiteral("SELECT VENUE"), model->venueTiles().total, parent)
{
    setObjectName(QStringLiteral("sessionPageVenueDisplay"));
    if (model->isLoading()) {
        showBusy(new SessionPageLoading(*model, true));
        return;
    }
    QList<SessionPageTile *> tiles;
    auto *holder = tileParent();
    std::weak_ptr<SessionPageViewMdl> weak = model;
    for (const auto &group : model->venueTiles().groups) {
        // The tile holds a weak pointer and the venue by value, so a click after the model is gone
        // does nothing.
        tiles << new SessionPageTile(SessionPageViewMdl::roomName(group.venue), group, [weak, venue = group.venue] {
            if (const auto m = weak.lock())
                unawaited(m->selectVenue(venue), lcVenueDisplay);
        }, holder);
    }
    showTiles(tiles, columns, spacing);
}
