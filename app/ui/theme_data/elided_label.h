#pragma once

#include <QLabel>

// A one-line label of plain text that gives way in the middle when it is too narrow, so that the
// start and the end of a long name (a file's sequence and its extension) stay readable. The whole
// text is its tooltip and its accessible name; text() is what is shown.
class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(const QString &text, QWidget *parent = nullptr);

    const QString &fullText() const { return _fullText; }

    // As wide as the whole text, and as narrow as the ellipsis: the layout decides.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _elide();

    QString _fullText;
};
