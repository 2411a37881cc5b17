#include "locator.h"

#include "app_config.h"
#include "event_codes_request_step.h"
#include "setup_network.h"
#include "setup_oauth_helper.h"
#include "registration_hooks.h"
#include "setup_docstore.h"
#include "base_and_locator/setup.h"
#include "core/models/chat.h"
#include "core/utilities/chat_helper.h"
#include "core/models/queries.h"
#include "core/models/session.h"
#include "core/models/topic.h"
#include "core/hall/hall_start_page.h"
#include "core/utilities/auth_helper.h"
#include "core/utilities/current_sign_in.h"
#include "core/utilities/download_file_helper.h"
#include "core/utilities/mime_helper.h"
#include "core/utilities/programme_store.h"
#include "core/utilities/event_take_up.h"
#include "core/utilities/header_helper.h"
#include "core/utilities/root_layout_page_helper.h"
#include "core/utilities/stavo_helper.h"
#include "core/utilities/top_bar_helper.h"
#include "nv_event_bus/event_bus.h"
#include "nv_socket_api/socket_helper.h"
#include "nv_status_bar/nv_status_bar_helper.h"
#include "nv_navigation_service/navigation_service.h"
#include "nv_version_service/version_service.h"
#include "ui/home_page/home_page.h"
#include "ui/root/root_view_mdl.h"
#include "ui/top_bar/top_menu.h"
#include "plugin_api/documents_folder.h"
#include "view_models.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#if defined(Q_OS_WIN)
#include <qt_windows.h>

#include <vector>
#endif

Q_LOGGING_CATEGORY(lcLocatorChat, "locator.setup.chatHelper")

namespace {

// The package information the platform reports: this build's version and build number. On Windows
// the program file's version resource tells them (file version major.minor.patch.build), as for
// any Windows program: a program of another build shows its own number with the same module.
PackageInfo packageInfo()
{
#if defined(Q_OS_WIN)
    const auto program = QCoreApplication::applicationFilePath().toStdWString();
    DWORD ignored = 0;
    const auto size = ::GetFileVersionInfoSizeW(program.c_str(), &ignored);
    std::vector<char> resource(size);
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    if (size && ::GetFileVersionInfoW(program.c_str(), 0, size, resource.data())
        && ::VerQueryValueW(resource.data(), L"\\", reinterpret_cast<void **>(&fixed), &length) && fixed
        && length >= sizeof(VS_FIXEDFILEINFO) && fixed->dwSignature == VS_FFI_SIGNATURE) {
        return {QStringLiteral("%1.%2.%3").arg(HIWORD(fixed->dwFileVersionMS)).arg(LOWORD(fixed->dwFileVersionMS)).arg(HIWORD(fixed->dwFileVersionLS)),
                QString::number(LOWORD(fixed->dwFileVersionLS))};
    }
    // A program without one (a test): the module's own build.
#endif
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
    co_await setupAppConfig(documentsFolder());
    const auto config = locate<AppConfigService>();
    // 3
    co_await setupDocstore<Stavo, StavoQuery>(QStringLiteral("stavo"), &Stavo::read);
    // 4 (the event configuration is registered next: it is looked up when needed)
    co_await setup<DownloadFileHelper>([] {
        return std::make_shared<DownloadFileHelper>(locate<AppConfigService>(), [] { return std::shared_ptr<const Stavo>(locate<Stavo>()); },
                                                    [] { return std::shared_ptr<const MimeResolver>(locate<MimeResolver>()); },
                                                    locate<BrowserPlugin>());
    });
    // 5
    co_await setup<Stavo>(make<Stavo>(), {.afterRegisterSingleton = loadStoredStavo});
    // The holder that announces every later change of the event configuration.
    co_await setup<StavoHelper>([] {
        return std::make_shared<StavoHelper>(locate<Stavo>(), locate<DocstoreClient<Stavo, StavoQuery>>(), locate<ConnectivityPlugin>());
    });
    // The download folder follows the event first, before any screen that shows its files.
    QObject::connect(locate<StavoHelper>().get(), &StavoHelper::stavoChanged, locate<StavoHelper>().get(),
                     [downloads = locate<DownloadFileHelper>()] { downloads->update(); });
    // 6
    co_await setup<RenewFailHelper>([] {
        return std::make_shared<RenewFailHelper>([](ExceptionOAuthRenew) -> QCoro::Task<> {
            const auto auth = locate<AuthHelper>();
            co_await auth->logout();
        });
    });
    // 7 (the current sign-in stays for the whole run and hands out the tokens of the current event)
    co_await setupOAuthHelper(config);
    // 8
    co_await setup<NetworkClient>([] {
        return std::make_shared<NetworkClient>(locate<ConnectivityPlugin>(), locate<CurrentSignIn>(),
                                               locate<RenewFailHelper>(), QList<RequestStep>{eventCodesRequestStep()});
    });
    // The operator's registration, filled by the sign-in (its stored copy is loaded at 12).
    co_await setup<EventRegistration>(make<EventRegistration>());
    co_await setup<AuthHelper>([] {
        return std::make_shared<AuthHelper>(AuthHelper::Services{
            .signIn = locate<CurrentSignIn>(),
            .registration = locate<EventRegistration>(),
            .stavo = locate<Stavo>(),
            .network = locate<NetworkClient>(),
            .renewFail = locate<RenewFailHelper>(),
        });
    });
    // 9
    std::function<QString()> bucketPrefix = [config] { return config->appBucketPrefix(); };
    co_await setupService<Stavo, StavoQuery>(QStringLiteral("stavo"), &Stavo::read, std::move(bucketPrefix));
    // 10
    co_await setupDocstore<Chat, ChatQuery>(QStringLiteral("chat"), &Chat::fromJsonNew);
    // The last programme of each event, for a session room without the event API.
    const auto storeDirectory = co_await _createDbDirectory();
    std::function<std::shared_ptr<ProgrammeStore>()> programmes = [storeDirectory] { return std::make_shared<ProgrammeStore>(storeDirectory); };
    co_await setup<ProgrammeStore>(std::move(programmes));
    // 11
    co_await setupService<EventRegistration, EventRegistrationQuery>(QStringLiteral("event_registration"), &EventRegistration::read,
                                                                     endpointAddress(&StavoEndpoint::eventRegistrationUrl));
    // 12
    co_await loadStoredRegistration(locate<EventRegistration>());
    // 13
    co_await setupNetwork<Session, SessionQuery>(endpointAddress(&StavoEndpoint::sessionUrl), &Session::read);
    // 14
    co_await setupNetwork<Topic, TopicQuery>(endpointAddress(&StavoEndpoint::topicUrl), &Topic::read);
    // 15
    co_await setup<NavigationService>(make<NavigationService>());
    // 16
    std::function<std::shared_ptr<RootViewMdl>()> rootModel = [config] {
        return std::make_shared<RootViewMdl>(locate<NavigationService>(), [config] { return config->locale(); });
    };
    co_await setup<RootViewMdl>(std::move(rootModel));
    // 17
    co_await setup<EventBus>(make<EventBus>());
    // 18
    co_await setup<MimeResolver>(make<MimeResolver>());
    // 19 (capturing lambdas are built before their co_await: see the README on GCC 12)
    std::function<std::shared_ptr<SocketHelper>()> mainLink = [config] {
        return std::make_shared<SocketHelper>([config] { return config->deviceUUID(); });
    };
    co_await setup<SocketHelper>(std::move(mainLink));
    // The one way to take up an event (login screen, top menu's "Refresh").
    std::function<std::shared_ptr<EventTakeUp>()> takeUp = [config] {
        EventTakeUp::SignInFactory signIn = [config](const Stavo &stavo) { return signInService(*config, stavo); };
        return std::make_shared<EventTakeUp>(config, locate<StavoHelper>(), locate<SocketHelper>(), locate<AuthHelper>(), std::move(signIn));
    };
    co_await setup<EventTakeUp>(std::move(takeUp));
    // What the main link's "chat" event delivers is stored and announced by it.
    std::function<std::shared_ptr<ChatHelper>()> chats = [config] {
        return std::make_shared<ChatHelper>(locate<EventBus>(), locate<DocstoreClient<Chat, ChatQuery>>(), [config] { return config->deviceUUID(); });
    };
    co_await setup<ChatHelper>(std::move(chats));
    try {
        co_await locate<ChatHelper>()->settleStalePending();
    } catch (...) {
        qCWarning(lcLocatorChat).noquote() << exceptionText(std::current_exception());
    }
    // 20
    co_await setup<NvStatusBarHelper>(make<NvStatusBarHelper>());
    // The main link's opening, for the top bar.
    co_await setup<HeaderHelper>([] {
        return std::make_shared<HeaderHelper>(HeaderHelper::Services{
            .mainLink = locate<SocketHelper>(),
            .config = locate<AppConfigService>(),
            .stavo = locate<Stavo>(),
            .statusBar = locate<NvStatusBarHelper>(),
            .eventBus = locate<EventBus>(),
            .accessTokens = locate<AuthHelper>(),
            .chats = locate<ChatHelper>(),
        });
    });
    // 21 (a hall's computer starts in its session room; the lambda is built before its co_await)
    std::function<std::shared_ptr<HallStartPage>()> startPage = [config] {
        return std::make_shared<HallStartPage>(locate<AuthHelper>(), config,
                                               HallStartPage::Pages{.home = [] { return Page::of<HomePage>(QStringLiteral("home")); },
                                                                    .sessionRoom = [] { return menuPage(MenuPage::sessionRoom); }});
    };
    co_await setup<HallStartPage>(std::move(startPage));
    co_await setup<RootLayoutPageHelper>([] {
        return std::make_shared<RootLayoutPageHelper>([start = locate<HallStartPage>()] { return start->homePage(); });
    });
    // 22
    co_await setup<TopBarHelper>([] { return std::make_shared<TopBarHelper>(locate<AuthHelper>(), locate<StavoHelper>()); });
    // 23
    setupViewModels();
}
