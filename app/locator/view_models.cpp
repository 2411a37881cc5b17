#include "view_models.h"

#include "base_and_locator/locator.h"
#include "ui/download_status/download_status_view_mdl.h"
#include "ui/feature_page/feature_page_view_mdl.h"
#include "nv_config/nv_config_view_mdl.h"
#include "nv_status_bar/nv_status_bar_helper.h"
#include "nv_status_bar/nv_status_bar_view_mdl.h"
#include "nv_version_service/version_service.h"
#include "ui/top_bar/top_bar_view_mdl.h"
#include "ui/home_page/home_page_view_mdl.h"
#include "ui/login_page/login_page_view_mdl.h"
#include "ui/root_layout/root_layout_body_view_mdl.h"

namespace {

template<typename T>
void factory()
{
    Locator::instance().registerFactory<T>([] { return std::make_shared<T>(); });
}

} // namespace

void setupViewModels()
{
    factory<FeaturePageViewMdl>();
    factory<HomePageViewMdl>();
    factory<LoginPageViewMdl>();
    Locator::instance().registerFactory<TopBarViewMdl>([] { return std::make_shared<TopBarViewMdl>(locate<VersionService>()); });
    Locator::instance().registerFactory<NvStatusBarViewmdl>([] { return std::make_shared<NvStatusBarViewmdl>(locate<NvStatusBarHelper>()); });
    factory<DownloadStatusViewMdl>();
    factory<RootLayoutBodyViewMdl>();
    factory<NvConfigViewMdl>();
}
