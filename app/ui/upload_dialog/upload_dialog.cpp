/*
 * Shows one upload in a modal dialog whose inner View renders an UploadDialogViewMdl. The View
 * builds its labels and buttons once. When the model is ready, it starts the hint download, if the
 * event has a hint, and the upload. On each render it sets texts and visibility from the model's
 * status, hint picture, error and halls warning. The dialog refuses Escape and the window's close
 * while the model says it cannot close, that is, while the status is still uploading.
 */
#include "upload_dialog.h"

#include "nv_async/unawaited.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcUploadDialogView, "UploadDialog")

class UploadDialog::View : public BaseView<UploadDialogViewMdl> {
public:
    View(Topic topic, QString filePath, UploadDialog *dialog, std::shared_ptr<UploadDialogViewMdl> model)
        : BaseView(dialog, std::move(model))
        , _dialog(dialog)
        , _topic(std::move(topic))
        , _filePath(std::move(filePath))
        , _headline(new QLabel(this))
        , _hint(new QLabel(this))
        , _error(new QLabel(this))
        , _warning(new QLabel(this))
        , _close(new QPushButton(QStringLiteral("Close"), this))
        , _review(new QPushButton(QStringLiteral("Review"), this))
    {
        // The labels and buttons are all children of the view, so they are deleted with it.
        auto *layout = new QVBoxLayout(this);
        _headline->setObjectName(QStringLiteral("uploadHeadline"));
        _headline->setAlignment(Qt::AlignCenter);
        _headline->setWordWrap(true);
        auto font = _headline->font();
        font.setPixelSize(40);
        _headline->setFont(font);
        layout->addWidget(_headline);
        _hint->setAlignment(Qt::AlignCenter);
        _hint->setObjectName(QStringLiteral("uploadHint"));
        // Stretch factor 1 gives any spare height to the hint picture rather than to the other
        // rows.
        layout->addWidget(_hint, 1);
        _error->setObjectName(QStringLiteral("uploadError"));
        // Rich only for the bold title; the failure's text is escaped.
        _error->setTextFormat(Qt::RichText);
        _error->setWordWrap(true);
        _error->setStyleSheet(QStringLiteral("QLabel { background: #ffebee; border-radius: 8px; padding: 12px; }"));
        layout->addWidget(_error);
        _warning->setObjectName(QStringLiteral("hallsWarning"));
        _warning->setTextFormat(Qt::PlainText);
        _warning->setWordWrap(true);
        _warning->setStyleSheet(QStringLiteral("QLabel { background: #fff8e1; border-radius: 8px; padding: 12px; }"));
        layout->addWidget(_warning);
        auto *buttons = new QHBoxLayout;
        _close->setObjectName(QStringLiteral("closeUpload"));
        _review->setObjectName(QStringLiteral("reviewUpload"));
        buttons->addStretch(1);
        buttons->addWidget(_close);
        buttons->addStretch(1);
        buttons->addWidget(_review);
        buttons->addStretch(1);
        layout->addLayout(buttons);
        // Close accepts instead of rejecting, so it skips the reject override; render shows it
        // only once the upload has left the uploading state.
        connect(_close, &QPushButton::clicked, dialog, &QDialog::accept);
        connect(_review, &QPushButton::clicked, this, [this] {
            // Review does nothing until uploadedFile is set, which uploadDoc does only after the
            // topic was written.
            if (const auto &file = this->model().uploadedFile)
                unawaited(this->model().reviewFile(*file), lcUploadDialogView);
        });
    }

protected:
    void modelReady() override
    {
        // The hint and the upload run concurrently as separate unawaited coroutines; each notifies
        // the model's listeners when it finishes, which triggers a render.
        if (model().hasHint())
            unawaited(model().loadHint(), lcUploadDialogView);
        unawaited(model().uploadDoc(_filePath, _topic), lcUploadDialogView);
    }

    void render() override
    {
        auto &m = model();
        const auto status = m.status;
        // The headline is the live percentage while uploading, otherwise the success or failure
        // sentence.
        _headline->setText(status == UploadStatus::uploading ? m.progressText()
                           : status == UploadStatus::success ? QStringLiteral("Upload success, you can close this dialog")
                                                             : QStringLiteral("Upload failed, please upload again"));
        const bool failed = status == UploadStatus::failed;
        // The error box appears only for a failed upload of an event that has a hint; without a
        // hint, a failure shows only the headline. The text is escaped, so markup in the failure
        // message is shown literally.
        _error->setVisible(m.hasHint() && failed);
        _error->setText(QStringLiteral("<b>Error</b><br>") + m.errorText.toHtmlEscaped());
        _hint->setVisible(m.hasHint() && !failed);
        // The picture is set only once: later renders skip it while the label already holds one.
        // It is scaled to fit 600 by 320 keeping its aspect ratio, so 1200 by 400 becomes 600 by
        // 200. Bytes that do not decode give a null pixmap, so the next render tries again.
        if (_hint->isVisible() && _hint->pixmap().isNull() && !m.hintImage.isEmpty()) {
            QPixmap picture;
            picture.loadFromData(m.hintImage);
            _hint->setPixmap(picture.scaled(QSize(600, 320), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
        _warning->setVisible(!m.hallsWarning.isEmpty());
        _warning->setText(QStringLiteral("Uploaded and saved, but the halls were not told: ") + m.hallsWarning);
        _close->setVisible(status != UploadStatus::uploading);
        _review->setVisible(status == UploadStatus::success);
        // The visible rows change between renders, so the dialog is resized to fit them each time.
        _dialog->adjustSize();
    }

private:
    UploadDialog *_dialog;
    Topic _topic;
    QString _filePath;
    QLabel *_headline;
    QLabel *_hint;
    QLabel *_error;
    QLabel *_warning;
    QPushButton *_close;
    QPushButton *_review;
};

UploadDialog::UploadDialog(Topic topic, QString filePath, QWidget *parent, std::shared_ptr<UploadDialogViewMdl> model)
    : QDialog(parent)
    , _view(new View(std::move(topic), std::move(filePath), this, std::move(model)))
{
    setObjectName(QStringLiteral("uploadDialog"));
    setWindowTitle(QStringLiteral("Upload"));
    setModal(true);
    setMinimumWidth(640);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_view);
}

UploadDialogViewMdl &UploadDialog::model() const
{
    return _view->model();
}

std::shared_ptr<UploadDialogViewMdl> UploadDialog::modelPtr() const
{
    return _view->modelPtr();
}

void UploadDialog::reject()
{
    // Escape goes through reject; not calling the base class keeps the dialog open while the
    // upload runs.
    if (model().canClose())
        QDialog::reject();
}

void UploadDialog::closeEvent(QCloseEvent *event)
{
    // The window's close button sends a close event; ignoring it keeps the dialog open during the
    // upload.
    if (!model().canClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
