#pragma once

#include <QColor>
#include <QFrame>
#include <QLabel>

// A rounded card that draws its own background and border. The session room builds dozens of cards
// on each change; a style sheet on them would make the toolkit match its rules against every widget
// inside, which costs more than building the cards.
struct CardLook {
    QColor fill = Qt::white;
    QColor border = QColor(0xd0, 0xd0, 0xd0); // invalid: no border
    qreal radius = 8;
    int borderWidth = 1;

    void paint(QWidget *widget) const;
};

class RoundedCard : public QFrame {
    Q_OBJECT

public:
    using Look = CardLook;

    explicit RoundedCard(QWidget *parent = nullptr);
    RoundedCard(const Look &look, QWidget *parent = nullptr);

    const Look &look() const { return _look; }
    void setLook(const Look &look);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look _look;
};

// Plain text on a rounded background of its own: a tag, a number in a box. `padding` goes around
// the text.
class RoundedLabel : public QLabel {
    Q_OBJECT

public:
    RoundedLabel(const QString &text, const CardLook &look, QMargins padding, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CardLook _look;
};
