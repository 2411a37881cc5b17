/*
 * Builds the small styled widgets that the chat pages share.
 */
#include "chat_page_parts.h"

#include <QFrame>
#include <QPushButton>

QPushButton *ChatPageParts::textButton(const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    setAlert(button, QString(), false);
    return button;
}

void ChatPageParts::setAlert(QPushButton *button, const QString &text, bool alert)
{
    // A null QString leaves the text as it is, as textButton relies on; an empty but non-null one
    // clears it.
    if (!text.isNull())
        button->setText(text);
    // The whole stylesheet is replaced on each call, so any other style set on the button is lost.
    button->setStyleSheet(QStringLiteral("QPushButton { font-size: 12px; padding: 2px 4px; color: %1; }")
                              .arg(alert ? QStringLiteral("#e53935") : QStringLiteral("#2e7d32")));
}

QFrame *ChatPageParts::divider(bool vertical, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(vertical ? QFrame::VLine : QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #dddddd;"));
    return line;
}
