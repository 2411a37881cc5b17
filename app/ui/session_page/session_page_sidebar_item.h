#pragma once

#include "ui/theme_data/rounded_card.h"

#include <QIcon>

#include <functional>

class QToolButton;
class QVBoxLayout;

// One card of the session room's sidebar: an icon and a title, at the far end a reset button when
// there is a reset action, and the content below.
class SessionPageSidebarItem : public RoundedCard {
    Q_OBJECT

public:
    SessionPageSidebarItem(const QString &title, const QIcon &icon, const QString &resetTooltip, std::function<void()> reset,
                           QWidget *content, QWidget *parent = nullptr);

    QToolButton *resetButton() const { return _reset; }

private:
    QToolButton *_reset = nullptr;
};
