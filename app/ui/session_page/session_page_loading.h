#pragma once

#include <QWidget>

class SessionPageViewMdl;

// What the date and venue views show while the session room is busy: the loading wave and, below
// it, the start-up countdown ("N seconds until timeout", or the network error once it ran out).
class SessionPageLoading : public QWidget {
    Q_OBJECT

public:
    SessionPageLoading(const SessionPageViewMdl &model, bool withCountdown, QWidget *parent = nullptr);

    static QString countdownText(int countdown);
};
