#include "root_layout_body.h"

#include <QVBoxLayout>

RootLayoutBody::RootLayoutBody(QWidget *parent, std::shared_ptr<RootLayoutBodyViewMdl> model)
    : BaseView(parent, std::move(model))
    , _layout(new QVBoxLayout(this))
{
    _layout->setContentsMargins(0, 0, 0, 0);
}

void RootLayoutBody::modelReady()
{
    model().init();
}

void RootLayoutBody::render()
{
    const auto &page = model().page();
    if (!page) {
        delete _pageView;
        _pageKind.clear();
        return;
    }
    if (_pageView && page->kind == _pageKind) {
        // The same kind of page shown anew keeps its view and model, and decides again what to show.
        if (auto *view = qobject_cast<BaseViewWidget *>(_pageView.data()))
            view->rebuild();
        return;
    }
    delete _pageView;
    _pageView = page->make();
    _pageKind = page->kind;
    _layout->addWidget(_pageView);
}
