/*
 * The root view. A stacked layout holds the RootLayout at index 0 and stacks pushed pages above
 * it. The constructor sets up the theme and routes, registers itself as the navigation root and
 * loads the start locale. A locale change only schedules a render, and render reloads the
 * catalogue when needed.
 */
#include "root.h"

#include "i18n/i18n.h"
#include "nv_navigation_service/navigation_service.h"
#include "ui/app_routes/app_routes.h"
#include "ui/root_layout/root_layout.h"
#include "ui/theme_data/main_theme.h"

#include <QPointer>
#include <QStackedLayout>

Root::Root(QWidget *parent)
    : BaseView(parent, locate<RootViewMdl>())
    , _layout(new RootLayout(this))
    , _pages(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("root"));
    _pages->setContentsMargins(0, 0, 0, 0);
    _pages->addWidget(_layout);

    auto palette = this->palette();
    palette.setColor(QPalette::Window, mainTheme().pageBackground);
    palette.setColor(QPalette::Highlight, mainTheme().highlight);
    setPalette(palette);
    setAutoFillBackground(true);

    _initAppRouter();
    model().navigationService().setRootView(this);
    // Through the QPointer, the slot does nothing once the root is destroyed.
    model().setLocaleChangeSlot([root = QPointer<Root>(this)](const QLocale &locale) {
        if (root)
            root->_onLocaleChange(locale);
    });
    // The language picked in an earlier run, else the supported locale nearest the system's.
    GeneratedLocalizationsDelegate::load(model().startLocale());
}

void Root::pushPage(QWidget *page)
{
    _pages->addWidget(page);
    _pages->setCurrentWidget(page);
}

void Root::popPage(QWidget *page)
{
    // Index 0 is the root layout and -1 means the page is not in the stack, so both are ignored.
    if (_pages->indexOf(page) <= 0)
        return;
    _pages->removeWidget(page);
    // The page is deleted once control returns to the event loop, so it can pop itself from its
    // own handler.
    page->deleteLater();
    // The last remaining page is shown: the one pushed before it, or the root layout.
    _pages->setCurrentIndex(_pages->count() - 1);
}

QWidget *Root::topPage() const
{
    return _pages->currentWidget();
}

void Root::_initAppRouter()
{
    AppRouterHelper::setupRoutes(AppRoutes::notFoundHandler(), AppRoutes::routes());
}

void Root::_onLocaleChange(const QLocale &locale)
{
    GeneratedLocalizationsDelegate::pick(locale);
    // The catalogue is not changed here; the render that follows loads it.
    scheduleRender();
}

void Root::render()
{
    // Installing the new catalogue tells every widget that the language changed, so every
    // screen, top bar included, renders again at once.
    if (GeneratedLocalizationsDelegate::shouldReload())
        GeneratedLocalizationsDelegate::load(*GeneratedLocalizationsDelegate::currentLocale());
}
