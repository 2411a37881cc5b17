#pragma once

#include <QFont>
#include <QHash>
#include <QLabel>

// A label of plain text that wraps (names and notes come from the server: never rich text). It
// remembers its height for the widths the layouts ask about: a layout asks each label several
// times per pass, and the toolkit's label lays its text out anew on each question.
class WrappedLabel : public QLabel {
    Q_OBJECT

public:
    explicit WrappedLabel(const QString &text, QWidget *parent = nullptr);

    int heightForWidth(int width) const override;

private:
    mutable QHash<int, int> _heights;
    mutable QString _measuredText;
    mutable QFont _measuredFont;
    mutable QMargins _measuredMargins;
};
