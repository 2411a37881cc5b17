#pragma once

#include "speaker_page_view_mdl.h"
#include "ui/base_view/base_view.h"

class MessageBox;
class QScrollArea;
class QVBoxLayout;
class SpeakerPageSidebar;
class SpeakerPageTopicBar;

// The speaker page: the search column on the left; to its right the page's message, the bar
// naming the current speaker and the speaker's scheduled topics as cards.
class SpeakerPage : public BaseView<SpeakerPageViewMdl> {
    Q_OBJECT

public:
    explicit SpeakerPage(QWidget *parent = nullptr, std::shared_ptr<SpeakerPageViewMdl> model = {});

    SpeakerPageSidebar *sidebar() const { return _sidebar; }
    MessageBox *messageBox() const { return _messageBox; }
    SpeakerPageTopicBar *topicBar() const { return _topicBar; }
    QWidget *topicList() const { return _topics; }

protected:
    void modelReady() override;
    void render() override;

private:
    SpeakerPageSidebar *_sidebar;
    MessageBox *_messageBox;
    SpeakerPageTopicBar *_topicBar;
    QScrollArea *_scroll;
    QWidget *_topics = nullptr;
};
