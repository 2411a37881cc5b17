/*
 * Registers with the process-wide Locator one factory per view model type; each factory is a
 * lambda that looks up the view model's services in the same Locator only when it runs. Nothing is
 * located while setupViewModels itself runs, so a service named here has to be registered before
 * the first view model of that type is made, not before this call. Helpers built with
 * std::make_shared inside a factory, rather than located, are new for every view model the factory
 * makes.
 */
#include "view_models.h"

#include "base_and_locator/locator.h"
#include "core/models/chat.h"
#include "core/models/event_registration.h"
#include "core/models/queries.h"
#include "core/models/session.h"
#include "core/models/stavo.h"
#include "core/models/topic.h"
#include "core/utilities/auth_helper.h"
#include "core/utilities/download_file_helper.h"
#include "core/utilities/event_take_up.h"
#include "core/utilities/file_storage_helper.h"
#include "core/utilities/header_helper.h"
#include "core/utilities/mime_helper.h"
#include "core/utilities/path_helper.h"
#include "core/utilities/programme_store.h"
#include "core/utilities/root_layout_page_helper.h"
#include "core/utilities/send_topic_update_helper.h"
#include "core/utilities/stavo_helper.h"
#include "core/utilities/topic_write_helper.h"
#include "nv_app_config/app_config_service.h"
#include "nv_config/nv_config_view_mdl.h"
#include "nv_docstore_client/docstore_client.h"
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
#include "ui/root/root_view_mdl.h"
#include "ui/root_layout/root_layout_body_view_mdl.h"
#include "ui/session_page/session_page_view_mdl.h"
#include "ui/settings_debug/settings_debug_view_mdl.h"
#include "ui/settings_language/settings_language_view_mdl.h"
#include "ui/settings_page/settings_page_view_mdl.h"
#include "ui/speaker_page/speaker_page_view_mdl.h"
#include "ui/top_bar/top_bar_view_mdl.h"
#include "ui/upload_dialog/upload_dialog_view_mdl.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

// Each view model is handed the services it uses when it is made.
template<typename T>
void factory(std::function<std::shared_ptr<T>()> make)
{
    // The template argument, not the lambda's type, decides which type the factory is filed under,
    // so locate<T>() for the same T reaches it.
    Locator::instance().registerFactory<T>(std::move(make));
}

} // namespace

// The order of the registrations below does not matter: no factory runs here, and each factory
// resolves its services only when it is called.
void setupViewModels()
{
    factory<FeaturePageViewMdl>([] { return std::make_shared<FeaturePageViewMdl>(locate<StavoHelper>()); });
    factory<HomePageViewMdl>([] { return std::make_shared<HomePageViewMdl>(locate<AuthHelper>()); });
    // Designated initializers must name the Services fields in their declaration order, and any
    // field left out is value-initialized, so dropping a line here gives the view model an empty
    // member instead of a compile error.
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
            .header = locate<HeaderHelper>(),
        });
    });
    factory<NvStatusBarViewmdl>([] { return std::make_shared<NvStatusBarViewmdl>(locate<NvStatusBarHelper>()); });
    factory<RootLayoutBodyViewMdl>([] { return std::make_shared<RootLayoutBodyViewMdl>(locate<RootLayoutPageHelper>()); });
    factory<NvConfigViewMdl>([] { return std::make_shared<NvConfigViewMdl>(); });
    factory<DownloadStatusViewMdl>([] { return std::make_shared<DownloadStatusViewMdl>(); });
    factory<SettingsPageViewMdl>([] { return std::make_shared<SettingsPageViewMdl>(locate<VersionService>(), locate<AppConfigService>()); });
    factory<SettingsLanguageViewMdl>([] { return std::make_shared<SettingsLanguageViewMdl>(locate<AppConfigService>(), locate<RootViewMdl>()); });
    // installFolder receives the address of PathHelper::instllPackagePath rather than a value it
    // produced, and endProgram is stored for the debug page to call later, so neither quits nor
    // reads anything while the factory runs.
    factory<SettingsDebugViewMdl>([] {
        return std::make_shared<SettingsDebugViewMdl>(SettingsDebugViewMdl::Services{
            .config = locate<AppConfigService>(),
            .downloads = locate<DownloadFileHelper>(),
            .codeSignature = locate<CodeSignaturePlugin>(),
            .installFolder = &PathHelper::instllPackagePath,
            // Queued: the page shows its last text first.
            .endProgram = [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); },
        });
    });
    // topicWriter and topicUpdates are constructed here, so every SpeakerPageViewMdl gets its own
    // TopicWriteHelper and SendTopicUpdateHelper; the Stavo handed to the writer comes from a
    // second locate<Stavo>() call, made at the same moment as the one for the stavo field.
    factory<SpeakerPageViewMdl>([] {
        return std::make_shared<SpeakerPageViewMdl>(SpeakerPageViewMdl::Services{
            .topicService = locate<NetworkApiService<Topic, TopicQuery>>(),
            .registrationService = locate<NetworkApiService<EventRegistration, EventRegistrationQuery>>(),
            .stavo = locate<Stavo>(),
            .downloadFileHelper = locate<DownloadFileHelper>(),
            .user = locate<EventRegistration>(),
            .auth = locate<AuthHelper>(),
            .connectivity = locate<ConnectivityPlugin>(),
            .mime = locate<MimeResolver>(),
            .topicWriter = std::make_shared<TopicWriteHelper>(locate<Stavo>(), locate<NetworkClient>(), locate<AppConfigService>()),
            .topicUpdates = std::make_shared<SendTopicUpdateHelper>(locate<SocketHelper>()),
        });
    });
    // fileStorage is a factory, not a helper: each call the upload dialog makes builds a new
    // FileStorageHelper and looks up its Stavo, client, configuration and MIME resolver at that
    // call, not when the dialog model is made.
    factory<UploadDialogViewMdl>([] {
        return std::make_shared<UploadDialogViewMdl>(UploadDialogViewMdl::Services{
            .stavo = locate<Stavo>(),
            .downloadFileHelper = locate<DownloadFileHelper>(),
            .topicWriter = std::make_shared<TopicWriteHelper>(locate<Stavo>(), locate<NetworkClient>(), locate<AppConfigService>()),
            .topicUpdates = std::make_shared<SendTopicUpdateHelper>(locate<SocketHelper>()),
            .fileStorage = [] { return std::make_shared<FileStorageHelper>(locate<Stavo>(), locate<NetworkClient>(), locate<AppConfigService>(), locate<MimeResolver>()); },
        });
    });
    // Both repositories are new RepoService objects wrapping the located session network service
    // and chat docstore client; accessTokens takes the AuthHelper, the same type the home, login,
    // top bar and speaker view models receive under other field names.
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
            .chatService = std::make_shared<RepoService<Chat, ChatQuery>>(locate<DocstoreClient<Chat, ChatQuery>>()),
            .accessTokens = locate<AuthHelper>(),
        });
    });
}
