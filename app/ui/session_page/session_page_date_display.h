#pragma once

#include "session_page_grid_view.h"

#include <memory>

class SessionPageViewMdl;

// "SELECT DATE": one tile per date of the programme, ascending; a tile selects its date.
class SessionPageDateDisplay : public SessionPageGridView {
    Q_OBJECT

public:
    static constexpr int columns = 4;
    static constexpr int spacing = 8;

    explicit SessionPageDateDisplay(const std::shared_ptr<SessionPageViewMdl> &model, QWidget *parent = nullptr);
};
