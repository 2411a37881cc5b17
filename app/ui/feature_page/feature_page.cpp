/*
 * Shows the event's welcome in one centred label with the large display style. modelReady makes
 * the model follow configuration changes, and each render reads the welcome again.
 */
#include "feature_page.h"

#include "i18n/i18n.h"
#include "ui/theme_data/main_theme.h"

#include <QLabel>
#include <QVBoxLayout>

FeaturePage::FeaturePage(QWidget *parent, std::shared_ptr<FeaturePageViewMdl> model)
    : BaseView(parent, std::move(model))
    , _welcome(new QLabel(this))
{
    _welcome->setAlignment(Qt::AlignCenter);
    mainTheme().textTheme.displayLarge.applyTo(_welcome);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(_welcome);
}

QString FeaturePage::text() const
{
    return _welcome->text();
}

void FeaturePage::modelReady()
{
    model().init();
}

void FeaturePage::render()
{
    const auto welcome = model().eventWelcome();
    // A missing or empty welcome both fall back to the translated default text.
    _welcome->setText(welcome && !welcome->isEmpty() ? *welcome : I18n::of().featurePageWelcome());
}
