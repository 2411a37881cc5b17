#pragma once

#include "session_page_grid_view.h"

#include <memory>

class SessionPageViewMdl;

// "SELECT VENUE": one tile per venue of the selected date, by name; a tile selects its venue.
class SessionPageVenueDisplay : public SessionPageGridView {
    Q_OBJECT

public:
    static constexpr int columns = 3;
    static constexpr int spacing = 4;

    explicit SessionPageVenueDisplay(const std::shared_ptr<SessionPageViewMdl> &model, QWidget *parent = nullptr);
};
