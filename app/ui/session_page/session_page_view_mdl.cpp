#include "session_page_view_mdl.h"

#include "core/models/stavo.h"
#include "core/utilities/download_file_helper.h"
#include "core/utilities/permission_service.h"
#include "core/utilities/programme_store.h"
#include "core/utilities/session_downloads.h"
#include "core/utilities/session_grouping.h"
#include "i18n/i18n.h"
#include "nv_app_config/app_config_service.h"
#include "nv_async/unawaited.h"
#include "nv_event_bus/event_bus.h"
#include "nv_exception/nv_exception.h"
#include "nv_network_client/fresh_access_token.h"
#include "nv_socket_api/socket_helper.h"
#include "plugin_api/host_plugins.h"
#include "ui/chat_room/chat_room_view_mdl.h"

#include <QDir>

#include <algorithm>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSessionInit, "SessionPageViewMdl>init")
Q_LOGGING_CATEGORY(lcSessionPage, "SessionPageViewMdl")
Q_LOGGING_CATEGORY(lcSessionUpdateTopic, "SessionPageViewMdl>onUpdateTopic")
Q_LOGGING_CATEGORY(lcSessionTimer, "SessionPageViewMdl>timer")

namespace {

// A failure of this view model's own making.
[[noreturn]] void fail(const QString &message)
{
    throw NvException(message);
}

QString requiredText(const Json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || !it->is_string())
        fail(QStringLiteral("\"%1\" is required").arg(QLatin1String(key)));
    return QString::fromStdString(it->get<std::string>());
}

// The rooms a link is in, or will be once the server has answered a join still under way: a room
// joined a moment ago is left too.
QStringList roomsToLeave(const SocketHelper &link, const std::optional<QString> &asked)
{
    auto rooms = link.joinedRooms;
    if (asked && !rooms.contains(*asked))
        rooms << *asked;
    return rooms;
}

} // namespace

SessionPageViewMdl::SessionPageViewMdl(Services services)
    : _services(std::move(services))
    , _downloads(std::make_shared<SessionDownloads>(_services.downloadFileHelper, _services.eventBus))
{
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
    _timerSocket = std::make_shared<SocketHelper>(device);
    _panelSocket = std::make_shared<SocketHelper>(device);
    for (const auto &link : {_timerSocket, _panelSocket})
        link->tokenSource = freshAccessTokens(_services.accessTokens);
    // Commands waiting for the timer room's join look again at this pace; the link announces no join.
    _timerJoinWait.setInterval(50);
    connect(&_timerJoinWait, &QTimer::timeout, this, &SessionPageViewMdl::_sendPendingTimerCommands);
    _countdownTimer.setInterval(1000);
    connect(&_countdownTimer, &QTimer::timeout, this, [this] {
        --_countdown;
        notifyListeners();
        if (_countdown < 1)
            _countdownTimer.stop();
    });
}

SessionPageViewMdl::~SessionPageViewMdl()
{
    _mainLinkConnected.cancel();
    // The links of a page whose start-up never ended are not left open.
    for (const auto &link : {_timerSocket, _panelSocket}) {
        if (link && link->socket)
            link->dispose();
    }
}

const SessionPageViewMdl::Tiles &SessionPageViewMdl::dateTiles() const
{
    if (!_dateTiles || _dateTiles->first != _programmeRevision) {
        auto groups = SessionGrouping::mergeSessionByDate(_sessions);
        auto total = SessionGrouping::mergeToOne(groups);
        _dateTiles.emplace(_programmeRevision, Tiles{std::move(groups), std::move(total)});
    }
    return _dateTiles->second;
}

const SessionPageViewMdl::Tiles &SessionPageViewMdl::venueTiles() const
{
    const QStringList key{QString::number(_programmeRevision), _selectedDate ? _selectedDate->date.value_or(QString()) : QStringLiteral("-"),
                          _selectedVenue ? roomName(*_selectedVenue) : QStringLiteral("-")};
    if (!_venueTiles || _venueTiles->first != key) {
        auto groups = SessionGrouping::mergeSessionByVenue(_filteredSessions);
        auto total = SessionGrouping::mergeToOne(groups);
        _venueTiles.emplace(key, Tiles{std::move(groups), std::move(total)});
    }
    return _venueTiles->second;
}

QString SessionPageViewMdl::roomName(const SessionVenue &venue)
{
    return venue.venue && !venue.venue->isEmpty() ? *venue.venue : unknownVenue;
}

QString SessionPageViewMdl::speakerReadyRoomName() const
{
    const auto &stavo = _services.stavo;
    if (!stavo || !stavo->appSetting || !stavo->appSetting->speakerReadyRoomName)
        return QStringLiteral("Speaker Ready Room");
    return *stavo->appSetting->speakerReadyRoomName;
}

std::optional<QString> SessionPageViewMdl::_deviceUUID() const
{
    return _services.config ? _services.config->deviceUUID() : std::nullopt;
}

QString SessionPageViewMdl::_eventShortCode() const
{
    if (!_services.stavo)
        fail(QStringLiteral("Stavo Invalid"));
    return _services.stavo->getEventShortCode();
}

void SessionPageViewMdl::_beginBusy()
{
    _isLoading = true;
    notifyListeners();
}

void SessionPageViewMdl::_endBusy()
{
    _isLoading = false;
    notifyListeners();
}

// ---- start-up ------------------------------------------------------------------------------------

QCoro::Task<> SessionPageViewMdl::init()
{
    auto self = selfAs<SessionPageViewMdl>();
    _initRunning = true;
    _message.reset();
    std::weak_ptr<SessionPageViewMdl> weak = self;
    _chat->setErrorSink([weak](const QString &text) {
        const auto model = weak.lock();
        // The same failure again (each display of the chat may meet it) is already shown.
        if (model && !(model->_message && model->_message->text == text)) {
            model->_setErrorMessage(text);
            model->notifyListeners();
        }
    });
    notifyListeners();
    try {
        co_await _openTimerLink();
        co_await _openPanelLink();
        _addMainLinkHandlers();
        // Without a venue this client is the Speaker Ready Room from the moment the page opens:
        // the halls' messages arrive live before a date is picked too.
        try {
            _joinSpeakerReadyRoom();
        } catch (...) {
            // No main link yet: the room is joined when the top bar's link connects.
            qCWarning(lcSessionInit).noquote() << "the Speaker Ready Room is not joined yet:" << exceptionText(std::current_exception());
        }
        _setupTimer();
        co_await _fetchSessions();
        SessionGrouping::_sortSessionsInPlace(_sessions);
        const auto helper = _services.downloadFileHelper;
        co_await helper->removeAllDownloadingFiles();
        _dates = SessionGrouping::_reduceUniqueDates(_sessions);
        ++_programmeRevision;
        _chat->setChatRooms(SessionGrouping::_reduceUniqueVenues(_sessions));
        _filteredSessions = _sessions;
    } catch (...) {
        const auto text = exceptionText(std::current_exception());
        qCWarning(lcSessionInit).noquote() << text;
        _setErrorMessage(text);
    }
    _stopCountdown();
    _initRunning = false;
    _isLoading = false;
    notifyListeners();
    if (_pageLeft)
        co_await disposeSocket();
}

QCoro::Task<> SessionPageViewMdl::initCheckPermission()
{
    auto self = selfAs<SessionPageViewMdl>();
    if (!_services.permissions)
        co_return;
    PermissionsService service(_services.permissions);
    std::function<void()> onDenied = [] { qCWarning(lcSessionPage) << "Error: "; };
    co_await service.requestPermission(std::move(onDenied));
}

QCoro::Task<> SessionPageViewMdl::_openTimerLink()
{
    auto self = selfAs<SessionPageViewMdl>();
    const auto &stavo = _services.stavo;
    const auto eventNamespace = stavo && stavo->appSetting ? stavo->appSetting->timerNamespace : std::nullopt;
    const auto address = stavo && stavo->endpoint ? stavo->endpoint->timerSocketUrl : std::nullopt;
    std::weak_ptr<SessionPageViewMdl> weak = self;
    SocketHelper::InitOptions options;
    options.onConnect = [weak](const Json &) {
        const auto model = weak.lock();
        if (!model)
            return;
        // The timer server forgets its rooms with the connection: the venue's room is joined again.
        const auto link = model->_timerSocket;
        // A join asked for while the link was down is still on its way: the link sends it now.
        link->joinedRooms.clear();
        if (model->_timerRoom && model->_timerRoomSent && !model->_socketsDisposed)
            link->roomJoin({*model->_timerRoom}, model->_timerJoinData());
        model->_timerRoomSent = true;
        model->notifyListeners();
    };
    options.onDisconnect = [weak](const Json &) {
        if (const auto model = weak.lock())
            model->notifyListeners();
    };
    const auto link = _timerSocket;
    co_await link->initSocket(QStringLiteral("timer"), eventNamespace, address, std::move(options));
}

QCoro::Task<> SessionPageViewMdl::_openPanelLink()
{
    auto self = selfAs<SessionPageViewMdl>();
    const auto address = _services.config ? _services.config->kioskSocketUrl() : std::nullopt;
    if (!address) {
        qCInfo(lcSessionInit) << "no kiosk socket address: the panel link is not opened";
        co_return;
    }
    const auto link = _panelSocket;
    SocketHelper::InitOptions options;
    co_await link->initSocket(QStringLiteral("panel"), kioskNamespace, address, std::move(options));
}

void SessionPageViewMdl::_addMainLinkHandlers()
{
    std::weak_ptr<SessionPageViewMdl> weak = selfAs<SessionPageViewMdl>();
    if (_services.eventBus && !_mainLinkConnected.isActive()) {
        _mainLinkConnected = _services.eventBus->on<SocketOnConnect>([weak](const SocketOnConnect &) {
            if (const auto model = weak.lock())
                model->_onMainLinkConnected();
        });
    }
    auto &handlers = _services.mainLink->onConnectHandlers;
    SocketHelper::addHandler(handlers, socketOnHandler, [weak](const Json &) {
        const auto model = weak.lock();
        if (!model || model->_socketsDisposed)
            return;
        model->socketOn();
        // An update sent while the link was down is in the session's answer.
        if (model->_selectedSession)
            unawaited(model->_reload(*model->_selectedSession, true), lcSessionPage);
    });
    SocketHelper::addHandler(handlers, joinSocketRoomHandler, [weak](const Json &) {
        const auto model = weak.lock();
        if (!model || model->_socketsDisposed)
            return;
        // The server forgot the rooms with the connection: the page's room is joined again, once.
        // A join asked for while the link was down is still on its way: the link sends it now.
        model->_services.mainLink->joinedRooms.clear();
        if (model->_mainRoom && model->_mainRoomSent)
            model->_services.mainLink->roomJoin({*model->_mainRoom});
        model->_mainRoomSent = true;
    });
}

void SessionPageViewMdl::_joinSpeakerReadyRoom()
{
    _chat->registerSaveChatMessageListener();
    _leaveSocketRoom();
    _joinSocketRoom(speakerReadyRoomName());
}

void SessionPageViewMdl::_onMainLinkConnected()
{
    // The top bar creates the main link anew on every refresh, and a new link has none of this
    // page's handlers: they are added again and do now what they would have done on connecting.
    // A link that only reconnected still has them, and they have done it.
    const auto &handlers = _services.mainLink->onConnectHandlers;
    const bool present = std::any_of(handlers.begin(), handlers.end(), [](const SocketHandler &handler) { return handler.key == joinSocketRoomHandler; });
    if (present || _socketsDisposed || !_services.mainLink->socket || !_services.mainLink->socket->isConnected())
        return;
    qCInfo(lcSessionPage) << "main link created anew: its handlers are added and the room joined again";
    _addMainLinkHandlers();
    // Its join went out on the old link, if at all.
    _mainRoomSent = true;
    SocketHandlers ours;
    for (const auto &handler : _services.mainLink->onConnectHandlers)
        if (handler.key == socketOnHandler || handler.key == joinSocketRoomHandler)
            ours.push_back(handler);
    SocketHelper::callHandler(ours, Json());
}

void SessionPageViewMdl::_chatFollowsVenue()
{
    _chat->setSelectedVenue(_selectedVenue);
}

void SessionPageViewMdl::_setupTimer()
{
    _countdown = startCountdown;
    _countdownTimer.start();
}

void SessionPageViewMdl::_stopCountdown()
{
    _countdownTimer.stop();
}

QCoro::Task<> SessionPageViewMdl::_fetchSessions()
{
    auto self = selfAs<SessionPageViewMdl>();
    const auto repo = _services.sessionRepo;
    const auto store = _services.programmeStore;
    SessionQuery query(_eventShortCode());
    const auto eventCode = query.eventShortCode;
    std::vector<Session> fetched;
    ++_programmeRevision;
    try {
        fetched = co_await repo->fetchAll(query);
    } catch (...) {
        const auto failure = std::current_exception();
        std::optional<ProgrammeStore::Programme> stored;
        if (store)
            stored = store->load(eventCode);
        if (!stored)
            std::rethrow_exception(failure);
        qCWarning(lcSessionInit).noquote() << "event API not reached, the stored programme is shown:" << exceptionText(failure);
        _sessions = stored->sessions;
        _offlineSince = stored->fetchedAt;
        co_return;
    }
    _sessions = QList<Session>(fetched.begin(), fetched.end());
    _offlineSince.reset();
    if (store) {
        try {
            store->save(eventCode, _sessions);
        } catch (...) {
            qCWarning(lcSessionInit).noquote() << "programme not stored:" << exceptionText(std::current_exception());
        }
    }
}

// ---- selections ----------------------------------------------------------------------------------

QCoro::Task<> SessionPageViewMdl::selectDate(std::optional<SessionDate> date)
{
    auto self = selfAs<SessionPageViewMdl>();
    if (!date)
        co_return;
    _beginBusy();
    try {
        _selectedDate = date;
        _venues = SessionGrouping::_getUniqueVenuesByDate(_sessions, _selectedDate);
        socketOn();
        const bool venueStays = _selectedVenue && _venues.contains(*_selectedVenue);
        if (venueStays) {
            // Still the venue's room on both links: topic updates and timer commands keep flowing.
            co_await _joinVenueRooms(*_selectedVenue);
        } else {
            _selectedVenue.reset();
            co_await joinRoom(speakerReadyRoomName());
        }
        _chatFollowsVenue();
        _chat->registerSaveChatMessageListener();
        _chat->refresh();
        _filteredSessions = SessionGrouping::_getFilteredSessions(_sessions, _selectedDate, _selectedVenue);
    } catch (...) {
        _setErrorMessage(exceptionText(std::current_exception()));
    }
    _endBusy();
}

QCoro::Task<> SessionPageViewMdl::selectVenue(std::optional<SessionVenue> venue)
{
    auto self = selfAs<SessionPageViewMdl>();
    if (!venue)
        co_return;
    _beginBusy();
    _selectedVenue = venue;
    try {
        co_await _joinVenueRooms(*venue);
        _filteredSessions = SessionGrouping::_getFilteredSessions(_sessions, _selectedDate, _selectedVenue);
        _chatFollowsVenue();
        const auto chat = _chat;
        co_await chat->toChatRoomPage(speakerReadyRoomName());
    } catch (...) {
        _setErrorMessage(exceptionText(std::current_exception()));
    }
    _endBusy();
}

QCoro::Task<> SessionPageViewMdl::_joinVenueRooms(SessionVenue venue)
{
    auto self = selfAs<SessionPageViewMdl>();
    const auto room = roomName(venue);
    co_await joinRoom(room);
    _timerRoom = room;
    _timerRoomSent = isTimerConnected();
    _timerSocket->roomJoin({room}, _timerJoinData());
}

Json SessionPageViewMdl::_timerJoinData() const
{
    const auto uuid = _deviceUUID();
    return Json{{"deviceUUID", uuid ? Json(uuid->toStdString()) : Json()}};
}

QCoro::Task<> SessionPageViewMdl::selectSession(Session session)
{
    auto self = selfAs<SessionPageViewMdl>();
    _beginBusy();
    try {
        _selectedDate = session.date;
        _selectedVenue = session.venue;
        _selectedSession = session;
        _chatFollowsVenue();
        co_await downloadSessionFiles(session);
        notifyListeners();
    } catch (...) {
        _setErrorMessage(exceptionText(std::current_exception()));
    }
    _endBusy();
}

void SessionPageViewMdl::selectTopic(std::shared_ptr<PopulateTopic> topic)
{
    _isLoading = true;
    notifyListeners();
    _selectedTopic = std::move(topic);
    _endBusy();
}

void SessionPageViewMdl::resetSelectedSession()
{
    _isLoading = true;
    notifyListeners();
    _resetSelectedsession();
    _endBusy();
}

void SessionPageViewMdl::_resetSelectedsession()
{
    _selectedSession.reset();
    _selectedTopic.reset();
}

QCoro::Task<> SessionPageViewMdl::resetSelectedVenue()
{
    auto self = selfAs<SessionPageViewMdl>();
    _beginBusy();
    try {
        if (_selectedSession)
            _resetSelectedsession();
        _selectedVenue.reset();
        _filteredSessions = SessionGrouping::_getFilteredSessions(_sessions, _selectedDate, std::nullopt);
        co_await joinRoom(speakerReadyRoomName());
        _chatFollowsVenue();
        _chat->setChatWithRoom(std::nullopt);
        _chat->setChatRoomPage(ChatRoomPage::unreadMessageList);
        _chat->refresh();
    } catch (...) {
        _setErrorMessage(exceptionText(std::current_exception()));
    }
    _endBusy();
}

QCoro::Task<> SessionPageViewMdl::resetSelectedDate()
{
    auto self = selfAs<SessionPageViewMdl>();
    _beginBusy();
    try {
        if (_selectedSession)
            _resetSelectedsession();
        _selectedDate.reset();
        _selectedVenue.reset();
        _joinSpeakerReadyRoom();
        _chatFollowsVenue();
        _chat->refresh();
        _filteredSessions = SessionGrouping::_getFilteredSessions(_sessions, std::nullopt, std::nullopt);
    } catch (...) {
        _setErrorMessage(exceptionText(std::current_exception()));
    }
    _endBusy();
    co_return;
}

// ---- rooms ---------------------------------------------------------------------------------------

QCoro::Task<> SessionPageViewMdl::joinRoom(QString name)
{
    auto self = selfAs<SessionPageViewMdl>();
    _leaveSocketRoom();
    _joinSocketRoom(name);
    co_return;
}

void SessionPageViewMdl::_leaveSocketRoom()
{
    const auto main = _services.mainLink;
    if (const auto rooms = roomsToLeave(*main, std::exchange(_mainRoom, std::nullopt)); !rooms.isEmpty())
        main->roomLeave(rooms);
    // A timer link that never opened has no rooms to leave.
    const auto timerRooms = roomsToLeave(*_timerSocket, std::exchange(_timerRoom, std::nullopt));
    if (_timerSocket->socket && !timerRooms.isEmpty())
        _timerSocket->roomLeave(timerRooms);
}

void SessionPageViewMdl::_joinSocketRoom(std::optional<QString> name)
{
    if (!name)
        return;
    const auto link = _services.mainLink;
    _mainRoom = name;
    // A link without a socket holds nothing for its connection: the on-connect handler joins.
    _mainRoomSent = !link->socket || link->socket->isConnected();
    link->roomJoin({*name});
}

void SessionPageViewMdl::socketOn()
{
    const auto main = _services.mainLink;
    std::weak_ptr<SessionPageViewMdl> weak = selfAs<SessionPageViewMdl>();
    main->off(topicUpdateEvent);
    main->on(topicUpdateEvent, [weak](const Json &value) {
        if (const auto model = weak.lock())
            model->onUpdateTopic(value);
    }, true);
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
    if (!quietly) {
        _isLoading = true;
        _resetSelectedTopic();
        notifyListeners();
    }
    const auto writesBefore = _topicWrites;
    const auto sessionId = session.id.value_or(QString());
    const auto request = ++_reloadRequests;
    QList<std::shared_ptr<PopulateTopic>> updated;
    std::optional<QString> failure;
    bool outdated = false;
    try {
        const auto fresh = co_await _fetchOneSessionById(sessionId);
        // Reloads overlap (a quiet one after a reconnection, the operator's): an answer older
        // than one already applied would put older notes and files back.
        outdated = request < _newestReloadApplied.value(sessionId, 0);
        if (outdated) {
            qCInfo(lcSessionPage) << "reloadSession: an older answer than the one applied is dropped";
        } else {
            _newestReloadApplied.insert(sessionId, request);
            _updateTopics(session, fresh, writesBefore, updated);
        }
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    if (failure) {
        // The topics that were updated get their files all the same.
        for (const auto &topic : std::as_const(updated))
            unawaited(_downloadTopicFiles(*topic), lcSessionPage);
        qCWarning(lcSessionPage).noquote() << "reloadSession:" << *failure;
        if (!quietly)
            _setErrorMessage(*failure);
    } else if (!outdated) { // else the newer answer has started the downloads
        unawaited(downloadSessionFiles(session), lcSessionPage);
    }
    if (quietly)
        notifyListeners();
    else
        _endBusy();
}

QCoro::Task<Session> SessionPageViewMdl::_fetchOneSessionById(QString id)
{
    auto self = selfAs<SessionPageViewMdl>();
    const auto repo = _services.sessionRepo;
    SessionQuery query(_eventShortCode(), id);
    co_return co_await repo->fetchOne(std::optional<SessionQuery>(std::move(query)), QStringLiteral("sessionId"));
}

void SessionPageViewMdl::_updateTopics(const Session &local, const Session &fresh, quint64 writesBefore,
                                       QList<std::shared_ptr<PopulateTopic>> &updated)
{
    for (const auto &freshTopic : fresh.populateTopics) {
        const auto id = freshTopic->id.value_or(QString());
        QList<std::shared_ptr<PopulateTopic>> matches;
        for (const auto &topic : local.populateTopics)
            if (topic->id == freshTopic->id)
                matches << topic;
        if (matches.size() != 1)
            fail(QString::number(matches.size()) + QStringLiteral(" topics with duplicate topic id (id: ") + id + QLatin1Char(')'));
        // An update that came over the link after this reload started is newer than its answer.
        if (_lastTopicWrite.value(id, 0) > writesBefore)
            continue;
        matches.first()->note = freshTopic->note;
        matches.first()->files = freshTopic->files;
        ++_programmeRevision;
        updated << matches.first();
    }
}

void SessionPageViewMdl::onUpdateTopic(const Json &message)
{
    try {
        const auto *payload = message.is_object() && message.contains("payload") ? &message["payload"] : nullptr;
        if (!payload || !payload->is_array() || payload->empty() || !(*payload)[0].is_object())
            fail(QStringLiteral("topic update without a payload object"));
        const auto &body = (*payload)[0];
        qCInfo(lcSessionUpdateTopic).noquote() << QString::fromStdString(body.dump());
        const auto sessionCode = requiredText(body, "sessionCode");
        const auto id = requiredText(body, "id");
        const auto noteIt = body.find("note");
        const auto note = noteIt != body.end() && noteIt->is_string() ? QString::fromStdString(noteIt->get<std::string>()) : QString();
        const auto filesIt = body.find("files");
        const auto files = filesIt != body.end() && !filesIt->is_null() ? SessionFile::readAll(*filesIt) : QList<SessionFile>();
        if (_sessions.isEmpty())
            return;
        const auto &session = _findSessionByCode(sessionCode);
        const auto topic = _findTopicById(session, id);
        topic->note = note;
        topic->files = files;
        ++_programmeRevision;
        _lastTopicWrite.insert(id, ++_topicWrites);
        unawaited(_downloadTopicFiles(*topic), lcSessionUpdateTopic);
        notifyListeners();
    } catch (...) {
        const auto text = exceptionText(std::current_exception());
        qCWarning(lcSessionUpdateTopic).noquote() << text;
        _setErrorMessage(text);
        notifyListeners();
    }
}

Session &SessionPageViewMdl::_findSessionByCode(const QString &code)
{
    QList<Session *> matches;
    for (auto &session : _sessions)
        if (session.code == code)
            matches << &session;
    if (matches.size() != 1)
        fail(QString::number(matches.size()) + QStringLiteral(" sessions with duplicate session code (code: ") + code + QLatin1Char(')'));
    return *matches.first();
}

std::shared_ptr<PopulateTopic> SessionPageViewMdl::_findTopicById(const Session &session, const QString &id)
{
    QList<std::shared_ptr<PopulateTopic>> matches;
    for (const auto &topic : session.activePopulateTopics())
        if (topic->id == id)
            matches << topic;
    if (matches.size() != 1)
        fail(QString::number(matches.size()) + QStringLiteral(" topics with duplicate topic id (id: ") + id + QLatin1Char(')'));
    return matches.first();
}

// ---- downloads -----------------------------------------------------------------------------------

QCoro::Task<> SessionPageViewMdl::downloadSessionFiles(Session session)
{
    auto self = selfAs<SessionPageViewMdl>();
    const auto downloads = _downloads;
    co_await downloads->downloadSessionFiles(std::move(session));
}

QCoro::Task<> SessionPageViewMdl::_downloadTopicFiles(PopulateTopic topic)
{
    auto self = selfAs<SessionPageViewMdl>();
    const auto downloads = _downloads;
    co_await downloads->_downloadTopicFiles(std::move(topic));
}

QCoro::Task<> SessionPageViewMdl::playback(SessionFile file)
{
    auto self = selfAs<SessionPageViewMdl>();
    _beginBusy();
    const auto downloads = _downloads;
    const auto shown = co_await downloads->playback(std::move(file));
    if (shown)
        _setErrorMessage(*shown);
    _endBusy();
}

QCoro::Task<> SessionPageViewMdl::downloadAll()
{
    auto self = selfAs<SessionPageViewMdl>();
    const auto sessions = _filteredSessions;
    for (const auto &session : sessions)
        co_await downloadSessionFiles(session);
    notifyListeners();
}

QList<SessionFile> SessionPageViewMdl::venueFiles() const
{
    QList<SessionFile> files;
    for (const auto &session : _filteredSessions)
        for (const auto &topic : session.activePopulateTopics())
            files << topic->activeFiles();
    return files;
}

int SessionPageViewMdl::readyFileCount(const QList<SessionFile> &files) const
{
    int ready = 0;
    for (auto file : files) {
        try {
            ready += _services.downloadFileHelper->checkFileStatus(file) == FileStatus::downloaded ? 1 : 0;
        } catch (...) {
            // A file whose name cannot be a path is never ready.
        }
    }
    return ready;
}

bool SessionPageViewMdl::openSessionFolder(const Session &session)
{
    const auto folder = session.getFileSavePath();
    if (!QFileInfo(folder).isDir())
        return false;
    if (_services.launcher && !_services.launcher->openUrl(QUrl::fromLocalFile(folder)))
        _setErrorMessage(QStringLiteral("Exception: Please open file from folder"));
    notifyListeners();
    return true;
}

// ---- timer ---------------------------------------------------------------------------------------

bool SessionPageViewMdl::isTimerConnected() const
{
    return _timerSocket->socket && _timerSocket->socket->isConnected();
}

void SessionPageViewMdl::_sendTimerCommand(const QString &event, Json payload)
{
    if (!isTimerConnected()) {
        qCWarning(lcSessionTimer).noquote() << event << "not sent: the timer link is not connected";
        _setErrorMessage(I18n::of().sessionPageTimerNotConnected());
        notifyListeners();
        return;
    }
    if (!_timerRoom) {
        qCWarning(lcSessionTimer).noquote() << event << "not sent: no venue's room";
        _setErrorMessage(I18n::of().sessionPageTimerNoRoom());
        notifyListeners();
        return;
    }
    // The server relays only to rooms the link has joined: until it has confirmed the venue's
    // room (just after the venue was chosen or the link reconnected) the command waits.
    _pendingTimerCommands.append({*_timerRoom, event, std::move(payload), QDeadlineTimer(timerJoinWait)});
    _sendPendingTimerCommands();
}

void SessionPageViewMdl::_sendPendingTimerCommands()
{
    std::optional<QString> failedRoom;
    bool disconnected = false;
    while (!_pendingTimerCommands.isEmpty()) {
        const auto command = _pendingTimerCommands.first();
        if (isTimerConnected() && _timerRoom == command.room && _timerSocket->joinedRooms.contains(command.room)) {
            SocketNotificationPayload notification;
            notification.destinations = {command.room};
            notification.payload = command.payload;
            notification.socketEvent = command.event;
            try {
                _timerSocket->notification(std::move(notification));
            } catch (...) {
                qCWarning(lcSessionTimer).noquote() << exceptionText(std::current_exception());
            }
        } else if (!isTimerConnected()) {
            disconnected = true;
            qCWarning(lcSessionTimer).noquote() << command.event << "not sent: the timer link is not connected";
        } else if (_timerRoom != command.room || command.deadline.hasExpired()) {
            // Another venue was chosen meanwhile, or the server did not confirm the join in time.
            failedRoom = command.room;
            qCWarning(lcSessionTimer).noquote() << command.event << "not sent: the room" << command.room << "was not joined";
        } else {
            break; // the commands after it wait too: they go out in the order they were given
        }
        _pendingTimerCommands.removeFirst();
    }
    if (_pendingTimerCommands.isEmpty())
        _timerJoinWait.stop();
    else if (!_timerJoinWait.isActive())
        _timerJoinWait.start();
    if (!disconnected && !failedRoom)
        return;
    _setErrorMessage(disconnected ? I18n::of().sessionPageTimerNotConnected() : I18n::of().sessionPageTimerRoomNotJoined(*failedRoom));
    notifyListeners();
}

void SessionPageViewMdl::startTimer(int presentationMinutes, int questionMinutes)
{
    _sendTimerCommand(timerUpdateEvent, Json{{"running", true}, {"presenter", Json::array({presentationMinutes * 60, questionMinutes * 60})}});
}

void SessionPageViewMdl::resetTimer(int presentationMinutes, int questionMinutes)
{
    _sendTimerCommand(timerUpdateEvent, Json{{"running", false}, {"presenter", Json::array({presentationMinutes * 60, questionMinutes * 60})}});
}

void SessionPageViewMdl::stopTimer()
{
    _sendTimerCommand(timerUpdateEvent, Json{{"running", false}});
}

void SessionPageViewMdl::recoverTimer()
{
    _sendTimerCommand(timerUpdateEvent, Json{{"running", true}});
}

void SessionPageViewMdl::startBlinkTimer()
{
    _sendTimerCommand(timerBlinkEvent, Json{{"blinking", 99}});
}

void SessionPageViewMdl::stopBlinkTimer()
{
    _sendTimerCommand(timerBlinkEvent, Json{{"blinking", 0}});
}

// ---- questions of the screens --------------------------------------------------------------------

bool SessionPageViewMdl::isCurrentTopic(const PopulateTopic &topic) const
{
    if (!_selectedTopic || !topic.sequence || *topic.sequence < 0)
        return false;
    return _selectedTopic->sequence && *_selectedTopic->sequence >= 0 && *_selectedTopic->sequence == *topic.sequence;
}

bool SessionPageViewMdl::showButton(const PopulateTopic &topic) const
{
    return topic.hasActiveFiles() || !topic.note.value_or(QString()).isEmpty();
}

bool SessionPageViewMdl::isTopicSidebarShown() const
{
    return _selectedTopic && showButton(*_selectedTopic);
}

// ---- messages ------------------------------------------------------------------------------------

void SessionPageViewMdl::_setErrorMessage(const QString &text)
{
    std::weak_ptr<SessionPageViewMdl> weak = selfAs<SessionPageViewMdl>();
    _message = std::make_shared<MessageSingleAction>(text, MessageStatus::error, messageDuration, [weak] {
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
    if (!_initRunning)
        unawaited(disposeSocket(), lcSessionPage);
}

QCoro::Task<> SessionPageViewMdl::disposeSocket()
{
    auto self = selfAs<SessionPageViewMdl>();
    if (_socketsDisposed)
        co_return;
    _socketsDisposed = true;
    _pendingTimerCommands.clear();
    _timerJoinWait.stop();
    _chat->unregister();
    _mainLinkConnected.cancel();
    const auto main = _services.mainLink;
    try {
        if (main->socket) {
            _leaveSocketRoom();
            main->off(topicUpdateEvent);
        } else if (const auto rooms = roomsToLeave(*_timerSocket, _timerRoom); _timerSocket->socket && !rooms.isEmpty()) {
            _timerSocket->roomLeave(rooms);
        }
    } catch (...) {
        qCWarning(lcSessionPage).noquote() << "disposeSocket:" << exceptionText(std::current_exception());
    }
    SocketHelper::removeHandler(main->onConnectHandlers, socketOnHandler);
    SocketHelper::removeHandler(main->onConnectHandlers, joinSocketRoomHandler);
    if (_timerSocket->socket)
        _timerSocket->dispose();
}

void SessionPageViewMdl::dispose()
{
    if (isDisposed())
        return;
    // Partial copies that no transfer owns any more are started afresh next time.
    const auto helper = _services.downloadFileHelper;
    if (helper)
        unawaited(helper->removeAllDownloadingFiles(), lcSessionPage);
    BaseViewMdl::dispose();
}
