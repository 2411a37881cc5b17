#include "session_page.h"

#include "nv_async/unawaited.h"
#include "session_page_factory.h"
#include "session_page_sidebar_factory.h"
#include "ui/message_box/message_box.h"

#include <QHBoxLayout>

Q_LOGGING_CATEGORY(lcSessionPageView, "SessionPage")

SessionPage::SessionPage(QWidget *parent, std::shared_ptr<SessionPageViewMdl> model)
    : BaseView(parent, std::move(model))
    , _row(new QHBoxLayout(this))
    , _messageBox(new MessageBox(this))
{
    setObjectName(QStringLiteral("sessionPage"));
    _row->setContentsMargins(0, 0, 0, 0);
    _messageBox->hide();
}

SessionPageSidebarFactory *SessionPage::sidebar() const
{
    return _sidebar;
}

SessionPageFactory *SessionPage::mainArea() const
{
    return _main;
}

SessionPage::~SessionPage()
{
    model().leavePage();
}

void SessionPage::modelReady()
{
    unawaited(model().initCheckPermission(), lcSessionPageView);
    unawaited(model().init(), lcSessionPageView);
}

void SessionPage::render()
{
    const auto model = modelPtr();
    // Built anew from the model; the views below hold no state of their own.
    delete _sidebar;
    delete _main;
    if (model->selectedDate()) {
        _sidebar = new SessionPageSidebarFactory(model, this);
        _row->addWidget(_sidebar);
        _sidebar->show();
    }
    _main = new SessionPageFactory(model, this);
    _row->addWidget(_main, 1);
    _main->show();
    _messageBox->setMessage(model->message());
    _placeMessageBox();
}

void SessionPage::resizeEvent(QResizeEvent *event)
{
    BaseView::resizeEvent(event);
    _placeMessageBox();
}

void SessionPage::_placeMessageBox()
{
    if (!_messageBox->message()) {
        _messageBox->hide();
        return;
    }
    const auto size = _messageBox->sizeHint().boundedTo(QSize(messageArea, messageArea)).expandedTo(QSize(messageArea, 0));
    _messageBox->setGeometry((width() - size.width()) / 2, messageTop, size.width(), size.height());
    _messageBox->show();
    _messageBox->raise();
}
