#pragma once

class QWidget;

// The application's navigator: full-window pages over the root, top bar included. Without a root
// (a screen shown on its own) a pushed page becomes a window of its own.
namespace Navigator {
void push(QWidget *page);
void pop(QWidget *page);
} // namespace Navigator
