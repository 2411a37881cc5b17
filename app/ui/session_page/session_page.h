#pragma once

#include "session_page_view_mdl.h"
#include "ui/base_view/base_view.h"

#include <QPointer>

class MessageBox;
class QHBoxLayout;
class SessionPageFactory;
class SessionPageSidebarFactory;

// The session room ("/stavo/sessionPage"): the sidebar once a date is chosen, the main area, and
// the message box laid over the top. Its model starts when the page is first shown; when the page
// goes, the model's links leave their rooms. A render builds the sidebar and the main area anew
// only when what they show has changed: a message, a topic chosen or the timer link's state leave
// the rest of the page as it is (and the chat card with what is being typed).
class SessionPage : public BaseView<SessionPageViewMdl> {
    Q_OBJECT

public:
    static constexpr int messageTop = 16;
    static constexpr int messageArea = 500;

    explicit SessionPage(QWidget *parent = nullptr, std::shared_ptr<SessionPageViewMdl> model = {});
    ~SessionPage() override;

    SessionPageSidebarFactory *sidebar() const;
    SessionPageFactory *mainArea() const;
    MessageBox *messageBox() const { return _messageBox; }

protected:
    void modelReady() override;
    void render() override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _placeMessageBox();
    // What each part shows, in short: a part whose key is unchanged is kept.
    static QStringList _sidebarKey(const SessionPageViewMdl &model);
    static QStringList _mainKey(const SessionPageViewMdl &model);

    QHBoxLayout *_row;
    QPointer<SessionPageSidebarFactory> _sidebar;
    QPointer<SessionPageFactory> _main;
    // The chat card, moved from one sidebar to the next while a date is chosen.
    QPointer<QWidget> _chatPanel;
    MessageBox *_messageBox;
    QStringList _shownSidebar;
    QStringList _shownMain;
};
