#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// For start-up benchmarks: ends the program once `widget` has been painted for the first time.
// The host installs it only when STAVO_QUIT_AFTER_FIRST_FRAME is set.
class FirstFrameProbe : public QObject {
    Q_OBJECT

public:
    static bool requested();

    explicit FirstFrameProbe(QObject *parent = nullptr);
    void watch(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> _widget;
};
