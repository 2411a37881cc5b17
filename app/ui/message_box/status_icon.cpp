/*
 * Draws a status icon of fixed size: a coloured disc and a white mark on it. Every coordinate is a
 * fraction of `side`, so changing `side` scales the whole drawing.
 */
#include "status_icon.h"

#include <QPainter>
#include <QPainterPath>

StatusIcon::StatusIcon(MessageStatus status, QWidget *parent)
    : QWidget(parent)
    , _status(status)
{
    setFixedSize(side, side);
}

QColor StatusIcon::colorOf(MessageStatus status)
{
    switch (status) {
    case MessageStatus::error:
        return QColor(0xD3, 0x2F, 0x2F);
    case MessageStatus::warning:
        return QColor(0xF5, 0x7C, 0x00);
    case MessageStatus::tips:
        return QColor(0x38, 0x8E, 0x3C);
    }
    // A value outside the three listed statuses is drawn in black.
    return Qt::black;
}

void StatusIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = colorOf(_status);
    const qreal s = side;

    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // The disc is inset by 6% on each side; for a side of 70 px, it spans 4.2 to 65.8 px.
    painter.drawEllipse(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88));

    // The stroke is 10% of the side, 7 px at 70 px, with round caps.
    QPen mark(Qt::white, s * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(mark);
    painter.setBrush(Qt::NoBrush);
    switch (_status) {
    case MessageStatus::error:
        painter.drawLine(QPointF(s * 0.34, s * 0.34), QPointF(s * 0.66, s * 0.66));
        painter.drawLine(QPointF(s * 0.66, s * 0.34), QPointF(s * 0.34, s * 0.66));
        break;
    case MessageStatus::warning:
        painter.drawLine(QPointF(s * 0.5, s * 0.26), QPointF(s * 0.5, s * 0.58));
        // With the round-cap pen, the point is drawn as a round dot as wide as the stroke.
        painter.drawPoint(QPointF(s * 0.5, s * 0.74));
        break;
    case MessageStatus::tips: {
        QPainterPath check;
        check.moveTo(s * 0.3, s * 0.52);
        check.lineTo(s * 0.44, s * 0.66);
        check.lineTo(s * 0.72, s * 0.36);
        painter.drawPath(check);
        break;
    }
    }
}
