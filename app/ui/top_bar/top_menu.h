#pragma once

#include "top_bar_view_mdl.h"

#include <QList>

class QAbstractButton;
class QWidget;

// The menu buttons of the top bar for the sign-in state of `model`, made as children of `parent`.
QList<QAbstractButton *> topMenu(const std::shared_ptr<TopBarViewMdl> &model, QWidget *parent);
// The page each menu entry leads to.
Page menuPage(MenuPage page);
