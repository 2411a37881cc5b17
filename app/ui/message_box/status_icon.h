#pragma once

#include "core/models/message.h"

#include <QWidget>

// The 70-pixel icon of a message's status: a red crossed circle for an error, an orange
// exclamation mark in a circle for a warning, a green check mark in a circle for tips.
class StatusIcon : public QWidget {
    Q_OBJECT

public:
    static constexpr int side = 70;

    explicit StatusIcon(MessageStatus status, QWidget *parent = nullptr);

    static QColor colorOf(MessageStatus status);
    MessageStatus status() const { return _status; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MessageStatus _status;
};
