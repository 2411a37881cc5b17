#pragma once

#include "base_and_locator/base_view_mdl.h"
#include "core/hall/session_room_hall.h"
#include "core/models/chat.h"
#include "core/models/message.h"
#include "core/models/queries.h"
#include "core/models/session.h"
#include "core/session_room/room_membership.h"
#include "core/session_room/session_programme.h"
#include "core/session_room/session_room_links.h"
#include "core/session_room/timer_control.h"
#include "core/session_room/topic_updates.h"
#include "core/utilities/session_downloads.h"
#include "nv_event_bus/event_bus.h"
#include "nv_json/json.h"
#include "nv_repo/repo.h"
#include "ui/chat_room/chat_room_view_mdl.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif

#include <QDateTime>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AccessTokenSource;

class AppConfigService;
class BrowserPlugin;
class PermissionPlugin;
class DownloadFileHelper;
class ProgrammeStore;
class SocketHelper;
struct Stavo;

// The session room: what the operator sees and does there, composed of parts with one job each.
//
//   SessionProgramme  the programme and the choices in it (dates, venues, sessions, topics)
//   TopicUpdates      topic updates from the link and reloads of a session, the newest winning
//   SessionRoomLinks  the timer and panel links
//   RoomMembership    the rooms of the main and timer links, joined again after reconnections
//   TimerControl      the timer commands to the venue's room
//   SessionDownloads  the downloads of the sessions' files, and "Play"
//   ChatRoomViewMdl   the room chat, which follows the chosen venue
//   SessionRoomHall   when this computer is a venue's hall: its settings and its keeper
//
// This model decides when each part acts: a choice moves the rooms and the chat, a topic update
// starts its downloads, a reconnection of the main link fetches the chosen session again quietly
// (an update sent while the link was down still arrives). It owns the busy state, the start-up's
// countdown and the message box. Rooms: with a venue chosen, that venue's room on both links;
// otherwise, from the page's start on, the Speaker Ready Room on the main link.
class SessionPageViewMdl : public BaseViewMdl, public SessionRoomHall::Room {
    Q_OBJECT

public:
    using Tiles = SessionProgramme::Tiles;

    static constexpr std::chrono::seconds messageDuration{5};
    static constexpr int startCountdown = 60;
    // How long a timer command waits for the server to confirm the join of the venue's room.
    static constexpr std::chrono::seconds timerJoinWait = TimerControl::joinWait;
    static inline const QString unknownVenue = SessionProgramme::unknownVenue;
    static inline const QString kioskNamespace = SessionRoomLinks::kioskNamespace;
    static inline const QString topicUpdateEvent = TopicUpdates::updateEvent;
    static inline const QString timerUpdateEvent = TimerControl::updateEvent;
    static inline const QString timerBlinkEvent = TimerControl::blinkEvent;

    struct Services {
        std::shared_ptr<Repo<Session, SessionQuery>> sessionRepo;
        std::shared_ptr<AppConfigService> config;
        std::shared_ptr<const Stavo> stavo;
        std::shared_ptr<SocketHelper> mainLink;
        std::shared_ptr<DownloadFileHelper> downloadFileHelper;
        std::shared_ptr<EventBus> eventBus;
        // Opens the session's folder with the desktop's file manager.
        std::shared_ptr<BrowserPlugin> launcher;
        // The last programme fetched, shown when the event API cannot be reached; optional.
        std::shared_ptr<ProgrammeStore> programmeStore;
        std::shared_ptr<PermissionPlugin> permissions;
        // The "chat" store.
        std::shared_ptr<Repo<Chat, ChatQuery>> chatService;
        // The operator's sign-in: the timer and panel links present its access token.
        std::shared_ptr<AccessTokenSource> accessTokens;
        // The hall's clock; the computer's by default.
        HallKeeper::Clock clock;
    };

    explicit SessionPageViewMdl(Services services);
    ~SessionPageViewMdl() override;

    // Start-up, once the page is shown: the timer and panel links, the main link's rooms, the
    // sessions and their dates. A failure is shown as the message.
    QCoro::Task<> init();
    // Asks for the storage permission; a refusal is only logged and the page works on.
    QCoro::Task<> initCheckPermission();

    QCoro::Task<> selectDate(std::optional<SessionDate> date);
    QCoro::Task<> selectVenue(std::optional<SessionVenue> venue);
    QCoro::Task<> selectSession(Session session) override;
    // The venue on the date, as if the operator had chosen both.
    QCoro::Task<> showVenueOnDate(SessionDate date, SessionVenue venue) override;
    void selectTopic(std::shared_ptr<PopulateTopic> topic);
    QCoro::Task<> resetSelectedDate();
    QCoro::Task<> resetSelectedVenue();
    void resetSelectedSession();
    // Fetches the session again and copies the notes and files of its topics; then downloads.
    QCoro::Task<> reloadSession(Session session);

    // The main link's "topic:update": the topic's note and files replaced, its downloads started.
    void onUpdateTopic(const Json &message) { _topicUpdates->receive(message); }
    // Listens for topic updates on the main link, once.
    void socketOn() { _topicUpdates->listen(); }

    // "This computer is the hall": the venue (or none), stored per event; "Follow the programme", one for the computer.
    QCoro::Task<> chooseHall(std::optional<QString> venueId) { return _hall->chooseVenue(std::move(venueId)); }
    QCoro::Task<> setFollowProgramme(bool on) { return _hall->setFollowProgramme(on); }
    const SessionRoomHall &hall() const { return *_hall; }
    // The operator touched the session room: a hall that follows the programme waits.
    void operatorActed() { _hall->operatorActed(); }

    // Leave every room, then join `name` on the main link.
    QCoro::Task<> joinRoom(QString name);
    void _leaveSocketRoom() { _membership->leaveRooms(); }
    void _joinSocketRoom(std::optional<QString> name) { _membership->joinMainRoom(std::move(name)); }

    // Timer commands to the venue's room on the timer link (TimerControl); a refusal is the message.
    void startTimer(int presentationMinutes, int questionMinutes) { _timer->start(presentationMinutes, questionMinutes); }
    void resetTimer(int presentationMinutes, int questionMinutes) { _timer->reset(presentationMinutes, questionMinutes); }
    void stopTimer() { _timer->stop(); }
    void recoverTimer() { _timer->recover(); }
    void startBlinkTimer() { _timer->startBlink(); }
    void stopBlinkTimer() { _timer->stopBlink(); }
    bool isTimerConnected() const { return _timer->isConnected(); }

    // Starts the downloads of every active file of the session, and returns.
    QCoro::Task<> downloadSessionFiles(Session session) { return SessionDownloads::startSessionFiles(_downloads, std::move(session)); }
    QCoro::Task<> _downloadTopicFiles(PopulateTopic topic) { return SessionDownloads::startTopicFiles(_downloads, std::move(topic)); }
    // "Play": opens the finished copy with the system's default application.
    QCoro::Task<> playback(SessionFile file);
    // "Download all": the files of every session of the selected date and venue, so that the hall
    // can run without the network.
    QCoro::Task<> downloadAll();
    // The active files of the active topics of `filteredSessions`, and how many have their copy.
    QList<SessionFile> venueFiles() const { return _programme->shownFiles(); }
    int readyFileCount(const QList<SessionFile> &files) const { return _downloads->readyCount(files); }
    // "Open folder": the session's download folder in the file manager; false when it does not exist.
    bool openSessionFolder(const Session &session);

    // The page goes: the chat subscription ends and the links leave their rooms; the timer link
    // closes. When start-up still runs, this happens as soon as it ends.
    void leavePage();
    QCoro::Task<> disposeSocket();
    // Partial copies of this run's aborted downloads are deleted.
    void dispose() override;

    bool isCurrentTopic(const PopulateTopic &topic) const { return _programme->isCurrentTopic(topic); }
    bool showButton(const PopulateTopic &topic) const { return SessionProgramme::showButton(topic); }
    bool isTopicSidebarShown() const { return _programme->isTopicSidebarShown(); }
    QString speakerReadyRoomName() const { return _chat->speakerReadyRoomName(); }
    // The room of a venue: its name, or "Unknown Venue".
    static QString roomName(const SessionVenue &venue) { return SessionProgramme::venueName(venue); }

    bool isLoading() const { return _isLoading; }
    int countdown() const { return _countdown; }
    const std::shared_ptr<const Message> &message() const { return _message; }
    const QList<Session> &sessions() const { return _programme->sessions(); }
    const QList<Session> &filteredSessions() const { return _programme->filteredSessions(); }
    const QList<SessionVenue> &venues() const { return _programme->venues(); }
    QList<SessionVenue> allVenues() const { return _programme->allVenues(); }
    const QList<SessionDate> &dates() const { return _programme->dates(); }
    const std::optional<SessionDate> &selectedDate() const { return _programme->selectedDate(); }
    const std::optional<SessionVenue> &selectedVenue() const { return _programme->selectedVenue(); }
    const std::optional<Session> &selectedSession() const { return _programme->selectedSession(); }
    const std::shared_ptr<PopulateTopic> &selectedTopic() const { return _programme->selectedTopic(); }
    // When the sessions shown are the stored programme because the event API could not be reached:
    // the time that programme was fetched.
    const std::optional<QDateTime> &offlineSince() const { return _programme->offlineSince(); }
    // Counts the changes of the programme's contents (sessions fetched, topics updated or
    // reloaded), so that screens can tell a change of data from one of selection or message.
    quint64 programmeRevision() const { return _programme->revision(); }
    // The date grid's tiles, made once per revision of the programme rather than on each build.
    const Tiles &dateTiles() const { return _programme->dateTiles(); }
    // The venue grid's tiles for the chosen date (the sessions of `filteredSessions`), made once
    // per date and revision.
    const Tiles &venueTiles() const { return _programme->venueTiles(); }
    const std::shared_ptr<SocketHelper> &timerSocket() const { return _links->timer(); }
    const std::shared_ptr<SocketHelper> &panelSocket() const { return _links->panel(); }
    const std::shared_ptr<EventBus> &eventBus() const { return _services.eventBus; }
    // The room chat: its state follows this page's venue and sessions.
    const std::shared_ptr<ChatRoomViewMdl> &chat() const { return _chat; }
    const std::shared_ptr<DownloadFileHelper> &downloadFileHelper() const { return _services.downloadFileHelper; }

    void _setErrorMessage(const QString &text) { _setMessage(text, MessageStatus::error); }
    void _clearMessage();

private:
    // Leaves the venue's rooms; the main link joins the Speaker Ready Room, whose messages the chat
    // takes in as they arrive.
    void _joinSpeakerReadyRoom();
    // The main link connected again: topic updates are listened to, the chosen session fetched.
    void _catchUpAfterReconnection();
    // The chat follows the venue: with one it is that venue's room, without one the Speaker Ready Room.
    void _chatFollowsVenue();
    QCoro::Task<> _reload(Session session, bool quietly);
    void _setMessage(const QString &text, MessageStatus status);
    // A part's failure (or a note), shown as the message.
    void _showMessage(const QString &text, MessageStatus status)
    {
        _setMessage(text, status);
        notifyListeners();
    }
    void _showError(const QString &text) { _showMessage(text, MessageStatus::error); }
    void _beginBusy()
    {
        _isLoading = true;
        notifyListeners();
    }
    void _endBusy()
    {
        _isLoading = false;
        notifyListeners();
    }
    // Busy while `step` runs; its failure is the message.
    void _whileBusy(const std::function<void()> &step);

    Services _services;
    std::shared_ptr<SessionProgramme> _programme;
    std::shared_ptr<SessionDownloads> _downloads;
    std::shared_ptr<TopicUpdates> _topicUpdates;
    std::shared_ptr<ChatRoomViewMdl> _chat;
    std::shared_ptr<SessionRoomLinks> _links;
    std::shared_ptr<RoomMembership> _membership;
    std::unique_ptr<TimerControl> _timer;
    std::unique_ptr<SessionRoomHall> _hall;
    std::shared_ptr<const Message> _message;
    bool _isLoading = true;
    int _countdown = startCountdown;
    QTimer _countdownTimer;
    bool _initRunning = false;
    bool _pageLeft = false;
    bool _socketsDisposed = false;
};
