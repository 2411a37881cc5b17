#pragma once

#include "core/models/message.h"

#include <QTimer>
#include <QWidget>

#include <memory>

class QLabel;

// "OK (5)": counts the message's duration down by one every second and runs its action when the
// count reaches zero, or at once when tapped. The action runs once.
class MessageSingleActionButton : public QWidget {
    Q_OBJECT

public:
    explicit MessageSingleActionButton(std::shared_ptr<const MessageSingleAction> message, QWidget *parent = nullptr);

    int remainingSeconds() const { return _remaining; }
    QString text() const;
    void tap();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _tick();
    void _run();
    void _render();

    std::shared_ptr<const MessageSingleAction> _message;
    int _remaining;
    bool _done = false;
    QTimer _countdown;
    QLabel *_label;
};
