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
// goes, the model's links leave their rooms. A render changes only what changed: the sidebar's
// cards one by one (the chat card keeps what is being typed), the main area when what it shows
// differs, and a message leaves both as they are.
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
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _placeMessageBox();
    // What the main area shows, in short: while it is unchanged, the main area is kept.
    static QStringList _mainKey(const SessionPageViewMdl &model);

    QHBoxLayout *_row;
    QPointer<SessionPageSidebarFactory> _sidebar;
    QPointer<SessionPageFactory> _main;
    MessageBox *_messageBox;
    QStringList _shownMain;
};
