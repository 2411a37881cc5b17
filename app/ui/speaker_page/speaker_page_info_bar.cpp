/*
 * Lays out a topic's information chips in a row. Plain light-blue chips are built through one
 * local helper, a note chip opens SpeakerPageUploadModal when tapped, and the last-upload chip
 * sits after a stretch.
 */
#include "speaker_page_info_bar.h"

#include "i18n/i18n.h"
#include "speaker_page_decorated_box.h"
#include "speaker_page_upload_modal.h"
#include "speaker_page_view_mdl.h"

#include <QHBoxLayout>
#include <QStyle>

SpeakerPageInfoBar::SpeakerPageInfoBar(std::shared_ptr<SpeakerPageViewMdl> model, const Topic &topic, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    const SpeakerPageDecoratedBox::Style chip{.background = QColor(0xe3, 0xf2, 0xfd), .outline = false, .icon = {}, .textColor = Qt::black};
    // The helper is used only inside this constructor, so capturing layout and chip by reference
    // is enough.
    const auto add = [&](const QString &text) { layout->addWidget(new SpeakerPageDecoratedBox(text, chip, {}, this)); };
    const auto &i18n = I18n::of();
    // A topic with no session code shows the literal text "null" in the template.
    add(i18n.speakerPageLabelSessionCode(topic.sessionCode.value_or(QStringLiteral("null"))));
    add(topic.getFormatDate() + QLatin1Char(' ') + topic.getFormatTime());
    // A missing venue still adds a chip, with empty text.
    add(topic.venue.value_or(QString()));
    add(i18n.speakerPageLabelSequence(topic.sequence ? QString::number(*topic.sequence) : QStringLiteral("null")));
    add(i18n.speakerPageLabelDuration(QString::number(topic.duration)));
    // Question time shows only when it is at least 1; a value of 0 or less leaves the chip out.
    if (topic.questionDuration >= 1)
        add(i18n.speakerPageLabelQAndADuration(QString::number(topic.questionDuration)));

    const bool hasNote = topic.note && !topic.note->isEmpty();
    // Yellow text marks a non-empty note; a missing or empty note gives white text.
    const SpeakerPageDecoratedBox::Style noteStyle{.background = QColor(0x45, 0x5a, 0x64), .outline = false,
                                                   .icon = style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                                   .textColor = hasNote ? QColor(0xff, 0xd6, 0x00) : QColor(Qt::white)};
    // Copies of model and topic keep the editor's data valid after the constructor returns; the
    // sheet is parented to the window and deleted on close.
    auto openNote = [this, model, topic] {
        auto *sheet = new SpeakerPageUploadModal(model, topic, window());
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
    };
    auto *note = new SpeakerPageDecoratedBox(QStringLiteral("Note"), noteStyle, std::move(openNote), this);
    note->setObjectName(QStringLiteral("noteChip"));
    layout->addWidget(note);
    // The stretch pushes the upload chip to the far right edge.
    layout->addStretch(1);
    if (topic.uploadedTime)
        add(QStringLiteral("Last uploaded: ") + topic.getFormatUploadDate());
}
