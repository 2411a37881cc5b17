#pragma once

#include "base_and_locator/base_view_mdl.h"
#include "core/models/event_registration.h"
#include "core/models/message.h"
#include "core/models/queries.h"
#include "core/models/stavo.h"
#include "core/models/topic.h"
#include "nv_repo/repo.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif

#include <QHash>
#include <QSet>

#include <functional>
#include <memory>

template<typename R>
class Completion;
class AuthHelper;
class ConnectivityPlugin;
class DownloadFileHelper;
class MimeResolver;
class SendTopicUpdateHelper;
class TopicWriteHelper;

// The speaker page: an administrator finds a speaker by registration code or name, anyone else
// gets their own registration. For each of the speaker's topics the page records the consent
// answers, keeps a note for the hall, reviews and deletes files and hands new ones to the upload
// dialog.
//
// A change of a topic is written on a copy first (PUT through the signed-in network client); the
// shown topic takes the change only when the server answered 200, and only then are the halls of
// the topic's venue told. A failure leaves the shown topic as it was saved and says what failed.
// The changes of one topic take turns, the upload dialog's included: each starts from the topic as
// the last confirmed write left it, so a change made before the previous one was answered does not
// write the older topic back.
class SpeakerPageViewMdl : public BaseViewMdl {
    Q_OBJECT

public:
    struct Services {
        std::shared_ptr<Repo<Topic, TopicQuery>> topicService;
        std::shared_ptr<Repo<EventRegistration, EventRegistrationQuery>> registrationService;
        std::shared_ptr<const Stavo> stavo;
        std::shared_ptr<DownloadFileHelper> downloadFileHelper;
        std::shared_ptr<const EventRegistration> user; // the signed-in operator's registration
        std::shared_ptr<AuthHelper> auth;
        std::shared_ptr<ConnectivityPlugin> connectivity;
        std::shared_ptr<const MimeResolver> mime;
        std::shared_ptr<TopicWriteHelper> topicWriter;
        std::shared_ptr<SendTopicUpdateHelper> topicUpdates;
    };
    // What the page's view lends the model: the file picker and the upload dialog.
    struct Context {
        // The chosen file's path; none when the operator cancelled.
        std::function<std::optional<QString>()> pickFile;
        // Opens the modal upload dialog for a copy of the topic and returns at once. `onSaved`
        // receives the topic as written after the upload; `onClosed` runs when the dialog goes.
        std::function<void(Topic topic, QString filePath, std::function<void(const Topic &)> onSaved, std::function<void()> onClosed)>
            openUploadDialog;
    };

    static constexpr std::chrono::seconds messageDuration{5};

    explicit SpeakerPageViewMdl(Services services);

    Context context;
    std::shared_ptr<const MessageSingleAction> message;
    bool isSearching = false;
    std::optional<EventRegistration> currentSpeaker;
    QList<EventRegistration> speakers;
    QList<Topic> topics;
    std::optional<Topic> selectedTopic;
    double uploadProgress = 0;
    bool uploadInProgress = false;

    // An operator without a registration is no administrator.
    bool userIsAdmin() const;
    bool isPaid() const;
    bool checkPaid() const;
    int numOfSpeaker() const { return static_cast<int>(speakers.size()); }
    const EventRegistration &getSpeaker(int index) const { return speakers.at(index); }
    const std::shared_ptr<const Stavo> &stavo() const { return _services.stavo; }
    const std::shared_ptr<const EventRegistration> &user() const { return _services.user; }
    bool allowMultiple() const;

    QCoro::Task<> init();
    QCoro::Task<> checkAdminAndPay();
    QCoro::Task<> allow();
    QCoro::Task<> searchSpeaker(QString text);
    // Whether a search text is a registration code rather than part of a name.
    static bool isRegistrationCode(const QString &text);
    QCoro::Task<> getTopic(QString id);
    void setCurrentSpeaker(EventRegistration speaker);
    // A card of the search list chosen: its topics load in the background.
    void chooseSpeaker(EventRegistration speaker);
    QCoro::Task<> selectTopic(Topic topic);
    bool isCurrentTopic(const Topic &topic) const;
    void resetSelectedTopic();
    // none: no upload control (recording not agreed or upload terms unanswered); false: payment
    // missing; true: upload allowed.
    std::optional<bool> isTopicReadyForUpload(const Topic &topic) const;
    QCoro::Task<> updateConsent(Topic topic, std::optional<bool> allowRecord, std::optional<bool> consent);
    QCoro::Task<> updateNote(Topic topic, QString note);
    QCoro::Task<> deleteFile(Topic topic, SessionFile file);
    QCoro::Task<> reviewFile(SessionFile file);
    bool isReviewing(const SessionFile &file) const { return _reviewing.contains(file.fullpath.value_or(QString())); }
    QCoro::Task<> uploadDocument(Topic topic);
    QString pickFiles();
    // Accepts a file whose media type or extension is one of the event's "allowFileTypes".
    void checkExtensionValidator(const QString &fileName) const;
    void setIsUploadingStatus(const QString &topicId);
    void dispose() override;

private:
    QCoro::Task<QList<EventRegistration>> _getSpeakerResponse(QString text);
    QCoro::Task<QList<Topic>> _getTopicResponse(QString id);
    using Turn = std::shared_ptr<Completion<bool>>;

    // In the topic's turn, PUTs the topic as the last confirmed write left it, changed by
    // `operation`; on 200 the shown topic takes the change and the topic as written comes back;
    // otherwise an error message and none.
    QCoro::Task<std::optional<Topic>> _saveTopic(Topic topic, std::function<void(Topic &)> operation, QString failureText);
    // The next turn of the topic's changes, once the turns taken before it have ended.
    QCoro::Task<Turn> _takeTurn(QString topicId);
    void _endTurn(const QString &topicId, const Turn &turn);
    // The topic as its last confirmed write left it: the shown one, else the one written last while
    // its changes queue, else `topic` itself.
    Topic _lastConfirmed(const Topic &topic);
    void _confirm(const Topic &topic);
    // Tells the halls; a failure is shown as a warning (the change itself is saved).
    QCoro::Task<bool> _announce(Topic topic, Json payload);
    Topic *_findTopic(const std::optional<QString> &id);
    void _replaceTopic(const Topic &topic);
    void _setMessage(const QString &text, MessageStatus status);
    void _setInfoMessage(const QString &text) { _setMessage(text, MessageStatus::tips); }
    void _setWarningMessage(const QString &text) { _setMessage(text, MessageStatus::warning); }
    void _setErrorMessage(const QString &text) { _setMessage(text, MessageStatus::error); }
    void _clearMessage();

    Services _services;
    QSet<QString> _reviewing; // addresses of files being downloaded for review
    QHash<QString, Turn> _turns;       // by topic id: the last turn taken, until it ends
    QHash<QString, Topic> _confirmed;  // by topic id: the last written, while its changes queue
};
