/*
 * Builds one row per active file of a topic, newest first. Each row has an optional review
 * percentage, the date, the name, and Delete and Review buttons that call into the shared page
 * model. Delete goes through confirmRemoval, a dialog whose OK starts the model's deleteFile.
 */
#include "speaker_page_file_list.h"

#include "i18n/i18n.h"
#include "nv_async/unawaited.h"
#include "speaker_page_view_mdl.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

Q_LOGGING_CATEGORY(lcSpeakerPageFileList, "SpeakerPageFileList")

SpeakerPageFileList::SpeakerPageFileList(std::shared_ptr<SpeakerPageViewMdl> model, const Topic &topic, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QList<SessionFile> files;
    for (const auto &file : topic.files)
        if (file.isActive())
            files << file;
    // Sorted by creation time, descending: a file created at 12:00 comes above one from 10:00.
    // Files without a time compare as a default QDateTime, and the stable sort keeps ties in the
    // topic's order.
    std::stable_sort(files.begin(), files.end(), [](const SessionFile &a, const SessionFile &b) {
        return a.created.value_or(QDateTime()) > b.created.value_or(QDateTime());
    });
    for (const auto &file : files) {
        auto *row = new QHBoxLayout;
        const auto plain = [this, row](const QString &text) {
            auto *label = new QLabel(text, this);
            label->setTextFormat(Qt::PlainText);
            row->addWidget(label);
            return label;
        };
        if (model->isReviewing(file))
            plain(file.processDisplay() + QStringLiteral(" %"));
        plain(file.getFormatDate());
        // A missing name and an empty name both fall back to "Unknown File"; the objectName marks
        // the name label.
        plain(file.name && !file.name->isEmpty() ? *file.name : QStringLiteral("Unknown File"))->setObjectName(QStringLiteral("fileName"));
        row->addStretch(1);
        // Delete appears only when the model allows several files.
        if (model->allowMultiple()) {
            auto *remove = new QPushButton(I18n::of().speakerPageDelete(), this);
            remove->setObjectName(QStringLiteral("deleteFile"));
            // model, topic and file are copied into the lambda, so they still exist when the
            // button is pressed after the constructor has returned.
            connect(remove, &QPushButton::clicked, this, [this, model, topic, file] { confirmRemoval(model, topic, file, window()); });
            row->addWidget(remove);
        }
        auto *review = new QPushButton(QStringLiteral("Review"), this);
        review->setObjectName(QStringLiteral("reviewFile"));
        // The review task is not awaited; lcSpeakerPageFileList is the category handed to
        // unawaited.
        connect(review, &QPushButton::clicked, this, [model, file] { unawaited(model->reviewFile(file), lcSpeakerPageFileList); });
        row->addWidget(review);
        layout->addLayout(row);
    }
}

void SpeakerPageFileList::confirmRemoval(const std::shared_ptr<SpeakerPageViewMdl> &model, const Topic &topic, const SessionFile &file,
                                         QWidget *parent)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("confirmRemoval"));
    // Deleted when closed, since nothing keeps a pointer to it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A file with no name gives an empty window title and heading.
    dialog->setWindowTitle(file.name.value_or(QString()));
    auto *layout = new QVBoxLayout(dialog);
    auto *title = new QLabel(file.name.value_or(QString()), dialog);
    title->setTextFormat(Qt::PlainText);
    auto font = title->font();
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
    layout->addWidget(new QLabel(I18n::of().speakerPageConfirmRemoval(), dialog));
    auto *buttons = new QDialogButtonBox(dialog);
    buttons->addButton(I18n::of().labelCancel(), QDialogButtonBox::RejectRole);
    buttons->addButton(I18n::of().labelOk(), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("confirmOk"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // OK starts the deletion without waiting for it and closes the dialog at once; the dialog is
    // the context, so the lambda cannot run after the dialog is gone.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [dialog, model, topic, file] {
        unawaited(model->deleteFile(topic, file), lcSpeakerPageFileList);
        dialog->accept();
    });
    layout->addWidget(buttons);
    dialog->open();
}
