#pragma once

#include <QString>

class QFrame;
class QPushButton;
class QWidget;

// Small pieces the chat pages share.
namespace ChatPageParts {
// A flat text button of size 12; red while `alert`.
QPushButton *textButton(const QString &name, QWidget *parent);
void setAlert(QPushButton *button, const QString &text, bool alert);
QFrame *divider(bool vertical, QWidget *parent);
} // namespace ChatPageParts
