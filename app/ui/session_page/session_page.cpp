#include "session_page.h"

#include "nv_async/unawaited.h"
#include "session_page_factory.h"
#include "session_page_sidebar_factory.h"
#include "ui/message_box/message_box.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>

#include <algorithm>

Q_LOGGING_CATEGORY(lcSessionPageView, "SessionPage")

SessionPage::SessionPage(QWidget *parent, std::shared_ptr<SessionPageViewMdl> model)
    : BaseView(parent, std::move(model))
    , _row(new QHBoxLayout(this))
    , _messageBox(new MessageBox(this))
{
    setObjectName(QStringLiteral("sessionPage"));
    _row->setContentsMargins(0, 0, 0, 0);
    // A hall that follows the programme waits while someone uses the room.
    qApp->installEventFilter(this);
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

bool SessionPage::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
        // Any window of the application counts (a combo box's list, a dialog), while the room is shown.
        if (watched->isWidgetType() && isVisible())
            model().operatorActed();
        break;
    default:
        break;
    }
    return BaseView::eventFilter(watched, event);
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

QStringList SessionPage::_mainKey(const SessionPageViewMdl &model)
{
    const auto &session = model.selectedSession();
    return {model.selectedDate() ? model.selectedDate()->date.value_or(QString()) : QStringLiteral("-"),
            model.selectedVenue() ? SessionPageViewMdl::roomName(*model.selectedVenue()) : QStringLiteral("-"),
            session ? session->id.value_or(QString()) + QLatin1Char('|') + session->code.value_or(QString()) : QStringLiteral("-"),
            model.isLoading() ? QStringLiteral("loading") : QStringLiteral("idle"),
            QString::number(model.programmeRevision()),
            QString::number(model.dates().size()),
            QString::number(model.venues().size()),
            QString::number(quintptr(model.selectedTopic().get())),
            model.isLoading() ? QString::number(model.countdown()) : QString(),
            model.offlineSince() ? model.offlineSince()->toString(Qt::ISODateWithMs) : QString(),
            model.isTimerConnected() ? QStringLiteral("timer") : QStringLiteral("no timer"),
            model.hall().venueId().value_or(QStringLiteral("no hall")) + (model.hall().keeper() ? QStringLiteral("+") : QString()),
            model.hall().followProgramme() ? QStringLiteral("follow") : QString()};
}

void SessionPage::render()
{
    const auto model = modelPtr();
    // The sidebar lives while a date is chosen and follows the model card by card; the main area
    // holds no state of its own and is built anew when what it shows has changed.
    if (!model->selectedDate()) {
        delete _sidebar;
    } else if (_sidebar) {
        _sidebar->refresh();
    } else {
        _sidebar = new SessionPageSidebarFactory(model, this);
        _row->insertWidget(0, _sidebar);
        _sidebar->show();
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
    if (event->type() == QEvent::LanguageChange)
        _shownMain.clear();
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
    // The text wraps at the area's width: the box is as tall as its text there (the size hint
    // measures it at a width of its own choosing).
    const int boxWidth = std::min(messageArea, width());
    const int boxHeight = std::min(messageArea, _messageBox->hasHeightForWidth() ? _messageBox->heightForWidth(boxWidth) : _messageBox->sizeHint().height());
    _messageBox->setGeometry((width() - boxWidth) / 2, messageTop, boxWidth, boxHeight);
    _messageBox->show();
    _messageBox->raise();
}
