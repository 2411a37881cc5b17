#pragma once

#include "ui/theme_data/rounded_card.h"

#include <functional>

class QLabel;

// A card of the session room that runs its action when clicked (a release inside it). Assistive
// technologies see it as a button with a press action.
class ClickableFrame : public RoundedCard {
    Q_OBJECT

public:
    explicit ClickableFrame(std::function<void()> action, QWidget *parent = nullptr);

    // Runs the card's action, as a click does.
    void press();

    // A label showing `text` as plain text, wrapped: names and notes come from the server.
    static QLabel *plainLabel(const QString &text, QWidget *parent);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> _action;
};
