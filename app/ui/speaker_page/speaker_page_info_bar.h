#pragma once

#include "core/models/topic.h"

#include <QWidget>

#include <memory>

class SpeakerPageViewMdl;

// The information chips of a topic card, left to right: session code, date and times, venue,
// sequence, duration, question time (when there is one), the note (yellow text when there is one;
// a tap opens the note editor) and, at the far right, the last upload time.
class SpeakerPageInfoBar : public QWidget {
    Q_OBJECT

public:
    SpeakerPageInfoBar(std::shared_ptr<SpeakerPageViewMdl> model, const Topic &topic, QWidget *parent = nullptr);
};
