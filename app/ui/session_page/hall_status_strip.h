#pragma once

#include <QFrame>

class HallStatus;
class QLabel;

// The hall's status in one coloured strip, readable from across the room: green when ready, amber
// while working, red when it needs attention, with the verdict in large type and the details
// beside it. Its accessible name carries the same words. Follows the status it is given.
class HallStatusStrip : public QFrame {
    Q_OBJECT

public:
    explicit HallStatusStrip(const HallStatus *status, QWidget *parent = nullptr);

private:
    void _show();

    const HallStatus *_status;
    QLabel *_verdict;
    QLabel *_details;
};
