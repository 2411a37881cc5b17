#pragma once

#include <QScrollArea>

// The scroll area of the session room's lists and grids, which always take the room they are
// given: it proposes the largest size a scroll area proposes without measuring its contents
// first, so a new screen is measured once, when it is laid out, not twice.
class SessionPageScrollArea : public QScrollArea {
    Q_OBJECT

public:
    explicit SessionPageScrollArea(QWidget *parent = nullptr);

    QSize sizeHint() const override;
};
