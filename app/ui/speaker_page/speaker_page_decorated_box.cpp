/*
 * Draws a rounded chip itself in paintEvent and places an optional 14-pixel icon and a plain-text
 * label inside it; a left-button release within the chip runs the tap action.
 */
#include "speaker_page_decorated_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

SpeakerPageDecoratedBox::SpeakerPageDecoratedBox(const QString &text, Style style, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
    , _style(std::move(style))
    , _onTap(std::move(onTap))
    , _label(new QLabel(text, this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->setSpacing(4);
    if (!_style.icon.isNull()) {
        auto *icon = new QLabel(this);
        icon->setPixmap(_style.icon.pixmap(14, 14));
        layout->addWidget(icon);
    }
    // Texts here come from the server.
    _label->setTextFormat(Qt::PlainText);
    // The text colour is set through a style sheet, using the colour's #rrggbb name.
    _label->setStyleSheet(QStringLiteral("color: %1;").arg(_style.textColor.name()));
    layout->addWidget(_label);
    setAccessibleName(text);
    // The hand cursor appears only when there is an action.
    if (_onTap)
        setCursor(Qt::PointingHandCursor);
}

void SpeakerPageDecoratedBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Insetting by half a pixel puts the one-pixel outline on pixel centres, so it is drawn inside
    // the widget instead of being clipped at its edge.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(path, _style.background);
    if (_style.outline) {
        painter.setPen(QPen(QColor(0x42, 0x42, 0x42), 1));
        painter.drawPath(path);
    }
}

void SpeakerPageDecoratedBox::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the chip, as after dragging off it, runs nothing; other cases go to
    // QWidget, which ignores the event so the parent may take it.
    if (_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        _onTap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
