#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <optional>

// The loading indicator of the program's pages: a centred wave of three bars, 30 pixels high,
// one cycle every 1.2 seconds, in the given colour or the theme's primary colour. It animates only
// while shown: a hidden one must not wake the program.
class LoadingProgressWave : public QWidget {
    Q_OBJECT

public:
    static constexpr int barCount = 3;
    static constexpr int height = 30;
    static constexpr int cycleMs = 1200;

    explicit LoadingProgressWave(std::optional<QColor> color = std::nullopt, QWidget *parent = nullptr);

    QColor color() const { return _color; }
    QSize sizeHint() const override;
    // The height of bar `index` (0 to 2), in [0.4, 1] of the full height, at `elapsedMs`.
    static qreal barScale(int index, qint64 elapsedMs);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor _color;
    QElapsedTimer _clock;
    QTimer _frames;
};
