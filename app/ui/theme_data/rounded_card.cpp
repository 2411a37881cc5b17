/*
 * RoundedCard and RoundedLabel both paint their background through CardLook. CardLook draws a
 * rounded rectangle with an optional fill and border, and drawCached reuses the picture for every
 * widget with the same look and size.
 */
#include "rounded_card.h"

#include "cached_drawing.h"

#include <QPainter>

RoundedCard::RoundedCard(QWidget *parent)
    : RoundedCard(Look{}, parent)
{
}

RoundedCard::RoundedCard(const Look &look, QWidget *parent)
    : QFrame(parent)
    , _look(look)
{
}

void RoundedCard::setLook(const Look &look)
{
    _look = look;
    // The new look makes a new cache key, so the old pixmap is not reused.
    update();
}

void RoundedCard::paintEvent(QPaintEvent *)
{
    _look.paint(this);
}

void CardLook::paint(QWidget *widget) const
{
    // Every field that changes the picture is part of the key; an invalid colour counts as 0.
    const auto key = QStringLiteral("card:%1:%2:%3:%4").arg(fill.isValid() ? fill.rgba() : 0).arg(border.isValid() ? border.rgba() : 0).arg(radius).arg(borderWidth);
    drawCached(widget, key, [this, widget](QPainter &painter) {
        const bool bordered = border.isValid() && borderWidth > 0;
        // The pen is centred on the outline, so a 2-pixel border is inset by 1 to stay inside the
        // widget.
        const qreal inset = bordered ? borderWidth / 2.0 : 0;
        painter.setPen(bordered ? QPen(border, borderWidth) : QPen(Qt::NoPen));
        painter.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
        painter.drawRoundedRect(QRectF(widget->rect()).adjusted(inset, inset, -inset, -inset), radius, radius);
    });
}

RoundedLabel::RoundedLabel(const QString &text, const CardLook &look, QMargins padding, QWidget *parent)
    : QLabel(parent)
    , _look(look)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setContentsMargins(padding);
}

void RoundedLabel::paintEvent(QPaintEvent *event)
{
    _look.paint(this);
    // The background is painted first, and the label then draws its text over it.
    QLabel::paintEvent(event);
}
