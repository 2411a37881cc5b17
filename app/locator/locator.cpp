#include "locator.h"

#include "app_config.h"
#include "event_codes_request_step.h"
#include "setup_network.h"
#include "setup_oauth_helper.h"
#include "registration_hooks.h"
#include "setup_docstore.h"
#include "base_and_locator/setup.h"
#include "core/models/chat.h"
#include "core/models/queries.h"
#include "core/models/session.h"
#include "core/models/topic.h"
#include "core/utilities/auth_helper.h"
#include "core/utilities/download_file_helper.h"
#include "core/utilities/mime_helper.h"
#include "core/utilities/registered_sign_in.h"
#include "core/utilities/root_layout_page_helper.h"
#include "core/utilities/top_bar_helper.h"
#include "nv_event_bus/event_bus.h"
#include "nv_socket_api/socket_helper.h"
#include "nv_status_bar/nv_status_bar_helper.h"
#include "nv_navigation_service/navigation_service.h"
#include "nv_version_service/version_service.h"
#include "ui/home_page/home_page.h"
#include "ui/root/root_view_mdl.h"
#include "plugin_api/documents_folder.h"
#include "view_models.h"

namespace {

// The package information the platform reports: this build's version and build number.
PackageInfo packageInfo()
{
    return {QStringLiteral(STAVO_VERSION), QStringLiteral(STAVO_BUILD_NUMBER)};
}

// An address of the registered event's endpoint, read at the moment of each lookup.
std::function<QString()> endpointAddress(std::optional<QString> StavoEndpoint::*field)
{
    return [field] {
        const auto &endpoint = locate<Stavo>()->endpoint;
        return endpoint ? (*endpoint.*field).value_or(QString()) : QString();
    };
}


template<typename T, typename... Args>
std::function<std::shared_ptr<T>()> make(Args... args)
{
    return [=] { return std::make_shared<T>(args...); };
}

} // namespace

QCoro::Task<> setupLocator()
{
    auto &locator = Locator::instance();

    // 1
    locator.registerSingleton(std::make_shared<VersionService>(packageInfo));
    // 2
    const auto config = co_await setupAppConfig(documentsFolder());
    // 3
    co_await setupDocstore<Stavo, StavoQuery>(QStringLiteral("stavo"), &Stavo::read);
    // 4 (the event configuration is registered next: it is looked up when needed)
    co_await setup<DownloadFileHelper>([] {
        return std::make_shared<DownloadFileHelper>(locate<AppConfigService>(), [] { return std::shared_ptr<const Stavo>(locate<Stavo>()); },
                                                    locate<BrowserPlugin>());
    });
    // 5
    co_await setup<Stavo>(make<Stavo>(), {.afterRegisterSingleton = loadStoredStavo});
    // 6
    co_await setup<RenewFailHelper>([] {
        return std::make_shared<RenewFailHelper>([](ExceptionOAuthRenew) -> QCoro::Task<> {
            const auto auth = locate<AuthHelper>();
            co_await auth->logout();
        });
    });
    // 7
    co_await setupOAuthHelper(config);
    // 8 (the sign-in service is looked up at each request: see RegisteredSignIn)
    co_await setup<NetworkClient>([] {
        return std::make_shared<NetworkClient>(locate<ConnectivityPlugin>(), std::make_shared<RegisteredSignIn>(),
                                               locate<RenewFailHelper>(), QList<RequestStep>{eventCodesRequestStep()});
    });
    // 9
    std::function<QString()> bucketPrefix = [] { return locate<AppConfigService>()->readText(QStringLiteral("appBucketPrefix")); };
    co_await setupService<Stavo, StavoQuery>(QStringLiteral("stavo"), &Stavo::read, std::move(bucketPrefix));
    // 10
    co_await setupDocstore<Chat, ChatQuery>(QStringLiteral("chat"), &Chat::fromJsonNew);
    // 11
    co_await setupService<EventRegistration, EventRegistrationQuery>(QStringLiteral("event_registration"), &EventRegistration::read,
                                                                     endpointAddress(&StavoEndpoint::eventRegistrationUrl));
    // 12
    co_await setup<EventRegistration>(make<EventRegistration>(), {.afterRegisterSingleton = loadStoredRegistration});
    // 13
    co_await setupNetwork<Session, SessionQuery>(endpointAddress(&StavoEndpoint::sessionUrl), &Session::read);
    // 14
    co_await setupNetwork<Topic, TopicQuery>(endpointAddress(&StavoEndpoint::topicUrl), &Topic::read);
    // 15
    co_await setup<NavigationService>(make<NavigationService>());
    // 16
    co_await setup<RootViewMdl>([] { return std::make_shared<RootViewMdl>(locate<NavigationService>()); });
    // 17
    co_await setup<EventBus>(make<EventBus>());
    // 18
    co_await setup<MimeResolver>(make<MimeResolver>());
    // 19
    co_await setup<SocketHelper>([] {
        return std::make_shared<SocketHelper>([]() -> std::optional<QString> {
            const auto device = locate<AppConfigService>()->read(QStringLiteral("_deviceUUID"));
            return device.is_string() ? std::optional(QString::fromStdString(device.get<std::string>())) : std::nullopt;
        });
    });
    // 20
    co_await setup<NvStatusBarHelper>(make<NvStatusBarHelper>());
    // 21
    co_await setup<RootLayoutPageHelper>(
        [] { return std::make_shared<RootLayoutPageHelper>([] { return Page::of<HomePage>(QStringLiteral("home")); }); });
    // 22
    co_await setup<TopBarHelper>(make<TopBarHelper>());
    // 23
    setupViewModels();
}
