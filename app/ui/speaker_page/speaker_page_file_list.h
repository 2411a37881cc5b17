#pragma once

#include "core/models/topic.h"

#include <QWidget>

#include <memory>

class SpeakerPageViewMdl;

// The active files of a topic, newest first: the review download's progress while it runs, the
// creation time, the name, and "Delete" (when the event allows several files, after a question)
// and "Review".
class SpeakerPageFileList : public QWidget {
    Q_OBJECT

public:
    SpeakerPageFileList(std::shared_ptr<SpeakerPageViewMdl> model, const Topic &topic, QWidget *parent = nullptr);

    // The question before a deletion; OK starts it.
    static void confirmRemoval(const std::shared_ptr<SpeakerPageViewMdl> &model, const Topic &topic, const SessionFile &file, QWidget *parent);
};
