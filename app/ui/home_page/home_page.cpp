/*
 * Chooses between the login page and the feature page from the sign-in state and handles the back
 * action. modelReady starts initAction, which links sign-in changes to renders. render swaps the
 * child page only when the choice changes. The back key and the mouse back button both go to
 * backAction, which closes the window only when the model allows it.
 */
#include "home_page.h"

#include "nv_async/unawaited.h"
#include "ui/feature_page/feature_page.h"
#include "ui/login_page/login_page.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcHomePage, "HomePage>initAction")

HomePage::HomePage(QWidget *parent, std::shared_ptr<HomePageViewMdl> model)
    : BaseView(parent, std::move(model))
    , _layout(new QVBoxLayout(this))
{
    _layout->setContentsMargins(0, 0, 0, 0);
    setFocusPolicy(Qt::StrongFocus);
}

void HomePage::modelReady()
{
    unawaited(model().initAction(), lcHomePage);
}

void HomePage::render()
{
    const bool featurePage = model().isLogin();
    // A render that keeps the same choice keeps the existing page and everything typed into it.
    if (_content && featurePage == _showsFeaturePage)
        return;
    // _content is a QPointer, so a page already destroyed reads as null here and deleting it does
    // nothing.
    delete _content;
    // The new page gets no parent here; adding it to the layout makes this page its parent.
    _content = featurePage ? static_cast<QWidget *>(new FeaturePage) : new LoginPage;
    _showsFeaturePage = featurePage;
    _layout->addWidget(_content);
}

void HomePage::backAction()
{
    if (model().shouldExit())
        window()->close();
}

void HomePage::keyPressEvent(QKeyEvent *event)
{
    // Qt::Key_Back is sent by platforms that have a back key.
    if (event->key() == Qt::Key_Back) {
        backAction();
        return;
    }
    BaseView::keyPressEvent(event);
}

void HomePage::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::BackButton) {
        backAction();
        return;
    }
    BaseView::mousePressEvent(event);
}
