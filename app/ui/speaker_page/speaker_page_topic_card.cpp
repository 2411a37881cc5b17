/*
 * Builds the card for one topic from the shared page model and a copy of the topic taken at
 * construction: an info bar, the name and theme, a row with the first speaker and the upload
 * control, the file list and the two consent questions. Each button hands its work to the model as
 * an unawaited coroutine logged under this file's category, so the card never waits for a write.
 * The card's own labels, buttons and selected state are read once here; paintEvent uses the
 * selected state only for the outline.
 */
#include "speaker_page_topic_card.h"

#include "i18n/i18n.h"
#include "nv_async/unawaited.h"
#include "speaker_page_decorated_box.h"
#include "speaker_page_file_list.h"
#include "speaker_page_info_bar.h"
#include "speaker_page_view_mdl.h"
#include "ui/theme_data/main_theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcSpeakerPageTopicCard, "SpeakerPageTopicCard")

namespace {

const QString defaultRecordQuestion = QStringLiteral(
    "I understand that my presentation(s) will be recorded and made available to all the Congress Delegates for on-demand viewing until April 15, 2024.");
const QString defaultUploadQuestion = QStringLiteral(
    "I give Lumora the non-exclusive right to upload the presentation video(s) for educational purposes on the Lumora Video OnDemand platform.");

// Plain text, so topic and speaker text is never read as markup; a pointSize of 0 or less keeps
// the inherited size, while bold is always set, so false clears an inherited bold.
QLabel *plainLabel(const QString &text, QWidget *parent, int pointSize = 0, bool bold = false)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    auto font = label->font();
    if (pointSize > 0)
        font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

// The background is colour.name(), for example "#2e7d32" for green; the disabled rule greys the
// button, which the upload button relies on while an upload runs.
QPushButton *colouredButton(const QString &text, const QColor &colour, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 4px; padding: 4px 14px; }"
                                         "QPushButton:disabled { background: #bdbdbd; }")
                              .arg(colour.name()));
    return button;
}

const QColor green(0x2e, 0x7d, 0x32);
const QColor red(0xc6, 0x28, 0x28);

} // namespace

SpeakerPageTopicCard::SpeakerPageTopicCard(std::shared_ptr<SpeakerPageViewMdl> model, const Topic &topic, QWidget *parent)
    : QWidget(parent)
    , _model(std::move(model))
    , _topic(topic)
    , _selected(_model->isCurrentTopic(topic))
{
    setObjectName(QStringLiteral("topicCard"));
    setAccessibleName(topic.id.value_or(QString()));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->addWidget(new SpeakerPageInfoBar(_model, topic, this));
    // A missing or empty name both fall back to the placeholder; the theme falls back only when
    // missing, so an empty theme shows an empty label.
    layout->addWidget(plainLabel(topic.name && !topic.name->isEmpty() ? *topic.name : QStringLiteral("Unknown Name"), this, 18, true));
    layout->addWidget(plainLabel(topic.theme.value_or(QStringLiteral("Unknown Theme")), this, 12));
    layout->addWidget(_uploadRow());
    layout->addWidget(new SpeakerPageFileList(_model, topic, this));
    layout->addWidget(_consentBlock());
}

QWidget *SpeakerPageTopicCard::_uploadRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    const SpeakerPageDecoratedBox::Style barcode{.background = Qt::transparent, .outline = true, .icon = {}, .textColor = Qt::black};
    layout->addWidget(new SpeakerPageDecoratedBox(_topic.getFirstSpeakerId(), barcode, {}, row));
    layout->addWidget(plainLabel(_topic.getFirstSpeaker(), row));
    layout->addStretch(1);
    // Progress is read once and formatted with two decimals, e.g. 37.5 shows as "37.50 %".
    if (_topic.isUploading)
        layout->addWidget(plainLabel(QString::number(_model->uploadProgress, 'f', 2) + QStringLiteral(" %"), row));
    const auto ready = _model->isTopicReadyForUpload(_topic);
    // No value means no button at all; false shows the payment text on a disabled button; true
    // shows "Upload file", enabled only while the model has no upload in progress.
    if (ready) {
        const auto icon = style()->standardIcon(QStyle::SP_ArrowUp);
        auto *upload = colouredButton(*ready ? QStringLiteral("Upload file") : QStringLiteral("Please settle the payment"), green, row);
        upload->setObjectName(QStringLiteral("uploadFile"));
        upload->setIcon(icon);
        upload->setEnabled(*ready && !_model->uploadInProgress);
        // Captures the model pointer and a topic copy, not the card, so the started upload keeps
        // what it needs after the card is destroyed.
        connect(upload, &QPushButton::clicked, this, [model = _model, topic = _topic] {
            unawaited(model->uploadDocument(topic), lcSpeakerPageTopicCard);
        });
        layout->addWidget(upload);
    }
    return row;
}

QWidget *SpeakerPageTopicCard::_consentBlock()
{
    auto *block = new QWidget(this);
    auto *grid = new QGridLayout(block);
    grid->setContentsMargins(0, 6, 0, 0);
    grid->setColumnStretch(0, 1);
    const auto &setting = _model->stavo()->appSetting;
    const auto question = [block](const std::optional<QString> &text, const QString &fallback) {
        auto *label = plainLabel(text.value_or(fallback), block);
        label->setWordWrap(true);
        return label;
    };
    // Each answer button sends only the field it answers; the empty optional leaves the other
    // field as the model last confirmed it.
    const auto answer = [this, block](const char *name, const QString &text, const QColor &colour, std::optional<bool> allowRecord,
                                      std::optional<bool> consent) {
        auto *button = colouredButton(text, colour, block);
        button->setObjectName(QString::fromLatin1(name));
        connect(button, &QPushButton::clicked, this, [model = _model, topic = _topic, allowRecord, consent] {
            unawaited(model->updateConsent(topic, allowRecord, consent), lcSpeakerPageTopicCard);
        });
        return button;
    };

    grid->addWidget(question(setting ? setting->recordQuestion : std::nullopt, defaultRecordQuestion), 0, 0);
    auto *recordAnswer = new QHBoxLayout;
    recordAnswer->addStretch(1);
    // While allowRecord is unanswered only a Yes button is offered; once answered, the answer
    // shows as text and cannot be changed here.
    if (!_topic.allowRecord)
        recordAnswer->addWidget(answer("recordYes", I18n::of().labelYes(), green, true, std::nullopt));
    else
        recordAnswer->addWidget(plainLabel(*_topic.allowRecord ? I18n::of().labelYes() : I18n::of().labelNo(), block));
    grid->addLayout(recordAnswer, 0, 1);

    grid->addWidget(question(setting ? setting->uploadQuestion : std::nullopt, defaultUploadQuestion), 1, 0);
    auto *consentAnswer = new QHBoxLayout;
    consentAnswer->addStretch(1);
    // Both answers are offered while unanswered; a given answer, agree or disagree, replaces the
    // buttons with its label.
    if (!_topic.consent) {
        consentAnswer->addWidget(answer("consentDisagree", QStringLiteral("Disagree"), red, std::nullopt, false));
        consentAnswer->addWidget(answer("consentAgree", QStringLiteral("Agree"), green, std::nullopt, true));
    } else {
        consentAnswer->addWidget(plainLabel(*_topic.consent ? QStringLiteral("Agree") : QStringLiteral("Disagree"), block));
    }
    grid->addLayout(consentAnswer, 1, 1);
    return block;
}

void SpeakerPageTopicCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the path, so the rectangle is inset by half the pen width to keep the
    // stroke inside: a selected card draws 2 px inset 1 px, others 1 px grey inset 0.5 px.
    const qreal width = _selected ? 2 : 1;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), 8, 8);
    painter.fillPath(path, Qt::white);
    painter.setPen(QPen(_selected ? mainTheme().primary : QColor(0xbd, 0xbd, 0xbd), width));
    painter.drawPath(path);
}

void SpeakerPageTopicCard::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a left-button release selects the topic; the event still reaches QWidget's default
    // handling.
    if (event->button() == Qt::LeftButton)
        unawaited(_model->selectTopic(_topic), lcSpeakerPageTopicCard);
    QWidget::mouseReleaseEvent(event);
}

void SpeakerPageTopicCard::mouseDoubleClickEvent(QMouseEvent *event)
{
    qCDebug(lcSpeakerPageTopicCard).noquote() << QStringLiteral("double tap on ") + _topic.id.value_or(QString());
    QWidget::mouseDoubleClickEvent(event);
}
