#include "clickable_frame.h"

#include <QLabel>
#include <QMouseEvent>

ClickableFrame::ClickableFrame(std::function<void()> action, QWidget *parent)
    : QFrame(parent)
    , _action(std::move(action))
{
    setCursor(Qt::PointingHandCursor);
}

QLabel *ClickableFrame::plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    return label;
}

void ClickableFrame::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _action)
        _action();
    QFrame::mouseReleaseEvent(event);
}
