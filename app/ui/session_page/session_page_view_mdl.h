#pragma once

#include "base_and_locator/base_view_mdl.h"
#include "core/models/message.h"
#include "core/models/queries.h"
#include "core/models/session.h"
#include "core/models/chat.h"
#include "nv_event_bus/event_bus.h"
#include "nv_json/json.h"
#include "nv_repo/repo.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif

#include <QDateTime>
#include <QDeadlineTimer>
#include <QHash>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AccessTokenSource;
class AppConfigService;
class BrowserPlugin;
class ChatRoomViewMdl;
class PermissionPlugin;
class DownloadFileHelper;
class ProgrammeStore;
class SessionDownloads;
class SocketHelper;
struct Stavo;

// The session room: the event's programme by date and venue, the selected session and topic, the
// downloads of their files, the rooms of the main and timer links, and the timer commands.
//
// Rooms: with a venue chosen the client is that venue's room on the main link (topic updates) and
// on the timer link (timer commands); otherwise, from the page's start on, it is the Speaker Ready
// Room on the main link.
// After a reconnection of either link the rooms are joined again, and the selected session is
// reloaded without the busy state, so that an update sent while the link was down still arrives.
//
// Topics are shared by every list of sessions: a topic update or a reload changes the one topic
// object that every screen shows.
class SessionPageViewMdl : public BaseViewMdl {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds messageDuration{5};
    static constexpr int startCountdown = 60;
    // How long a timer command waits for the server to confirm the join of the venue's room.
    static constexpr std::chrono::seconds timerJoinWait{5};
    static inline const QString unknownVenue = QStringLiteral("Unknown Venue");
    static inline const QString kioskNamespace = QStringLiteral("com.norvake.kiosk");
    static inline const QString topicUpdateEvent = QStringLiteral("topic:update");
    static inline const QString socketOnHandler = QStringLiteral("SessionPageViewMdl.socketOn");
    static inline const QString joinSocketRoomHandler = QStringLiteral("SessionPageViewMdl._joinSocketRoom");
    static inline const QString timerUpdateEvent = QStringLiteral("com.norvake.timer:update");
    static inline const QString timerBlinkEvent = QStringLiteral("com.norvake.timer:blink");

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
    };

    explicit SessionPageViewMdl(Services services);
    ~SessionPageViewMdl() override;

    // Start-up, once the page is shown: the timer and panel links, the main link's handlers, the
    // sessions and their dates. A failure is shown as the message.
    QCoro::Task<> init();
    // Asks for the storage permission; a refusal is only logged and the page works on.
    QCoro::Task<> initCheckPermission();

    QCoro::Task<> selectDate(std::optional<SessionDate> date);
    QCoro::Task<> selectVenue(std::optional<SessionVenue> venue);
    QCoro::Task<> selectSession(Session session);
    void selectTopic(std::shared_ptr<PopulateTopic> topic);
    QCoro::Task<> resetSelectedDate();
    QCoro::Task<> resetSelectedVenue();
    void resetSelectedSession();
    // Fetches the session again and copies the notes and files of its topics; then downloads.
    QCoro::Task<> reloadSession(Session session);

    // The main link's "topic:update": the topic's note and files replaced, its downloads started.
    void onUpdateTopic(const Json &message);
    // Listens for topic updates on the main link, once.
    void socketOn();

    // Leave every room, then join `name` on the main link.
    QCoro::Task<> joinRoom(QString name);
    void _leaveSocketRoom();
    void _joinSocketRoom(std::optional<QString> name);

    // Timer commands to the venue's room on the timer link. Not sent, and the message says so,
    // while the timer link is not connected (a command replayed later would be wrong), or when the
    // server has not confirmed the join of the room within `timerJoinWait`.
    void startTimer(int presentationMinutes, int questionMinutes);
    void resetTimer(int presentationMinutes, int questionMinutes);
    void stopTimer();
    void recoverTimer();
    void startBlinkTimer();
    void stopBlinkTimer();
    bool isTimerConnected() const;

    // Starts the downloads of every active file of the session, and returns.
    QCoro::Task<> downloadSessionFiles(Session session);
    QCoro::Task<> _downloadTopicFiles(PopulateTopic topic);
    // "Play": opens the finished copy with the system's default application.
    QCoro::Task<> playback(SessionFile file);
    // "Download all": the files of every session of the selected date and venue, so that the hall
    // can run without the network.
    QCoro::Task<> downloadAll();
    // The active files of the active topics of `filteredSessions`, and how many have their copy.
    QList<SessionFile> venueFiles() const;
    int readyFileCount(const QList<SessionFile> &files) const;
    // "Open folder": the session's download folder in the file manager; false when it does not exist.
    bool openSessionFolder(const Session &session);

    // The page goes: the chat subscription ends and the links leave their rooms; the timer link
    // closes. When start-up still runs, this happens as soon as it ends.
    void leavePage();
    QCoro::Task<> disposeSocket();
    // Partial copies of this run's aborted downloads are deleted.
    void dispose() override;

    bool isCurrentTopic(const PopulateTopic &topic) const;
    bool showButton(const PopulateTopic &topic) const;
    bool isTopicSidebarShown() const;
    QString speakerReadyRoomName() const;
    // The room of a venue: its name, or "Unknown Venue".
    static QString roomName(const SessionVenue &venue);

    bool isLoading() const { return _isLoading; }
    int countdown() const { return _countdown; }
    const std::shared_ptr<const Message> &message() const { return _message; }
    const QList<Session> &sessions() const { return _sessions; }
    const QList<Session> &filteredSessions() const { return _filteredSessions; }
    const QList<SessionVenue> &venues() const { return _venues; }
    const QList<SessionDate> &dates() const { return _dates; }
    const std::optional<SessionDate> &selectedDate() const { return _selectedDate; }
    const std::optional<SessionVenue> &selectedVenue() const { return _selectedVenue; }
    const std::optional<Session> &selectedSession() const { return _selectedSession; }
    const std::shared_ptr<PopulateTopic> &selectedTopic() const { return _selectedTopic; }
    // When the sessions shown are the stored programme because the event API could not be reached:
    // the time that programme was fetched.
    const std::optional<QDateTime> &offlineSince() const { return _offlineSince; }
    // Counts the changes of the programme's contents (sessions fetched, topics updated or
    // reloaded), so that screens can tell a change of data from one of selection or message.
    quint64 programmeRevision() const { return _programmeRevision; }
    // The tiles of a grid, one merged session each, and all of them in one for the grid's total.
    struct Tiles {
        QList<Session> groups;
        std::optional<Session> total;
    };
    // The date grid's tiles, made once per revision of the programme rather than on each build.
    const Tiles &dateTiles() const;
    // The venue grid's tiles for the chosen date (the sessions of `filteredSessions`), made once
    // per date and revision.
    const Tiles &venueTiles() const;
    const std::shared_ptr<SocketHelper> &timerSocket() const { return _timerSocket; }
    const std::shared_ptr<SocketHelper> &panelSocket() const { return _panelSocket; }
    const std::shared_ptr<EventBus> &eventBus() const { return _services.eventBus; }
    // The room chat: its state follows this page's venue and sessions.
    const std::shared_ptr<ChatRoomViewMdl> &chat() const { return _chat; }
    const std::shared_ptr<DownloadFileHelper> &downloadFileHelper() const { return _services.downloadFileHelper; }

    void _setErrorMessage(const QString &text);
    void _clearMessage();

private:
    QCoro::Task<> _openTimerLink();
    QCoro::Task<> _openPanelLink();
    void _addMainLinkHandlers();
    // Leaves the venue's rooms; the main link joins the Speaker Ready Room, whose messages the chat
    // takes in as they arrive.
    void _joinSpeakerReadyRoom();
    void _onMainLinkConnected();
    // The chat follows the venue: with one it is that venue's room, without one the Speaker Ready Room.
    void _chatFollowsVenue();
    void _setupTimer();
    void _stopCountdown();
    QCoro::Task<> _fetchSessions();
    QCoro::Task<> _joinVenueRooms(SessionVenue venue);
    QCoro::Task<> _reload(Session session, bool quietly);
    QCoro::Task<Session> _fetchOneSessionById(QString id);
    // Copies note and files of each fresh topic onto the local one; `updated` holds those done, also
    // when a topic is not found and the call fails.
    void _updateTopics(const Session &local, const Session &fresh, quint64 writesBefore, QList<std::shared_ptr<PopulateTopic>> &updated);
    Session &_findSessionByCode(const QString &code);
    std::shared_ptr<PopulateTopic> _findTopicById(const Session &session, const QString &id);
    void _sendTimerCommand(const QString &event, Json payload);
    // Sends the waiting commands whose room is joined now, in order; fails those that can no
    // longer go out.
    void _sendPendingTimerCommands();
    void _resetSelectedsession();
    void _resetSelectedTopic() { _selectedTopic.reset(); }
    QString _eventShortCode() const;
    Json _timerJoinData() const;
    std::optional<QString> _deviceUUID() const;
    void _beginBusy();
    void _endBusy();

    Services _services;
    std::shared_ptr<SessionDownloads> _downloads;
    std::shared_ptr<ChatRoomViewMdl> _chat;
    EventBus::Subscription _mainLinkConnected;
    std::shared_ptr<SocketHelper> _timerSocket;
    std::shared_ptr<SocketHelper> _panelSocket;
    std::shared_ptr<const Message> _message;
    bool _isLoading = true;
    int _countdown = startCountdown;
    QTimer _countdownTimer;
    struct TimerCommand {
        QString room;
        QString event;
        Json payload;
        QDeadlineTimer deadline;
    };
    QList<TimerCommand> _pendingTimerCommands;
    QTimer _timerJoinWait;
    QList<Session> _sessions;
    QList<Session> _filteredSessions;
    QList<SessionVenue> _venues;
    QList<SessionDate> _dates;
    std::optional<SessionDate> _selectedDate;
    std::optional<SessionVenue> _selectedVenue;
    std::optional<Session> _selectedSession;
    std::shared_ptr<PopulateTopic> _selectedTopic;
    std::optional<QDateTime> _offlineSince;
    // Topic updates from the link, numbered: a reload that started before an update of a topic
    // does not overwrite it with its older answer.
    quint64 _topicWrites = 0;
    quint64 _programmeRevision = 0;
    // The grids' tiles and what they were made from: the revision, and for venues the date.
    mutable std::optional<std::pair<quint64, Tiles>> _dateTiles;
    mutable std::optional<std::pair<QStringList, Tiles>> _venueTiles;
    QHash<QString, quint64> _lastTopicWrite;
    // Reloads numbered as they start, and per session the newest whose answer was applied.
    quint64 _reloadRequests = 0;
    QHash<QString, quint64> _newestReloadApplied;
    // The rooms this page asked for on each link; the links' joinedRooms follow the servers'
    // answers.
    std::optional<QString> _mainRoom;
    std::optional<QString> _timerRoom;
    // Whether the join of that room went out on a connection (else the link holds it until it
    // connects): only a room the server knew is joined again after a reconnection.
    bool _mainRoomSent = false;
    bool _timerRoomSent = false;
    bool _initRunning = false;
    bool _pageLeft = false;
    bool _socketsDisposed = false;
};
