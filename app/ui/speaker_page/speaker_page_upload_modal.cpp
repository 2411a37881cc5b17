/*
 * Shows a frameless modal dialog, drawn as a sheet along the bottom of its parent's window, that
 * edits one topic's note. The constructor fills the editor from a copy of the topic; save() starts
 * the model's updateNote and accepts the dialog when that task finishes, whatever its outcome.
 */
#include "speaker_page_upload_modal.h"

#include "speaker_page_view_mdl.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QTextEdit>
#include <QVBoxLayout>

SpeakerPageUploadModal::SpeakerPageUploadModal(std::shared_ptr<SpeakerPageViewMdl> model, Topic topic, QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
    , _model(std::move(model))
    , _topic(std::move(topic))
    , _note(new QTextEdit(this))
{
    setObjectName(QStringLiteral("noteSheet"));
    // The translucent background lets paintEvent draw the rounded shape, with everything outside
    // the path left transparent.
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    const auto plain = [this](const QString &text, int pointSize, bool bold) {
        auto *label = new QLabel(text, this);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        auto font = label->font();
        font.setPointSize(pointSize);
        font.setBold(bold);
        label->setFont(font);
        return label;
    };
    const auto name = _topic.name && !_topic.name->isEmpty() ? *_topic.name : QStringLiteral("Unknown Name");
    layout->addWidget(plain(name, 16, true));
    layout->addWidget(plain(_topic.theme.value_or(QStringLiteral("Unknown Theme")), 12, false));
    layout->addWidget(plain(QStringLiteral("Note : "), 12, true));
    // Rich text is refused so pasted formatting cannot enter the note, which is saved as
    // toPlainText().
    _note->setAcceptRichText(false);
    _note->setPlainText(_topic.note.value_or(QString()));
    _note->setPlaceholderText(QStringLiteral("Please leave the speaker note here."));
    _note->setFixedHeight(250);
    _note->setAccessibleName(QStringLiteral("note"));
    layout->addWidget(_note);
    _saveButton = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogContentsView), QStringLiteral("Save"), this);
    _saveButton->setObjectName(QStringLiteral("saveNote"));
    connect(_saveButton, &QPushButton::clicked, this, &SpeakerPageUploadModal::save);
    layout->addWidget(_saveButton, 0, Qt::AlignHCenter);
}

void SpeakerPageUploadModal::save()
{
    // The sheet stays, and keeps the page out of reach, until the write has ended; the page's
    // message box then tells how it went.
    _saveButton->setEnabled(false);
    _note->setReadOnly(true);
    // accept runs when the updateNote task completes, success or failure; the disabled button and
    // read-only editor keep a second save from starting meanwhile.
    QCoro::connect(_model->updateNote(_topic, _note->toPlainText()), this, &QDialog::accept);
}

void SpeakerPageUploadModal::showEvent(QShowEvent *event)
{
    // A sheet across the bottom of the window.
    if (auto *host = parentWidget() ? parentWidget()->window() : nullptr) {
        const auto width = host->width();
        const auto height = sizeHint().height();
        setFixedWidth(width);
        // A dialog is a top-level window, so its position is global: its top goes sizeHint height
        // above the host's bottom edge, e.g. an 800 px host and a 400 px hint put it at host y
        // 400.
        move(host->mapToGlobal(QPoint(0, host->height() - height)));
    }
    QDialog::showEvent(event);
}

void SpeakerPageUploadModal::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF area = rect();
    // Extending the rectangle 16 px below the widget pushes the bottom rounded corners out of
    // view.
    path.addRoundedRect(area.adjusted(0, 0, 0, 16), 16, 16); // rounded top corners only
    painter.fillPath(path, palette().window());
}
