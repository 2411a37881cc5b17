#pragma once

#include "core/models/topic.h"

#include <QWidget>

#include <memory>

class SpeakerPageViewMdl;

// One topic of the speaker: its chips, name, theme, first speaker, upload control, files and the
// two consent questions. The selected topic has a wide outline in the primary colour; a tap
// selects the topic.
class SpeakerPageTopicCard : public QWidget {
    Q_OBJECT

public:
    SpeakerPageTopicCard(std::shared_ptr<SpeakerPageViewMdl> model, const Topic &topic, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QWidget *_uploadRow();
    QWidget *_consentBlock();

    std::shared_ptr<SpeakerPageViewMdl> _model;
    Topic _topic;
    bool _selected;
};
