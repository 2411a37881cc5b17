#include "session_page.h"

#include "nv_async/unawaited.h"
#include "session_page_factory.h"
#include "session_page_sidebar_factory.h"
#include "ui/chat_room/chat_panel.h"
#include "ui/message_box/message_box.h"

#include <QEvent>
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

QStringList SessionPage::_sidebarKey(const SessionPageViewMdl &model)
{
    QStringList key{model.selectedDate() ? model.selectedDate()->date.value_or(QString()) : QStringLiteral("-"),
                    model.selectedVenue() ? SessionPageViewMdl::roomName(*model.selectedVenue()) : QStringLiteral("-"),
                    model.selectedSession() ? model.selectedSession()->id.value_or(QString()) + QLatin1Char('|') + model.selectedSession()->code.value_or(QString())
                                            : QStringLiteral("-"),
                    model.isLoading() ? QStringLiteral("loading") : QStringLiteral("idle"),
                    QString::number(model.programmeRevision()),
                    QString::number(model.dates().size()),
                    QString::number(model.venues().size())};
    return key;
}

QStringList SessionPage::_mainKey(const SessionPageViewMdl &model)
{
    auto key = _sidebarKey(model);
    key << QString::number(quintptr(model.selectedTopic().get()))
        << (model.isLoading() ? QString::number(model.countdown()) : QString())
        << (model.offlineSince() ? model.offlineSince()->toString(Qt::ISODateWithMs) : QString())
        << (model.isTimerConnected() ? QStringLiteral("timer") : QStringLiteral("no timer"));
    return key;
}

void SessionPage::render()
{
    const auto model = modelPtr();
    // The views below hold no state of their own: a part whose content changed is built anew.
    const auto sidebarKey = model->selectedDate() ? _sidebarKey(*model) : QStringList();
    if (!_sidebar || sidebarKey != _shownSidebar) {
        if (_chatPanel) {
            _chatPanel->hide();
            _chatPanel->setParent(this);
        }
        delete _sidebar;
        _shownSidebar = sidebarKey;
        if (!model->selectedDate())
            delete _chatPanel;
        if (model->selectedDate()) {
            if (!_chatPanel)
                _chatPanel = new ChatPanel(model->chat(), this);
            _sidebar = new SessionPageSidebarFactory(model, _chatPanel, this);
            _row->insertWidget(0, _sidebar);
            _sidebar->show();
        }
    }
    const auto mainKey = _mainKey(*model);
    if (!_main || mainKey != _shownMain) {
        delete _main;
        _shownMain = mainKey;
        _main = new SessionPageFactory(model, this);
        _row->addWidget(_main, 1);
        _main->show();
    }
    _messageBox->setMessage(model->message());
    _placeMessageBox();
}

void SessionPage::changeEvent(QEvent *event)
{
    // Texts come from the catalogue: another language builds every part anew.
    if (event->type() == QEvent::LanguageChange) {
        _shownSidebar.clear();
        _shownMain.clear();
    }
    BaseView::changeEvent(event);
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
