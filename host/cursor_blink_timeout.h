#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

// Stops the text cursor's blinking after a while without keyboard or mouse input, as desktops do,
// so that an idle window leaves the program asleep; the next input makes it blink again. The
// cursor stays drawn meanwhile.
class CursorBlinkTimeout : public QObject {
public:
    static constexpr std::chrono::milliseconds defaultTimeout = std::chrono::seconds(10);

    explicit CursorBlinkTimeout(std::chrono::milliseconds timeout = defaultTimeout, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int _flashTime;
    QTimer _idle;
};
