#pragma once

#include "base_and_locator/base_view_mdl.h"
#include "core/models/stavo.h"
#include "core/models/topic.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif

#include <functional>
#include <memory>

class DownloadFileHelper;
class FileStorageHelper;
class SendTopicUpdateHelper;
class TopicWriteHelper;

enum class UploadStatus { uploading, success, failed };

// The upload of one chosen file for one topic: the file goes to the object store, the topic gets
// it (the earlier files deactivated unless the event allows several) and is written to the event
// API, and the halls of its venue are told.
//
// The topic is changed on a copy: the speaker page's topic takes the copy only once it was written
// (onTopicSaved), so a failed upload leaves nothing behind to upload twice. A file and topic that
// were stored but whose announcement failed count as uploaded, with hallsWarning saying so.
class UploadDialogViewMdl : public BaseViewMdl {
    Q_OBJECT

public:
    struct Services {
        std::shared_ptr<const Stavo> stavo;
        std::shared_ptr<DownloadFileHelper> downloadFileHelper;
        std::shared_ptr<TopicWriteHelper> topicWriter;
        std::shared_ptr<SendTopicUpdateHelper> topicUpdates;
        // A storage helper for the current event, made for each upload.
        std::function<std::shared_ptr<FileStorageHelper>()> fileStorage;
    };

    explicit UploadDialogViewMdl(Services services);

    const std::shared_ptr<const Stavo> &stavo() const { return _services.stavo; }

    QList<SessionFile> filesToDeactivate;
    double progress = 0; // percent
    UploadStatus status = UploadStatus::uploading;
    std::optional<SessionFile> uploadedFile;
    QString errorText;
    QString hallsWarning; // set when the file and topic are stored but the halls were not told
    std::function<void(const Topic &)> onTopicSaved;

    // The whole upload; sets status. Never fails.
    QCoro::Task<> uploadDoc(QString filePath, Topic topic);
    // The stored file; "invalid session file." when the event has no storage or no address came.
    QCoro::Task<SessionFile> upload(QString objectName, QString filePath);
    // Deactivates the earlier files of `topic` when the event allows one file only.
    void dealMultpleFile(Topic &topic);
    void removeOtherFiles(const Topic &topic);
    void removeFile(Topic &topic);
    // Adds the file to the topic and writes it; "Save stopic fail when upload file." unless 200.
    QCoro::Task<Topic> saveTopicAfterUpload(Topic topic, SessionFile file);
    // Downloads the uploaded file back and opens it; failures are ignored.
    QCoro::Task<> reviewFile(SessionFile file);

    // The progress text: two decimals and " %".
    QString progressText() const;
    bool hasHint() const { return _services.stavo->hasHint(); }
    QString hintsUrl() const;
    // The hint picture's bytes once loaded (no sign-in; a failure leaves it empty).
    QByteArray hintImage;
    QCoro::Task<> loadHint();
    bool canClose() const { return status != UploadStatus::uploading; }

private:
    void _setProgress(qint64 sent, qint64 total);

    Services _services;
};
