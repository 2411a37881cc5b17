/*
 * Draws a loading wave of bars that grow and shrink in turn. A timer repaints the widget every 16
 * ms, but only while it is shown; each paint works out every bar's height from the time passed
 * since the widget was made. barScale is a static, pure function of the bar's index and the time.
 */
#include "loading_progress_wave.h"

#include "ui/theme_data/main_theme.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace {
constexpr int barWidth = 6;
constexpr int barGap = 4;
constexpr int frameMs = 16;
} // namespace

LoadingProgressWave::LoadingProgressWave(std::optional<QColor> color, QWidget *parent)
    : QWidget(parent)
    , _color(color.value_or(mainTheme().primary))
{
    // The clock starts when the widget is made, so every wave begins its cycle at that moment.
    _clock.start();
    _frames.setInterval(frameMs);
    // A timeout repaints the widget, about 60 frames a second.
    connect(&_frames, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void LoadingProgressWave::showEvent(QShowEvent *event)
{
    _frames.start();
    QWidget::showEvent(event);
}

void LoadingProgressWave::hideEvent(QHideEvent *event)
{
    _frames.stop();
    QWidget::hideEvent(event);
}

QSize LoadingProgressWave::sizeHint() const
{
    // 3 bars of 6 pixels and 2 gaps of 4 make the hint 26 pixels wide and 30 high.
    return {barCount * barWidth + (barCount - 1) * barGap, height};
}

qreal LoadingProgressWave::barScale(int index, qint64 elapsedMs)
{
    // Each bar runs the same cycle, a fifth of it later than the one before.
    const qreal phase = std::fmod(elapsedMs / qreal(cycleMs) - index * 0.2 + 1.0, 1.0);
    // The cosine turns the phase into a smooth rise and fall: phase 0 gives 0.4 and phase 0.5
    // gives 1.0. At 0 ms bar 1 has phase 0.8 and a scale of about 0.61.
    return 0.4 + 0.6 * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * phase));
}

void LoadingProgressWave::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_color);
    const auto hint = sizeHint();
    // The bars are centred sideways in whatever width the widget gets.
    const qreal left = (width() - hint.width()) / 2.0;
    // The class constant `height` hides QWidget::height(), so the widget's real height must be
    // named in full.
    const qreal middle = this->QWidget::height() / 2.0;
    for (int i = 0; i < barCount; ++i) {
        const qreal barHeight = height * barScale(i, _clock.elapsed());
        painter.drawRoundedRect(QRectF(left + i * (barWidth + barGap), middle - barHeight / 2, barWidth, barHeight), 2, 2);
    }
}
