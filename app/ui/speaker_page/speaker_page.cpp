/*
 * Lays out the speaker page: the sidebar on the left, and on the right the message box, the topic
 * bar and a scrolled list of topic cards. modelReady hands the model callbacks that open a file
 * picker and an upload dialog, then starts the model's init. Each render refreshes every part from
 * the model and rebuilds the card list while keeping its scroll position.
 */
#include "speaker_page.h"

#include "nv_async/unawaited.h"
#include "speaker_page_sidebar.h"
#include "speaker_page_topic_bar.h"
#include "speaker_page_topic_card.h"
#include "ui/message_box/message_box.h"
#include "ui/upload_dialog/upload_dialog.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcSpeakerPageView, "SpeakerPage>init")

SpeakerPage::SpeakerPage(QWidget *parent, std::shared_ptr<SpeakerPageViewMdl> model)
    : BaseView(parent, std::move(model))
    , _sidebar(new SpeakerPageSidebar(modelPtr(), this))
    , _messageBox(new MessageBox(this))
    , _topicBar(new SpeakerPageTopicBar(this))
    , _scroll(new QScrollArea(this))
{
    setObjectName(QStringLiteral("speakerPage"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(_sidebar);
    auto *right = new QVBoxLayout;
    right->addWidget(_messageBox);
    right->addWidget(_topicBar);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    right->addWidget(_scroll, 1);
    layout->addLayout(right, 1);
}

void SpeakerPage::modelReady()
{
    auto &m = model();
    // The page lends its model the file picker and the upload dialog.
    m.context.pickFile = [this]() -> std::optional<QString> {
        const auto path = QFileDialog::getOpenFileName(this);
        // A cancelled picker returns an empty path, which becomes nullopt.
        return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    };
    m.context.openUploadDialog = [this](Topic topic, QString filePath, std::function<void(const Topic &)> onSaved, std::function<void()> onClosed) {
        // Parented to the window and deleted on close, so each call makes a fresh dialog.
        auto *dialog = new UploadDialog(std::move(topic), std::move(filePath), window());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->model().onTopicSaved = std::move(onSaved);
        // finished fires on both accept and reject, so onClosed runs however the dialog ends; the
        // page is the context, so nothing runs after the page is gone.
        connect(dialog, &QDialog::finished, this, [onClosed = std::move(onClosed)] { onClosed(); });
        // open() shows the dialog window-modal without blocking this callback.
        dialog->open();
    };
    unawaited(m.init(), lcSpeakerPageView);
}

void SpeakerPage::render()
{
    auto &m = model();
    _sidebar->render();
    _messageBox->setMessage(m.message);
    // The box is hidden when the model has no message.
    _messageBox->setVisible(m.message != nullptr);
    _topicBar->render(m);

    // Read before the old list is replaced, because the new widget starts scrolled to the top.
    const auto scrolled = _scroll->verticalScrollBar()->value();
    auto *topics = new QWidget;
    topics->setObjectName(QStringLiteral("topicList"));
    auto *list = new QVBoxLayout(topics);
    // With no speaker chosen the list is empty; otherwise only topics passing _isSchedule get a
    // card.
    if (m.currentSpeaker)
        for (const auto &topic : m.topics)
            if (topic._isSchedule())
                list->addWidget(new SpeakerPageTopicCard(modelPtr(), topic, topics));
    // The stretch keeps the cards packed at the top of the scroll area.
    list->addStretch(1);
    _scroll->setWidget(topics); // deletes the previous list
    _topics = topics;
    _scroll->verticalScrollBar()->setValue(scrolled);
}
