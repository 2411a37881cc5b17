#include "root.h"

#include "i18n/i18n.h"
#include "nv_navigation_service/navigation_service.h"
#include "ui/app_routes/app_routes.h"
#include "ui/root_layout/root_layout.h"
#include "ui/theme_data/main_theme.h"

#include <QPointer>
#include <QVBoxLayout>

Root::Root(QWidget *parent)
    : BaseView(parent, locate<RootViewMdl>())
    , _layout(new RootLayout(this))
{
    setObjectName(QStringLiteral("root"));
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(_layout);

    auto palette = this->palette();
    palette.setColor(QPalette::Window, mainTheme().pageBackground);
    palette.setColor(QPalette::Highlight, mainTheme().highlight);
    setPalette(palette);
    setAutoFillBackground(true);

    _initAppRouter();
    model().navigationService().setRootView(this);
    model().setLocaleChangeSlot([root = QPointer<Root>(this)](const QLocale &locale) {
        if (root)
            root->_onLocaleChange(locale);
    });
    // The toolkit's choice at start: the supported locale that best matches the system's.
    GeneratedLocalizationsDelegate::load(GeneratedLocalizationsDelegate::resolve(QLocale::system()));
}

void Root::_initAppRouter()
{
    AppRouterHelper::setupRoutes(AppRoutes::notFoundHandler(), AppRoutes::routes());
}

void Root::_onLocaleChange(const QLocale &locale)
{
    GeneratedLocalizationsDelegate::pick(locale);
    scheduleRender();
}

void Root::render()
{
    // Installing the new catalogue tells every widget that the language changed, so every
    // screen, top bar included, renders again at once.
    if (GeneratedLocalizationsDelegate::shouldReload())
        GeneratedLocalizationsDelegate::load(*GeneratedLocalizationsDelegate::currentLocale());
}
