#pragma once

#include <QWidget>

class QLabel;
class SpeakerPageViewMdl;

// A person icon, then the current speaker's title and name with code, in blue; empty without one.
class SpeakerPageTopicBar : public QWidget {
    Q_OBJECT

public:
    explicit SpeakerPageTopicBar(QWidget *parent = nullptr);

    void render(const SpeakerPageViewMdl &model);
    QLabel *text() const { return _text; }

private:
    QLabel *_text;
};
