#include "login_page.h"

#include "i18n/i18n.h"
#include "ui/theme_data/main_theme.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

LoginPage::LoginPage(QWidget *parent)
    : QWidget(parent)
    , _title(new QLabel(this))
{
    _title->setObjectName(QStringLiteral("loginTitle"));
    _title->setAlignment(Qt::AlignCenter);
    mainTheme().textTheme.displayLarge.applyTo(_title);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(_title);
    _render();
}

void LoginPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        _render();
    QWidget::changeEvent(event);
}

void LoginPage::_render()
{
    _title->setText(I18n::of().loginPageLogin());
}
