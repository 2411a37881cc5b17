/*
 * Keeps the whole text aside and shows a middle-elided copy of it, recomputed whenever the
 * contents width, the font or the style changes. The size hints come from the whole text for the
 * preferred width and from a single ellipsis for the minimum, so the layout can choose any width
 * between them.
 */
#include "elided_label.h"

#include <QEvent>

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent)
    : QLabel(parent)
    , _fullText(text)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setToolTip(text);
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The first resize elides again with the width the layout actually gives.
    _elide();
}

QSize ElidedLabel::sizeHint() const
{
    const auto margins = contentsMargins();
    return QSize(fontMetrics().horizontalAdvance(_fullText) + margins.left() + margins.right(), QLabel::minimumSizeHint().height());
}

QSize ElidedLabel::minimumSizeHint() const
{
    const auto margins = contentsMargins();
    // U+2026 is the horizontal ellipsis, so the label may shrink to that one character plus its
    // margins.
    return QSize(fontMetrics().horizontalAdvance(QChar(0x2026)) + margins.left() + margins.right(), QLabel::minimumSizeHint().height());
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    _elide();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        _elide();
}

void ElidedLabel::_elide()
{
    const auto shown = fontMetrics().elidedText(_fullText, Qt::ElideMiddle, contentsRect().width());
    // Skipping an unchanged text avoids setText's relayout and repaint on every resize.
    if (shown != text())
        setText(shown);
}
