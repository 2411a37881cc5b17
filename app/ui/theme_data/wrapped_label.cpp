/*
 * Wraps plain text and memoises heightForWidth per width, dropping the memo when the text, font or
 * margins change.
 */
#include "wrapped_label.h"

WrappedLabel::WrappedLabel(const QString &text, QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setWordWrap(true);
}

int WrappedLabel::heightForWidth(int width) const
{
    constexpr int remembered = 8;
    // Once 8 widths are held, the next question clears them all, even for a known width, which
    // keeps the memo small.
    if (text() != _measuredText || font() != _measuredFont || contentsMargins() != _measuredMargins || _heights.size() >= remembered) {
        _heights.clear();
        _measuredText = text();
        _measuredFont = font();
        _measuredMargins = contentsMargins();
    }
    if (const auto known = _heights.constFind(width); known != _heights.cend())
        return *known;
    const int height = QLabel::heightForWidth(width);
    _heights.insert(width, height);
    return height;
}
