#include "root_layout_page_helper.h"

#include "ui/root_layout/root_layout_body_view_mdl.h"

RootLayoutPageHelper::RootLayoutPageHelper(std::function<Page()> homePage)
    : _homePage(std::move(homePage))
{
}

void RootLayoutPageHelper::setModel(const std::shared_ptr<RootLayoutBodyViewMdl> &model)
{
    _model = model;
    changePage(_page ? *_page : _homePage());
}

void RootLayoutPageHelper::changePage(Page page)
{
    _page = page;
    if (const auto model = _model.lock(); model && !model->isDisposed())
        model->changePage(std::move(page));
}
