#include "feature_page_view_mdl.h"

FeaturePageViewMdl::FeaturePageViewMdl(std::optional<QString> eventWelcome)
    : _eventWelcome(std::move(eventWelcome))
{
}
