#include "nv_status_bar_helper.h"

#include "nv_status_bar_view_mdl.h"

void NvStatusBarHelper::changeStatus(NvStatus status_, std::optional<QString> message_)
{
    status = status_;
    message = message_;
    if (const auto model = _viewModel.lock(); model && !model->isDisposed())
        model->changeStatus(status_, std::move(message_));
}

void NvStatusBarHelper::setModel(const std::shared_ptr<NvStatusBarViewmdl> &viewModel)
{
    _viewModel = viewModel;
    if (status && viewModel)
        viewModel->changeStatus(*status, message);
}
