#include "view_models.h"

#include "base_and_locator/locator.h"
#include "core/models/event_registration.h"
#include "core/models/queries.h"
#include "core/models/session.h"
#include "core/models/stavo.h"
#include "core/utilities/auth_helper.h"
#include "core/utilities/download_file_helper.h"
#include "core/utilities/programme_store.h"
#include "core/utilities/event_take_up.h"
#include "core/utilities/root_layout_page_helper.h"
#include "core/utilities/stavo_helper.h"
#include "nv_app_config/app_config_service.h"
#include "nv_config/nv_config_view_mdl.h"
#include "nv_event_bus/event_bus.h"
#include "nv_network_client/network_api_service.h"
#include "nv_socket_api/socket_helper.h"
#include "nv_status_bar/nv_status_bar_helper.h"
#include "nv_status_bar/nv_status_bar_view_mdl.h"
#include "nv_version_service/version_service.h"
#include "plugin_api/host_plugins.h"
#include "ui/download_status/download_status_view_mdl.h"
#include "ui/feature_page/feature_page_view_mdl.h"
#include "ui/home_page/home_page_view_mdl.h"
#include "ui/login_page/login_page_view_mdl.h"
#include "ui/root_layout/root_layout_body_view_mdl.h"
#include "ui/session_page/session_page_view_mdl.h"
#include "ui/top_bar/top_bar_view_mdl.h"

namespace {

// Each view model is handed the services it uses when it is made.
template<typename T>
void factory(std::function<std::shared_ptr<T>()> make)
{
    Locator::instance().registerFactory<T>(std::move(make));
}

} // namespace

void setupViewModels()
{
    factory<FeaturePageViewMdl>([] { return std::make_shared<FeaturePageViewMdl>(locate<StavoHelper>()); });
    factory<HomePageViewMdl>([] { return std::make_shared<HomePageViewMdl>(locate<AuthHelper>()); });
    factory<LoginPageViewMdl>([] {
        return std::make_shared<LoginPageViewMdl>(LoginPageViewMdl::Services{
            .config = locate<AppConfigService>(),
            .registration = locate<EventRegistration>(),
            .auth = locate<AuthHelper>(),
            .stavos = locate<StavoHelper>(),
            .takeUp = locate<EventTakeUp>(),
            .mainLink = locate<SocketHelper>(),
            .pageHelper = locate<RootLayoutPageHelper>(),
            .connectivity = locate<ConnectivityPlugin>(),
        });
    });
    factory<TopBarViewMdl>([] {
        return std::make_shared<TopBarViewMdl>(TopBarViewMdl::Services{
            .versionService = locate<VersionService>(),
            .auth = locate<AuthHelper>(),
            .config = locate<AppConfigService>(),
            .registration = locate<EventRegistration>(),
            .topBars = locate<TopBarHelper>(),
            .pageHelper = locate<RootLayoutPageHelper>(),
            .hotKeys = locate<HotKeyPlugin>(),
            .takeUp = locate<EventTakeUp>(),
        });
    });
    factory<NvStatusBarViewmdl>([] { return std::make_shared<NvStatusBarViewmdl>(locate<NvStatusBarHelper>()); });
    factory<RootLayoutBodyViewMdl>([] { return std::make_shared<RootLayoutBodyViewMdl>(locate<RootLayoutPageHelper>()); });
    factory<NvConfigViewMdl>([] { return std::make_shared<NvConfigViewMdl>(); });
    factory<DownloadStatusViewMdl>([] { return std::make_shared<DownloadStatusViewMdl>(); });
    factory<SessionPageViewMdl>([] {
        return std::make_shared<SessionPageViewMdl>(SessionPageViewMdl::Services{
            .sessionRepo = std::make_shared<RepoService<Session, SessionQuery>>(locate<NetworkApiService<Session, SessionQuery>>()),
            .config = locate<AppConfigService>(),
            .stavo = locate<Stavo>(),
            .mainLink = locate<SocketHelper>(),
            .downloadFileHelper = locate<DownloadFileHelper>(),
            .eventBus = locate<EventBus>(),
            .launcher = locate<BrowserPlugin>(),
            .programmeStore = locate<ProgrammeStore>(),
            .permissions = locate<PermissionPlugin>(),
        });
    });
}
