/*
 * Runs the upload of one file and the steps after it. The file goes to storage with progress
 * reports. The copy of the topic has its earlier files deactivated when the event's storage allows
 * one file only, gets the new file appended and is written through the API; then the halls are
 * told over the socket. status, progress, errorText, hallsWarning, uploadedFile and hintImage are
 * what the dialog renders, and each change is followed by notifyListeners. reviewFile downloads
 * the stored file back, and loadHint fetches the hint picture.
 */
#include "upload_dialog_view_mdl.h"

#include "core/utilities/download_file_helper.h"
#include "core/utilities/file_storage_helper.h"
#include "core/utilities/send_topic_update_helper.h"
#include "core/utilities/topic_write_helper.h"

#include <QCoro/QCoroNetworkReply>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>

Q_LOGGING_CATEGORY(lcUploadDialog, "UploadDialogViewMdl")

UploadDialogViewMdl::UploadDialogViewMdl(Services services)
    : _services(std::move(services))
{
}

QString UploadDialogViewMdl::progressText() const
{
    // For example, a progress of 42.5 gives "42.50 %".
    return QString::number(progress, 'f', 2) + QStringLiteral(" %");
}

QString UploadDialogViewMdl::hintsUrl() const
{
    const auto &endpoint = _services.stavo->endpoint;
    // The result is empty when the event has no endpoint or no hints URL; loadHint then stops at
    // its URL check without a request.
    return endpoint ? endpoint->hintsUrl.value_or(QString()) : QString();
}

void UploadDialogViewMdl::_setProgress(qint64 sent, qint64 total)
{
    // A total of zero or below gives 0; otherwise the share in percent, so 512 of 2048 bytes gives
    // 25.
    const double next = total > 0 ? static_cast<double>(sent) / static_cast<double>(total) * 100.0 : 0.0;
    // Notified only when the shown text changes: a large file reports progress thousands of times.
    const bool changed = QString::number(next, 'f', 2) != QString::number(progress, 'f', 2);
    progress = next;
    if (changed)
        notifyListeners();
}

QCoro::Task<> UploadDialogViewMdl::uploadDoc(QString filePath, Topic topic)
{
    auto self = selfAs<UploadDialogViewMdl>();
    // saved stays empty if any step up to the topic write fails, so the socket notice and the
    // success status follow only a stored topic.
    std::optional<Topic> saved;
    try {
        const auto objectName = topic.constructS3FileName(filePath);
        const auto file = co_await upload(objectName, filePath);
        // Deactivation changes only this coroutine's copy of the topic; saveTopicAfterUpload takes
        // it by value and returns the written copy that onTopicSaved receives.
        dealMultpleFile(topic);
        saved = co_await saveTopicAfterUpload(topic, file);
        if (onTopicSaved)
            onTopicSaved(*saved);
        uploadedFile = file;
    } catch (...) {
        const auto error = std::current_exception();
        qCWarning(lcUploadDialog).noquote() << exceptionText(error);
        errorText = exceptionText(error);
        status = UploadStatus::failed;
    }
    if (saved) {
        try {
            co_await _services.topicUpdates->sendTopicUpdateSocket(*saved, SendTopicUpdateHelper::uploadPayload(*saved));
        } catch (...) {
            // Stored and recorded: an upload again would only make a duplicate.
            qCWarning(lcUploadDialog).noquote() << exceptionText(std::current_exception());
            hallsWarning = exceptionMessage(std::current_exception());
        }
        // Success stands even when the socket notice failed; hallsWarning then carries the message
        // for the dialog's warning row.
        status = UploadStatus::success;
    }
    notifyListeners();
}

QCoro::Task<SessionFile> UploadDialogViewMdl::upload(QString objectName, QString filePath)
{
    auto self = selfAs<UploadDialogViewMdl>();
    const auto storage = _services.fileStorage();
    // The callback captures this; each report goes to _setProgress, which stores it and notifies
    // only on visible changes.
    UploadProgress onProgress = [this](qint64 sent, qint64 total) { _setProgress(sent, total); };
    const auto file = co_await storage->upload(filePath, objectName, std::move(onProgress));
    // A storage call that yields no file becomes an exception, so uploadDoc records the failure.
    if (!file)
        throw NvException(QStringLiteral("invalid session file."));
    co_return *file;
}

void UploadDialogViewMdl::dealMultpleFile(Topic &topic)
{
    const auto &storage = _services.stavo->storage;
    // An event without storage settings counts as one file only. The list is cleared on every
    // call, so it holds only this upload's files.
    const bool allowMultiple = storage && storage->allowMultiple;
    filesToDeactivate.clear();
    if (!allowMultiple)
        removeOtherFiles(topic);
    removeFile(topic);
}

void UploadDialogViewMdl::removeOtherFiles(const Topic &topic)
{
    // Files already marked deleted are left out, so they are not deactivated again.
    for (const auto &file : topic.files)
        if (!file.deleted)
            filesToDeactivate.append(file);
}

void UploadDialogViewMdl::removeFile(Topic &topic)
{
    for (const auto &gone : filesToDeactivate) {
        // One deactivated file without a name aborts the whole upload before the topic is written.
        // Matching is by fullpath, so every entry sharing that path is deactivated.
        if (!gone.name)
            throw NvException(QStringLiteral("file name is null."));
        for (auto &file : topic.files)
            if (file.fullpath == gone.fullpath)
                file.active = false;
    }
}

QCoro::Task<Topic> UploadDialogViewMdl::saveTopicAfterUpload(Topic topic, SessionFile file)
{
    auto self = selfAs<UploadDialogViewMdl>();
    // The new file is appended after removeFile has run, so the deactivation loop never touches
    // it.
    topic.files.append(file);
    const auto response = co_await _services.topicWriter->updateTopicByApi(topic);
    // A missing response or any status other than 200, for example 201, counts as failure.
    if (!response || response->statusCode != 200)
        throw NvException(QStringLiteral("Save stopic fail when upload file."));
    co_return topic;
}

QCoro::Task<> UploadDialogViewMdl::reviewFile(SessionFile file)
{
    auto self = selfAs<UploadDialogViewMdl>();
    try {
        DownloadProgress onProgress = [this](qint64 received, qint64 total) {
            if (!uploadedFile)
                return;
            // A total below 1 gives 0 percent; these fields change without notifying, so listeners
            // see them at the notify after the download.
            uploadedFile->process = total < 1 ? 0.0 : static_cast<double>(received) / static_cast<double>(total) * 100.0;
            uploadedFile->receivedBytes = received;
            uploadedFile->totalBytes = total;
        };
        co_await _services.downloadFileHelper->reviewFile(file, std::move(onProgress));
    } catch (...) {
        // A failed review is logged at info level and dropped; listeners are still notified.
        qCInfo(lcUploadDialog).noquote() << QStringLiteral("review: ") + exceptionText(std::current_exception());
    }
    notifyListeners();
}

QCoro::Task<> UploadDialogViewMdl::loadHint()
{
    auto self = selfAs<UploadDialogViewMdl>();
    // StrictMode rejects a malformed URL; only http and https addresses are fetched.
    const QUrl url(hintsUrl(), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QStringLiteral("http") && url.scheme() != QStringLiteral("https")))
        co_return;
    // The manager lives in the coroutine frame; the reply, declared after it, is deleted first by
    // its unique_ptr when the coroutine ends.
    QNetworkAccessManager http;
    QNetworkRequest request(url);
    // The transfer is aborted when no bytes move for 10 seconds.
    request.setTransferTimeout(10000);
    std::unique_ptr<QNetworkReply> reply(http.get(request));
    co_await qCoro(reply.get()).waitForFinished();
    if (reply->error() != QNetworkReply::NoError) {
        qCInfo(lcUploadDialog).noquote() << QStringLiteral("hint: ") + reply->errorString();
        co_return;
    }
    // Only the raw bytes are stored here; the view decodes and scales them.
    hintImage = reply->readAll();
    notifyListeners();
}
