/*
 * Coordinates the session room's parts. The constructor builds the programme, downloads, topic
 * updates, chat, links, membership, timer control and hall, and wires their signals to
 * notifyListeners, the message box and a reconnection catch-up. init() runs once the page shows:
 * it opens the links, follows the rooms, joins the Speaker Ready Room, loads the programme, clears
 * partial downloads and starts the hall. Selection methods change the programme's choices first,
 * then the rooms and chat, under a busy flag that each change publishes. leavePage, disposeSocket
 * and dispose tear down, and socket teardown waits while init runs.
 */
#include "session_page_view_mdl.h"

#include "core/models/stavo.h"
#include "core/session_room/room_membership.h"
#include "core/session_room/topic_updates.h"
#include "core/utilities/download_file_helper.h"
#include "core/utilities/permission_service.h"
#include "core/utilities/session_downloads.h"
#include "nv_app_config/app_config_service.h"
#include "nv_async/unawaited.h"
#include "nv_exception/nv_exception.h"
#include "nv_socket_api/socket_helper.h"
#include "plugin_api/host_plugins.h"
#include "ui/chat_room/chat_room_view_mdl.h"

#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSessionInit, "SessionPageViewMdl>init")
Q_LOGGING_CATEGORY(lcSessionPage, "SessionPageViewMdl")

SessionPageViewMdl::SessionPageViewMdl(Services services)
    : _services(std::move(services))
    , _programme(std::make_shared<SessionProgramme>(SessionProgramme::Services{
          .sessionRepo = _services.sessionRepo, .stavo = _services.stavo, .programmeStore = _services.programmeStore}))
    , _downloads(std::make_shared<SessionDownloads>(_services.downloadFileHelper, _services.eventBus))
    , _topicUpdates(std::make_shared<TopicUpdates>(_programme, _services.mainLink, _downloads))
{
    // The lambda holds its own pointer to the config and answers no UUID when there is none.
    const auto config = _services.config;
    // The device UUID is read at each use: settings may change it while the page is open.
    const SocketHelper::DeviceUUIDSource device = [config] { return config ? config->deviceUUID() : std::nullopt; };
    _chat = std::make_shared<ChatRoomViewMdl>(ChatRoomViewMdl::Services{
        .chatService = _services.chatService,
        .mainLink = _services.mainLink,
        .eventBus = _services.eventBus,
        .stavo = _services.stavo,
        .setErrorMessage = {},
    });
    childModels.push_back(_chat);
    _links = std::make_shared<SessionRoomLinks>(device, _services.accessTokens);
    // The links and membership share one device source; membership uses the timer link made just
    // above, so _links must exist first.
    _membership = std::make_shared<RoomMembership>(_services.mainLink, _links->timer(), _services.eventBus, device);
    std::weak_ptr<RoomMembership> membership = _membership;
    // TimerControl gets a callback that looks up the membership's timer room when called,
    // answering none once the membership is gone.
    _timer = std::make_unique<TimerControl>(_links->timer(), [membership] {
        const auto rooms = membership.lock();
        return rooms ? rooms->timerRoom() : std::nullopt;
    });
    // A timer connection reaches the membership before the listeners are told; a connect and a
    // disconnect both refresh the page.
    connect(_links.get(), &SessionRoomLinks::timerConnected, _membership.get(), &RoomMembership::timerLinkConnected);
    connect(_links.get(), &SessionRoomLinks::timerConnected, this, &SessionPageViewMdl::notifyListeners);
    connect(_links.get(), &SessionRoomLinks::timerDisconnected, this, &SessionPageViewMdl::notifyListeners);
    // A reconnected main link triggers the catch-up: listening for topic updates again and a quiet
    // reload of the chosen session.
    connect(_membership.get(), &RoomMembership::mainLinkConnected, this, &SessionPageViewMdl::_catchUpAfterReconnection);
    connect(_topicUpdates.get(), &TopicUpdates::changed, this, &SessionPageViewMdl::notifyListeners);
    connect(_topicUpdates.get(), &TopicUpdates::failed, this, &SessionPageViewMdl::_showError);
    connect(_timer.get(), &TimerControl::refused, this, &SessionPageViewMdl::_showError);
    // The hall gets the shared parts and this model as its Room, through which it can select a
    // session or show a venue on a date.
    _hall = std::make_unique<SessionRoomHall>(SessionRoomHall::Parts{_services.config, _services.downloadFileHelper, _services.eventBus, _programme,
                                                                     _topicUpdates, _links, _services.mainLink, _services.clock},
                                              *this);
    connect(_hall.get(), &SessionRoomHall::changed, this, &SessionPageViewMdl::notifyListeners);
    connect(_hall.get(), &SessionRoomHall::note, this, [this](const QString &text) { _showMessage(text, MessageStatus::tips); });
    // When the hall brings a programme, the chat's room list is refreshed from all venues.
    connect(_hall.get(), &SessionRoomHall::programmeArrived, this, [this] { _chat->setChatRooms(_programme->allVenues()); });
    _countdownTimer.setInterval(1000);
    // Each tick takes one off the countdown and notifies; starting from 60, it stops after the
    // tick that reaches 0, 60 seconds on, unless init stops it first.
    connect(&_countdownTimer, &QTimer::timeout, this, [this] {
        --_countdown;
        notifyListeners();
        if (_countdown < 1)
            _countdownTimer.stop();
    });
}

// The parts go with their owner: the links of a page whose start-up never ended are closed there.
SessionPageViewMdl::~SessionPageViewMdl() = default;

void SessionPageViewMdl::_whileBusy(const std::function<void()> &step)
{
    // The catch swallows every exception, so busy always ends and each failure becomes the error
    // message.
    _beginBusy();
    try {
        step();
    } catch (...) {
        _setErrorMessage(exceptionText(std::current_exception()));
    }
    _endBusy();
}

// ---- start-up ------------------------------------------------------------------------------------

QCoro::Task<> SessionPageViewMdl::init()
{
    // self keeps the model alive across the coroutine's suspensions.
    auto self = selfAs<SessionPageViewMdl>();
    // While this is set, leavePage leaves socket teardown to the end of init.
    _initRunning = true;
    _message.reset();
    std::weak_ptr<SessionPageViewMdl> weak = self;
    _chat->setErrorSink([weak](const QString &text) {
        const auto model = weak.lock();
        // The same failure again (each display of the chat may meet it) is already shown.
        if (model && !(model->_message && model->_message->text == text))
            model->_showError(text);
    });
    // Listeners see the loading state and the cleared message before the first await.
    notifyListeners();
    try {
        // Local copies of the shared parts stay valid across the await.
        const auto links = _links;
        const auto kioskAddress = _services.config ? _services.config->kioskSocketUrl() : std::nullopt;
        co_await links->open(_services.stavo, kioskAddress);
        // Following the rooms starts only after the links are open.
        _membership->follow();
        // Without a venue this client is the Speaker Ready Room from the moment the page opens:
        // the halls' messages arrive live before a date is picked too.
        try {
            _joinSpeakerReadyRoom();
        } catch (...) {
            // No main link yet: the room is joined when the top bar's link connects.
            qCWarning(lcSessionInit).noquote() << "the Speaker Ready Room is not joined yet:" << exceptionText(std::current_exception());
        }
        _countdown = startCountdown;
        _countdownTimer.start();
        const auto programme = _programme;
        // A programme failure is held rather than thrown, so a hall with a venue can carry on.
        std::exception_ptr notLoaded;
        try {
            co_await programme->load();
        } catch (...) {
            notLoaded = std::current_exception();
        }
        // A hall starts without its programme (no network yet at power-on) and keeps asking.
        if (notLoaded && !_hall->venueId())
            std::rethrow_exception(notLoaded);
        const auto helper = _services.downloadFileHelper;
        // Partial copies are removed before the chat gets its rooms and the hall starts.
        co_await helper->removeAllDownloadingFiles();
        _chat->setChatRooms(programme->allVenues());
        const auto hall = _hall.get();
        co_await hall->start();
        // A held programme failure is shown only after the hall has started.
        if (notLoaded) {
            const auto text = exceptionText(notLoaded);
            qCWarning(lcSessionInit).noquote() << text;
            _setErrorMessage(text);
        }
    } catch (...) {
        const auto text = exceptionText(std::current_exception());
        qCWarning(lcSessionInit).noquote() << text;
        _setErrorMessage(text);
    }
    // Both the success and the failure path end here: the countdown stops, busy is cleared and the
    // page is notified.
    _countdownTimer.stop();
    _initRunning = false;
    _isLoading = false;
    notifyListeners();
    // A leavePage during init only set _pageLeft, so the sockets are disposed here instead.
    if (_pageLeft)
        co_await disposeSocket();
}

QCoro::Task<> SessionPageViewMdl::initCheckPermission()
{
    auto self = selfAs<SessionPageViewMdl>();
    // Without a permission plugin, nothing is asked.
    if (!_services.permissions)
        co_return;
    PermissionsService service(_services.permissions);
    std::function<void()> onDenied = [] { qCWarning(lcSessionPage) << "Error: "; };
    co_await service.requestPermission(std::move(onDenied));
}

void SessionPageViewMdl::_joinSpeakerReadyRoom()
{
    _chat->registerSaveChatMessageListener();
    _membership->joinRoom(speakerReadyRoomName());
}

void SessionPageViewMdl::_catchUpAfterReconnection()
{
    // After disposeSocket, a reconnection does nothing.
    if (_socketsDisposed)
        return;
    socketOn();
    // An update sent while the link was down is in the session's answer.
    if (const auto &session = selectedSession())
        unawaited(_reload(*session, true), lcSessionPage);
}

void SessionPageViewMdl::_chatFollowsVenue()
{
    _chat->setSelectedVenue(selectedVenue());
}

// ---- selections ----------------------------------------------------------------------------------

QCoro::Task<> SessionPageViewMdl::selectDate(std::optional<SessionDate> date)
{
    auto self = selfAs<SessionPageViewMdl>();
    if (!date)
        co_return;
    // The whole step runs synchronously inside _whileBusy, so any failure becomes the message and
    // busy ends.
    _whileBusy([this, date] {
        _programme->chooseDate(*date);
        socketOn();
        // When the programme still has a chosen venue on the new date, that venue's room is joined
        // again; otherwise the venue is cleared and the main link goes back to the Speaker Ready
        // Room.
        if (_programme->chosenVenueOnDate()) {
            // Still the venue's room on both links: topic updates and timer commands keep flowing.
            _membership->joinVenue(roomName(*selectedVenue()));
        } else {
            _programme->chooseVenue(std::nullopt);
            _membership->joinRoom(speakerReadyRoomName());
        }
        _chatFollowsVenue();
        _chat->registerSaveChatMessageListener();
        _chat->refresh();
        // Filtering comes last, after the date, venue, rooms and chat are settled.
        _programme->filter();
    });
}

QCoro::Task<> SessionPageViewMdl::selectVenue(std::optional<SessionVenue> venue)
{
    auto self = selfAs<SessionPageViewMdl>();
    if (!venue)
        co_return;
    // Busy is set by hand here because the step awaits the chat, which _whileBusy's synchronous
    // step cannot do.
    _beginBusy();
    _programme->chooseVenue(venue);
    try {
        _membership->joinVenue(roomName(*venue));
        _programme->filter();
        _chatFollowsVenue();
        const auto chat = _chat;
        // The chat is asked for the Speaker Ready Room's chat page and awaited; a failure of any
        // step in the try becomes the message.
        co_await chat->toChatRoomPage(speakerReadyRoomName());
    } catch (...) {
        _setErrorMessage(exceptionText(std::current_exception()));
    }
    _endBusy();
}

QCoro::Task<> SessionPageViewMdl::selectSession(Session session)
{
    auto self = selfAs<SessionPageViewMdl>();
    _beginBusy();
    try {
        _programme->chooseSession(session);
        _chatFollowsVenue();
        // Downloads of the session's files are started before the page is notified.
        co_await downloadSessionFiles(session);
        notifyListeners();
    } catch (...) {
        _setErrorMessage(exceptionText(std::current_exception()));
    }
    _endBusy();
}

void SessionPageViewMdl::selectTopic(std::shared_ptr<PopulateTopic> topic)
{
    _beginBusy();
    _programme->chooseTopic(std::move(topic));
    _endBusy();
}

void SessionPageViewMdl::resetSelectedSession()
{
    _beginBusy();
    _programme->clearSession();
    _endBusy();
}

QCoro::Task<> SessionPageViewMdl::resetSelectedVenue()
{
    auto self = selfAs<SessionPageViewMdl>();
    _whileBusy([this] {
        // The session is cleared before the venue; afterwards the chat drops its chat partner and
        // shows the unread list.
        if (selectedSession())
            _programme->clearSession();
        _programme->chooseVenue(std::nullopt);
        _programme->filter();
        _membership->joinRoom(speakerReadyRoomName());
        _chatFollowsVenue();
        _chat->setChatWithRoom(std::nullopt);
        _chat->setChatRoomPage(ChatRoomPage::unreadMessageList);
        _chat->refresh();
    });
    co_return;
}

QCoro::Task<> SessionPageViewMdl::resetSelectedDate()
{
    auto self = selfAs<SessionPageViewMdl>();
    _whileBusy([this] {
        // Like resetSelectedVenue, but the date is cleared, and _joinSpeakerReadyRoom also
        // registers the chat's save listener.
        if (selectedSession())
            _programme->clearSession();
        _programme->clearDate();
        _joinSpeakerReadyRoom();
        _chatFollowsVenue();
        _chat->refresh();
        _programme->filter();
    });
    co_return;
}

QCoro::Task<> SessionPageViewMdl::showVenueOnDate(SessionDate date, SessionVenue venue)
{
    auto self = selfAs<SessionPageViewMdl>();
    // The date comes first and then the venue, each awaited, so the venue's room is joined after
    // the date step has moved the rooms.
    co_await selectDate(std::move(date));
    co_await selectVenue(std::move(venue));
}

// ---- rooms ---------------------------------------------------------------------------------------

QCoro::Task<> SessionPageViewMdl::joinRoom(QString name)
{
    _membership->joinRoom(name);
    co_return;
}

// ---- reloads and topic updates -------------------------------------------------------------------

QCoro::Task<> SessionPageViewMdl::reloadSession(Session session)
{
    auto self = selfAs<SessionPageViewMdl>();
    co_await _reload(std::move(session), false);
}

QCoro::Task<> SessionPageViewMdl::_reload(Session session, bool quietly)
{
    auto self = selfAs<SessionPageViewMdl>();
    // A loud reload clears the topic, sets busy and shows a failure. A quiet one, used after
    // reconnection, keeps the topic, shows no busy, drops the failure text and only notifies.
    if (!quietly) {
        _programme->clearTopic();
        _beginBusy();
    }
    const auto updates = _topicUpdates;
    const auto failure = co_await updates->reload(std::move(session));
    if (failure && !quietly)
        _setErrorMessage(*failure);
    if (quietly)
        notifyListeners();
    else
        _endBusy();
}

// ---- downloads -----------------------------------------------------------------------------------

QCoro::Task<> SessionPageViewMdl::playback(SessionFile file)
{
    auto self = selfAs<SessionPageViewMdl>();
    _beginBusy();
    // Any text returned by the downloads part becomes the error message.
    const auto downloads = _downloads;
    const auto shown = co_await downloads->playback(std::move(file));
    if (shown)
        _setErrorMessage(*shown);
    _endBusy();
}

QCoro::Task<> SessionPageViewMdl::downloadAll()
{
    auto self = selfAs<SessionPageViewMdl>();
    // The list is copied before the loop, so filter changes during the awaits do not alter which
    // sessions are started.
    const auto sessions = filteredSessions();
    for (const auto &session : sessions)
        co_await downloadSessionFiles(session);
    notifyListeners();
}

bool SessionPageViewMdl::openSessionFolder(const Session &session)
{
    const auto folder = session.getFileSavePath();
    // A missing folder returns false with no message. With no launcher, the folder is not opened
    // but true is still returned; a launcher that fails sets the error.
    if (!QFileInfo(folder).isDir())
        return false;
    if (_services.launcher && !_services.launcher->openUrl(QUrl::fromLocalFile(folder)))
        _setErrorMessage(QStringLiteral("Exception: Please open file from folder"));
    notifyListeners();
    return true;
}

// ---- messages ------------------------------------------------------------------------------------

void SessionPageViewMdl::_setMessage(const QString &text, MessageStatus status)
{
    // The message's action holds the model weakly, so a pending message does not keep the model
    // alive. This method does not notify, and each caller follows it with a notify or an end of
    // busy.
    std::weak_ptr<SessionPageViewMdl> weak = selfAs<SessionPageViewMdl>();
    _message = std::make_shared<MessageSingleAction>(text, status, messageDuration, [weak] {
        if (const auto model = weak.lock())
            model->_clearMessage();
    });
}

void SessionPageViewMdl::_clearMessage()
{
    _message.reset();
    notifyListeners();
}

// ---- the page goes -------------------------------------------------------------------------------

void SessionPageViewMdl::leavePage()
{
    _pageLeft = true;
    // During init, teardown waits for init to end; otherwise it starts now without being awaited.
    if (!_initRunning)
        unawaited(disposeSocket(), lcSessionPage);
}

QCoro::Task<> SessionPageViewMdl::disposeSocket()
{
    auto self = selfAs<SessionPageViewMdl>();
    // Runs once, and the flag also stops reconnection catch-ups. Timer commands are cancelled
    // before the chat, the rooms, topic listening and the timer link are closed.
    if (_socketsDisposed)
        co_return;
    _socketsDisposed = true;
    _timer->cancel();
    _chat->unregister();
    _membership->leave();
    _topicUpdates->stopListening();
    _links->closeTimer();
}

void SessionPageViewMdl::dispose()
{
    if (isDisposed())
        return;
    // Partial copies that no transfer owns any more are started afresh next time.
    const auto helper = _services.downloadFileHelper;
    // Removal is started without being awaited and only when a download helper was given; a second
    // dispose does nothing.
    if (helper)
        unawaited(helper->removeAllDownloadingFiles(), lcSessionPage);
    BaseViewMdl::dispose();
}
