/*
 * Gives the feature page the welcome text from the event's configuration and tells it when that
 * configuration changes.
 */
#include "feature_page_view_mdl.h"

#include "core/utilities/stavo_helper.h"

FeaturePageViewMdl::FeaturePageViewMdl(std::shared_ptr<StavoHelper> stavos)
    : _stavos(std::move(stavos))
{
}

void FeaturePageViewMdl::init()
{
    // Qt::UniqueConnection makes repeated init calls connect only once.
    connect(_stavos.get(), &StavoHelper::stavoChanged, this, &BaseViewMdl::notifyListeners, Qt::UniqueConnection);
}

std::optional<QString> FeaturePageViewMdl::eventWelcome() const
{
    const auto &stavo = *_stavos->stavo();
    if (!stavo.appSetting)
        return std::nullopt;
    return stavo.appSetting->messageWelcome;
}
