/*
 * Shows a row with the style's standard home-directory icon and a bold blue label; render fills
 * the label from the model's current speaker.
 */
#include "speaker_page_topic_bar.h"

#include "speaker_page_view_mdl.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

SpeakerPageTopicBar::SpeakerPageTopicBar(QWidget *parent)
    : QWidget(parent)
    , _text(new QLabel(this))
{
    auto *layout = new QHBoxLayout(this);
    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_DirHomeIcon).pixmap(24, 24));
    layout->addWidget(icon);
    _text->setTextFormat(Qt::PlainText);
    _text->setObjectName(QStringLiteral("currentSpeaker"));
    _text->setStyleSheet(QStringLiteral("color: #1976d2; font-size: 18px; font-weight: bold;"));
    layout->addWidget(_text, 1);
}

void SpeakerPageTopicBar::render(const SpeakerPageViewMdl &model)
{
    const auto &speaker = model.currentSpeaker;
    // With a current speaker the text is the title (empty when absent), a space, then
    // speakerName(); without one the label is cleared.
    _text->setText(speaker ? speaker->title.value_or(QString()) + QLatin1Char(' ') + speaker->speakerName() : QString());
}
