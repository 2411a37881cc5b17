/*
 * Holds the speaker page's state: it looks up speakers and their topics through the injected
 * repositories, keeps the lists and selection the views read, and calls notifyListeners after
 * changing them. Writes to one topic are chained in _turns: _takeTurn waits for the previous
 * Completion, _saveTopic or the upload dialog works on _lastConfirmed, _confirm records the
 * written topic and _endTurn releases the next. Messages go through _setMessage, each replacing
 * the last and clearing itself through its action.
 */
#include "speaker_page_view_mdl.h"

#include "core/utilities/auth_helper.h"
#include "core/utilities/connectivity_helper.h"
#include "core/utilities/download_file_helper.h"
#include "core/utilities/mime_helper.h"
#include "core/utilities/send_topic_update_helper.h"
#include "core/utilities/topic_write_helper.h"
#include "nv_async/completion.h"
#include "nv_async/unawaited.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>

Q_LOGGING_CATEGORY(lcSpeakerPage, "SpeakerPageViewMdl")

namespace {

// Topics by their "date" text, then their "startTime" text; a missing one sorts as empty text.
bool topicBefore(const Topic &a, const Topic &b)
{
    // QString::compare orders by UTF-16 code units; a topic without a date sorts as empty text,
    // before any dated one, and equal dates fall back to startTime, e.g. "09:00" before "10:30".
    const auto dateOrder = a.date.value_or(QString()).compare(b.date.value_or(QString()));
    if (dateOrder != 0)
        return dateOrder < 0;
    return a.startTime.value_or(QString()) < b.startTime.value_or(QString());
}

bool sameFile(const SessionFile &a, const SessionFile &b)
{
    // Both fullpath and name must match, so entries sharing a path but not a name are different
    // files.
    return a.fullpath == b.fullpath && a.name == b.name;
}

} // namespace

SpeakerPageViewMdl::SpeakerPageViewMdl(Services services)
    : _services(std::move(services))
{
}

bool SpeakerPageViewMdl::userIsAdmin() const
{
    const auto &user = _services.user;
    // A registration without an id counts as no user, so neither administrator nor paid.
    return user && user->id && user->isAdmin();
}

bool SpeakerPageViewMdl::isPaid() const
{
    const auto &user = _services.user;
    return user && user->id && user->isPaid == 1;
}

bool SpeakerPageViewMdl::checkPaid() const
{
    const auto &setting = _services.stavo->appSetting;
    // Without an app setting the payment check is off, which isTopicReadyForUpload treats as every
    // topic payable.
    return setting && setting->checkPaid;
}

bool SpeakerPageViewMdl::allowMultiple() const
{
    const auto &storage = _services.stavo->storage;
    return storage && storage->allowMultiple;
}

QCoro::Task<> SpeakerPageViewMdl::init()
{
    auto self = selfAs<SpeakerPageViewMdl>();
    message.reset();
    co_await checkAdminAndPay();
    const auto downloads = _services.downloadFileHelper;
    co_await downloads->removeAllDownloadingFiles();
    notifyListeners();
}

QCoro::Task<> SpeakerPageViewMdl::checkAdminAndPay()
{
    auto self = selfAs<SpeakerPageViewMdl>();
    const auto &user = _services.user;
    // Administrators search by hand; any other operator with a non-empty registration code gets
    // their own registration loaded, one without a code gets nothing.
    if (!userIsAdmin() && user && user->eventRegistrationCode && !user->eventRegistrationCode->isEmpty())
        co_await allow();
}

QCoro::Task<> SpeakerPageViewMdl::allow()
{
    auto self = selfAs<SpeakerPageViewMdl>();
    co_await searchSpeaker(_services.user->eventRegistrationCode.value_or(QString()));
    // When nobody is found no topics load; otherwise the first by speakerName, as sorted in
    // _getSpeakerResponse, becomes current.
    if (speakers.isEmpty())
        co_return;
    setCurrentSpeaker(speakers.first());
    co_await getTopic(speakers.first().id.value_or(QString()));
}

QCoro::Task<> SpeakerPageViewMdl::searchSpeaker(QString text)
{
    auto self = selfAs<SpeakerPageViewMdl>();
    // Connectivity is checked only when a plugin was injected; without one the search goes ahead.
    if (_services.connectivity && !ConnectivityHelper::hasConnectivity(*_services.connectivity)) {
        _setErrorMessage(QStringLiteral("Network fail"));
        co_return;
    }
    // Texts of one or two characters are refused with a warning; empty text and three or more
    // characters are searched.
    if (text.size() == 1 || text.size() == 2) {
        _setWarningMessage(QStringLiteral("Please type more than three characters!!"));
        co_return;
    }
    isSearching = true;
    notifyListeners();
    // Old results and the current speaker are dropped before the await, so views redraw with an
    // empty list while isSearching is true.
    speakers.clear();
    topics.clear();
    currentSpeaker.reset();
    speakers = co_await _getSpeakerResponse(text);
    if (speakers.isEmpty())
        _setWarningMessage(QStringLiteral("Speaker \"%1\" not exist.").arg(text));
    isSearching = false;
    notifyListeners();
}

bool SpeakerPageViewMdl::isRegistrationCode(const QString &text)
{
    // Not "parses as a number": that takes "nan", "inf" and "1e3" as codes too.
    static const QRegularExpression code(QStringLiteral("^[+-]?[0-9]+$"));
    return code.match(text).hasMatch();
}

QCoro::Task<QList<EventRegistration>> SpeakerPageViewMdl::_getSpeakerResponse(QString text)
{
    auto self = selfAs<SpeakerPageViewMdl>();
    try {
        // Without a signed-in session no query is sent; the throw leads to the catch and the error
        // message below.
        if (!_services.auth || !_services.auth->isLogin())
            throw NvException(QStringLiteral("no access token"));
        EventRegistrationQuery query(_services.stavo->getEventShortCode());
        query.tenantCode = _services.stavo->tenantCode;
        // Exactly one of code or presenter is set, chosen by isRegistrationCode.
        if (isRegistrationCode(text))
            query.eventRegistrationCode = text;
        else
            query.presenter = text;
        const auto service = _services.registrationService;
        const auto found = co_await service->fetchAll(std::move(query));
        if (found.empty()) {
            _setWarningMessage(QStringLiteral("Network Call Failure."));
            throw NvException(QStringLiteral("network call failed"));
        }
        QList<EventRegistration> sorted(found.begin(), found.end());
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const EventRegistration &a, const EventRegistration &b) { return a.speakerName() < b.speakerName(); });
        co_return sorted;
    } catch (...) {
        qCWarning(lcSpeakerPage).noquote() << QStringLiteral("searchSpeaker: ") + exceptionText(std::current_exception());
    }
    _setErrorMessage(QStringLiteral("Get Speaker Failure"));
    // On any failure the speakers list as it stands comes back.
    co_return QList<EventRegistration>(speakers);
}

QCoro::Task<> SpeakerPageViewMdl::getTopic(QString id)
{
    auto self = selfAs<SpeakerPageViewMdl>();
    if (id.isEmpty())
        throw NvException(QString());
    auto found = co_await _getTopicResponse(id);
    // Two quick choices of speaker: the topics of one no longer chosen are not shown.
    if (currentSpeaker && currentSpeaker->id != id)
        co_return;
    topics = std::move(found);
    if (topics.isEmpty())
        _setWarningMessage(QStringLiteral("No presentation found."));
    notifyListeners();
}

QCoro::Task<QList<Topic>> SpeakerPageViewMdl::_getTopicResponse(QString id)
{
    auto self = selfAs<SpeakerPageViewMdl>();
    try {
        TopicQuery query(_services.stavo->getEventShortCode(), id);
        const auto service = _services.topicService;
        const auto found = co_await service->fetchAll(std::move(query));
        if (found.empty()) {
            _setWarningMessage(QStringLiteral("Network Call Failure."));
            throw NvException(QStringLiteral("network call failed"));
        }
        QList<Topic> sorted(found.begin(), found.end());
        std::stable_sort(sorted.begin(), sorted.end(), topicBefore);
        co_return sorted;
    } catch (...) {
        qCWarning(lcSpeakerPage).noquote() << QStringLiteral("getTopic: ") + exceptionText(std::current_exception());
    }
    _setErrorMessage(QStringLiteral("Get Topic Failure"));
    // On failure the shown topics come back as they were, so getTopic keeps them.
    co_return QList<Topic>(topics);
}

void SpeakerPageViewMdl::setCurrentSpeaker(EventRegistration speaker)
{
    currentSpeaker = std::move(speaker);
    notifyListeners();
}

void SpeakerPageViewMdl::chooseSpeaker(EventRegistration speaker)
{
    resetSelectedTopic();
    const auto id = speaker.id.value_or(QString());
    // Chosen first, so that the topics that arrive can be matched to it.
    currentSpeaker = std::move(speaker);
    topics.clear();
    unawaited(getTopic(id), lcSpeakerPage);
    notifyListeners();
}

QCoro::Task<> SpeakerPageViewMdl::selectTopic(Topic topic)
{
    auto self = selfAs<SpeakerPageViewMdl>();
    // isCurrentTopic matches other topics to this copy by id only.
    selectedTopic = std::move(topic);
    const auto downloads = _services.downloadFileHelper;
    co_await downloads->removeAllDownloadingFiles();
    notifyListeners();
}

bool SpeakerPageViewMdl::isCurrentTopic(const Topic &topic) const
{
    return selectedTopic && selectedTopic->id == topic.id;
}

void SpeakerPageViewMdl::resetSelectedTopic()
{
    selectedTopic.reset();
    _clearMessage();
    notifyListeners();
}

std::optional<bool> SpeakerPageViewMdl::isTopicReadyForUpload(const Topic &topic) const
{
    // Recording must be explicitly true and the upload question answered either way: allowRecord
    // true with consent false still gets a control; with the payment check on, only administrators
    // or paid users get true.
    if (topic.allowRecord != true || !topic.consent)
        return std::nullopt;
    if (!checkPaid())
        return true;
    if (!userIsAdmin() && !isPaid())
        return false;
    return true;
}

Topic *SpeakerPageViewMdl::_findTopic(const std::optional<QString> &id)
{
    const auto it = std::find_if(topics.begin(), topics.end(), [&id](const Topic &topic) { return topic.id == id; });
    return it == topics.end() ? nullptr : &*it;
}

void SpeakerPageViewMdl::_replaceTopic(const Topic &topic)
{
    if (auto *shown = _findTopic(topic.id)) {
        // isUploading is local state set by setIsUploadingStatus, so it survives the replacement.
        const bool uploading = shown->isUploading;
        *shown = topic;
        shown->isUploading = uploading;
    }
    if (selectedTopic && selectedTopic->id == topic.id)
        selectedTopic = topic;
}

QCoro::Task<SpeakerPageViewMdl::Turn> SpeakerPageViewMdl::_takeTurn(QString topicId)
{
    auto self = selfAs<SpeakerPageViewMdl>();
    auto turn = std::make_shared<Completion<bool>>();
    // The new turn is stored before waiting, so later callers queue behind it: three quick changes
    // run A, then B after A, then C after B.
    const auto before = std::exchange(_turns[topicId], turn);
    if (before)
        co_await *before;
    co_return turn;
}

void SpeakerPageViewMdl::_endTurn(const QString &topicId, const Turn &turn)
{
    // An older turn ending leaves a newer queued one in place, but still completes, so its waiter
    // runs.
    if (_turns.value(topicId) == turn) {
        // Nothing queues behind it: the shown topic is the confirmed one from here on.
        _turns.remove(topicId);
        _confirmed.remove(topicId);
    }
    turn->complete(true);
}

Topic SpeakerPageViewMdl::_lastConfirmed(const Topic &topic)
{
    // The shown topic wins because _confirm updates it; _confirmed covers a topic no longer shown,
    // e.g. after another speaker was chosen.
    if (const auto *shown = _findTopic(topic.id))
        return *shown;
    return _confirmed.value(topic.id.value_or(QString()), topic);
}

void SpeakerPageViewMdl::_confirm(const Topic &topic)
{
    const auto id = topic.id.value_or(QString());
    // _confirmed is kept only while a turn for the id is open.
    if (_turns.contains(id))
        _confirmed.insert(id, topic);
    _replaceTopic(topic);
}

QCoro::Task<std::optional<Topic>> SpeakerPageViewMdl::_saveTopic(Topic topic, std::function<void(Topic &)> operation, QString failureText)
{
    auto self = selfAs<SpeakerPageViewMdl>();
    const auto id = topic.id.value_or(QString());
    // The turn is taken before reading the topic, so the read sees the previous write's result.
    const auto turn = co_await _takeTurn(id);
    // Not the copy the card was drawn with: an earlier change may have been written since.
    auto changed = _lastConfirmed(topic);
    std::optional<QString> failure;
    try {
        const auto writer = _services.topicWriter;
        // The writer gets the unchanged copy and the operation; a null response or any status
        // other than 200 is a failure.
        const auto response = co_await writer->updateTopicByApi(changed, operation);
        if (!response)
            failure = QStringLiteral("the event has no topic address");
        else if (response->statusCode != 200)
            failure = QStringLiteral("status %1").arg(response->statusCode);
    } catch (...) {
        failure = exceptionMessage(std::current_exception());
    }
    std::optional<Topic> saved;
    if (failure) {
        qCWarning(lcSpeakerPage).noquote() << failureText + QStringLiteral(": ") + *failure;
        _setErrorMessage(failureText + QStringLiteral(": ") + *failure);
    } else {
        // Applied locally only after the 200, so a failed write leaves the shown topic untouched.
        operation(changed);
        _confirm(changed);
        notifyListeners();
        saved = changed;
    }
    // The turn ends on success and failure alike, so later changes never wait forever.
    _endTurn(id, turn);
    co_return saved;
}

QCoro::Task<bool> SpeakerPageViewMdl::_announce(Topic topic, Json payload)
{
    auto self = selfAs<SpeakerPageViewMdl>();
    try {
        const auto updates = _services.topicUpdates;
        co_await updates->sendTopicUpdateSocket(std::move(topic), std::move(payload));
        co_return true;
    } catch (...) {
        qCWarning(lcSpeakerPage).noquote() << exceptionText(std::current_exception());
        // The write already succeeded, so a failed announcement is only a warning, and the callers
        // skip their success message.
        _setWarningMessage(QStringLiteral("Saved, but the halls were not told: ") + exceptionMessage(std::current_exception()));
    }
    co_return false;
}

QCoro::Task<> SpeakerPageViewMdl::updateConsent(Topic topic, std::optional<bool> allowRecord, std::optional<bool> consent)
{
    auto self = selfAs<SpeakerPageViewMdl>();
    // Only given answers change: Agree sends (none, true), leaving allowRecord as confirmed.
    std::function<void(Topic &)> operation = [allowRecord, consent](Topic &changed) {
        if (allowRecord)
            changed.allowRecord = allowRecord;
        if (consent)
            changed.consent = consent;
    };
    const auto failureText = QStringLiteral("Update Consent Failure");
    const auto saved = co_await _saveTopic(topic, operation, failureText);
    if (!saved)
        co_return;
    co_await _announce(*saved, SendTopicUpdateHelper::uploadPayload(*saved));
}

QCoro::Task<> SpeakerPageViewMdl::updateNote(Topic topic, QString note)
{
    auto self = selfAs<SpeakerPageViewMdl>();
    std::function<void(Topic &)> operation = [note](Topic &changed) { changed.note = note; };
    const auto failureText = QStringLiteral("Update Note Failure");
    const auto saved = co_await _saveTopic(topic, operation, failureText);
    if (!saved)
        co_return;
    if (co_await _announce(*saved, SendTopicUpdateHelper::notePayload(*saved, note)))
        _setInfoMessage(QStringLiteral("Update Note Content Success!"));
}

QCoro::Task<> SpeakerPageViewMdl::deleteFile(Topic topic, SessionFile file)
{
    auto self = selfAs<SpeakerPageViewMdl>();
    std::function<void(Topic &)> operation = [file](Topic &changed) {
        // Every matching file is marked inactive rather than removed from the list.
        for (auto &candidate : changed.files)
            if (sameFile(candidate, file))
                candidate.active = false;
    };
    const auto failureText = QStringLiteral("Delete File Failure");
    const auto saved = co_await _saveTopic(topic, operation, failureText);
    if (!saved)
        co_return;
    if (co_await _announce(*saved, SendTopicUpdateHelper::deletePayload(*saved)))
        _setInfoMessage(QStringLiteral("Delete File Success!"));
}

QCoro::Task<> SpeakerPageViewMdl::reviewFile(SessionFile file)
{
    auto self = selfAs<SpeakerPageViewMdl>();
    // Review state is keyed by fullpath, so files without one share the empty key.
    const auto key = file.fullpath.value_or(QString());
    _reviewing.insert(key);
    notifyListeners();
    DownloadProgress onProgress = [this, file](qint64 received, qint64 total) {
        for (auto &topic : topics)
            for (auto &shown : topic.files)
                if (sameFile(shown, file)) {
                    // Every shown copy of the file gets a percentage: 512 of 2048 bytes gives
                    // 25.0; a total below 1 gives 0.
                    shown.process = total < 1 ? 0.0 : static_cast<double>(received) / static_cast<double>(total) * 100.0;
                    shown.receivedBytes = received;
                    shown.totalBytes = total;
                }
        notifyListeners();
    };
    try {
        const auto downloads = _services.downloadFileHelper;
        co_await downloads->reviewFile(file, std::move(onProgress));
    } catch (...) {
        _setErrorMessage(exceptionText(std::current_exception()));
    }
    _reviewing.remove(key);
    notifyListeners();
}

QString SpeakerPageViewMdl::pickFiles()
{
    // No picker and a cancelled pick both throw "cancelled", which uploadDocument shows as an
    // error message.
    const auto picked = context.pickFile ? context.pickFile() : std::nullopt;
    if (!picked)
        throw NvException(QStringLiteral("cancelled"));
    return *picked;
}

void SpeakerPageViewMdl::checkExtensionValidator(const QString &fileName) const
{
    const auto &storage = _services.stavo->storage;
    if (!storage)
        throw NvException(QStringLiteral("This event has no storage for presentation files"));
    // The system resolver is used only when no MimeResolver was injected.
    const MimeResolver systemTypes;
    if ((_services.mime ? *_services.mime : systemTypes).accepts(storage->allowFileTypes, fileName))
        return;
    throw NvException(QStringLiteral("Upload file only accept \n") + storage->allowFileTypes.join(QLatin1Char('\n')));
}

void SpeakerPageViewMdl::setIsUploadingStatus(const QString &topicId)
{
    uploadProgress = 0;
    uploadInProgress = true;
    if (auto *topic = _findTopic(topicId))
        topic->isUploading = true;
    notifyListeners();
}

QCoro::Task<> SpeakerPageViewMdl::uploadDocument(Topic topic)
{
    auto self = selfAs<SpeakerPageViewMdl>();
    const auto id = topic.id.value_or(QString());
    Turn turn;
    try {
        // Picking and validating come before the uploading mark, so a cancelled or refused file
        // leaves no uploading state; the turn comes after, so the dialog gets the last confirmed
        // topic.
        const auto path = pickFiles();
        checkExtensionValidator(QFileInfo(path).fileName());
        setIsUploadingStatus(id);
        // The dialog takes the topic's turn until it closes: its file is added to the topic as the
        // last confirmed write left it, and the changes after it wait for it.
        turn = co_await _takeTurn(id);
        if (!context.openUploadDialog)
            throw NvException(QStringLiteral("no upload dialog"));
        // The callbacks hold only a weak pointer, so an open dialog does not keep the model alive
        // and does nothing once it is gone.
        std::weak_ptr<SpeakerPageViewMdl> weak = self;
        std::function<void(const Topic &)> onSaved = [weak](const Topic &saved) {
            if (const auto model = weak.lock())
                model->_confirm(saved);
        };
        std::function<void()> onClosed = [weak, id, turn] {
            if (const auto model = weak.lock()) {
                model->notifyListeners();
                model->_endTurn(id, turn);
            }
        };
        context.openUploadDialog(_lastConfirmed(topic), path, std::move(onSaved), std::move(onClosed));
        // The turn now belongs to onClosed; clearing the local copy keeps the _endTurn below from
        // releasing it early.
        turn.reset(); // ended when the dialog closes
    } catch (...) {
        qCWarning(lcSpeakerPage).noquote() << QStringLiteral("uploadDocument: ") + exceptionText(std::current_exception());
        _setErrorMessage(exceptionMessage(std::current_exception()));
    }
    // A turn is left here only when something threw after it was taken, e.g. no upload dialog.
    if (turn)
        _endTurn(id, turn);
    // openUploadDialog returns at once, so the uploading marks clear as soon as the dialog is
    // open.
    if (auto *shown = _findTopic(topic.id))
        shown->isUploading = false;
    uploadInProgress = false;
    co_return;
}

void SpeakerPageViewMdl::_setMessage(const QString &text, MessageStatus status)
{
    std::weak_ptr<SpeakerPageViewMdl> weak = selfAs<SpeakerPageViewMdl>();
    // The action clears the message through a weak pointer, so it does nothing once the model is
    // gone.
    message = std::make_shared<MessageSingleAction>(text, status, messageDuration, [weak] {
        if (const auto model = weak.lock())
            model->_clearMessage();
    });
    notifyListeners();
}

void SpeakerPageViewMdl::_clearMessage()
{
    message.reset();
    notifyListeners();
}

void SpeakerPageViewMdl::dispose()
{
    // The view's callbacks are dropped before the base disposes, so no picker or dialog opens
    // afterwards.
    context = {};
    BaseViewMdl::dispose();
}
