/*
 * A page holding only its title, centred in the display-medium style and filling the page.
 */
#include "placeholder_page.h"

#include "ui/theme_data/main_theme.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(const QString &title, QWidget *parent)
    : QWidget(parent)
{
    auto *label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("placeholderTitle"));
    label->setAlignment(Qt::AlignCenter);
    mainTheme().textTheme.displayMedium.applyTo(label);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
}
