#include "base_view.h"

#include <QEvent>
#include <QTimer>

BaseViewWidget::BaseViewWidget(std::shared_ptr<BaseViewMdl> model, QWidget *parent)
    : QWidget(parent)
    , _model(std::move(model))
{
    connect(_model.get(), &BaseViewMdl::notified, this, &BaseViewWidget::scheduleRender);
}

BaseViewWidget::~BaseViewWidget()
{
    _model->dispose();
}

void BaseViewWidget::scheduleRender()
{
    if (_renderPending)
        return;
    _renderPending = true;
    // Several notifications in one turn of the event loop make one render.
    QMetaObject::invokeMethod(this, &BaseViewWidget::renderIfPending, Qt::QueuedConnection);
}

void BaseViewWidget::renderIfPending()
{
    if (_renderPending && _started)
        _renderNow();
}

void BaseViewWidget::_renderNow()
{
    _renderPending = false;
    render();
    QTimer::singleShot(0, this, [this] { postFrame(); });
}

bool BaseViewWidget::event(QEvent *event)
{
    // The first polish comes before the view is first shown or painted: start there, once the
    // derived view is complete.
    if (event->type() == QEvent::Polish && !_started) {
        _started = true;
        modelReady();
        _renderNow();
    }
    return QWidget::event(event);
}

void BaseViewWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && _started)
        scheduleRender();
    QWidget::changeEvent(event);
}
