#pragma once

#include <QColor>
#include <QIcon>
#include <QWidget>

#include <functional>

class QLabel;

// The chip of the speaker page: a text on a background (transparent when none), an optional thin
// dark outline, corners of radius 6, an optional small leading icon and an optional tap action.
class SpeakerPageDecoratedBox : public QWidget {
    Q_OBJECT

public:
    struct Style {
        QColor background = Qt::transparent;
        bool outline = false;
        QIcon icon;
        QColor textColor = Qt::black;
    };

    SpeakerPageDecoratedBox(const QString &text, Style style, std::function<void()> onTap = {}, QWidget *parent = nullptr);

    QLabel *label() const { return _label; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Style _style;
    std::function<void()> _onTap;
    QLabel *_label;
};
