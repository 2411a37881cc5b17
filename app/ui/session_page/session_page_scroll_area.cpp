#include "session_page_scroll_area.h"

SessionPageScrollArea::SessionPageScrollArea(QWidget *parent)
    : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
}

QSize SessionPageScrollArea::sizeHint() const
{
    // QScrollArea's own bound on what it proposes.
    const int h = qMax(10, fontMetrics().height());
    return QSize(36 * h, 24 * h);
}
