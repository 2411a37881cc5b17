#include "feature_page_view_mdl.h"

#include "base_and_locator/locator.h"
#include "core/models/stavo.h"

FeaturePageViewMdl::FeaturePageViewMdl(std::shared_ptr<const Stavo> stavo)
    : _stavo(stavo ? std::move(stavo) : locate<Stavo>())
{
}

std::optional<QString> FeaturePageViewMdl::eventWelcome() const
{
    if (!_stavo->appSetting)
        return std::nullopt;
    return _stavo->appSetting->messageWelcome;
}
