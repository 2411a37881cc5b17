/*
 * Computes a session's upload share once, at construction, and paints it as a ring with the count
 * in the middle. The constructor turns the uploaded and total topic counts into a fraction, stored
 * in `_value`, and into a label joined by the caller's separator. `paintEvent` draws the full
 * background ring, then an arc for the fraction, then the centred label. All drawing goes through
 * `drawCached`, under a key built from every input the picture uses.
 */
#include "upload_progress_circle.h"

#include "core/models/session.h"
#include "ui/theme_data/cached_drawing.h"

#include <QPainter>

QColor UploadProgressCircle::ringColor()
{
    return QColor(0x4c, 0xaf, 0x50);
}

QColor UploadProgressCircle::backgroundColor()
{
    return QColor(0xe5, 0x73, 0x73);
}

UploadProgressCircle::UploadProgressCircle(const Session &session, const QString &separator, QWidget *parent)
    : QWidget(parent)
{
    const auto total = session.totalTopics();
    const auto uploaded = session.totalUploadedTopics();
    // A session with no topics gets 0 rather than dividing by zero, so no arc is drawn; 3 uploaded
    // of 4 gives 0.75.
    _value = total == 0 ? 0.0 : double(uploaded) / total;
    _label = QString::number(uploaded) + separator + QString::number(total);
    setFixedSize(side, side);
    setObjectName(QStringLiteral("uploadProgressCircle"));
    setAccessibleName(_label);
}

void UploadProgressCircle::paintEvent(QPaintEvent *)
{
    const auto text = palette().color(QPalette::WindowText);
    // The key combines the value, the text colour, the font and the label, so a change to any of
    // them yields a different key.
    const auto key = QStringLiteral("uploadCircle:%1:%2:%3:").arg(_value).arg(text.rgba()).arg(font().key()) + _label;
    drawCached(this, key, [this, text](QPainter &painter) {
        // The ring is inset by half the stroke on every side so the pen stays inside the widget:
        // with side 65 and stroke 8, its centre line runs on a 57 by 57 rectangle starting at (4,
        // 4).
        const QRectF ring = QRectF(rect()).adjusted(stroke / 2.0, stroke / 2.0, -stroke / 2.0, -stroke / 2.0);
        painter.setPen(QPen(backgroundColor(), stroke));
        painter.drawEllipse(ring);
        if (_value > 0) {
            // Angles are in sixteenths of a degree; a flat cap keeps the arc's ends from reaching
            // past the share, and 0.75 gives a span of -4320, i.e. 270 degrees.
            painter.setPen(QPen(ringColor(), stroke, Qt::SolidLine, Qt::FlatCap));
            // From the top, clockwise.
            painter.drawArc(ring, 90 * 16, -int(_value * 360 * 16));
        }
        painter.setPen(text);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, _label);
    });
}
