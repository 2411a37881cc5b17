/*
 * Stores the status in a StateRelay whose lambda hands a stored Status to the attached view
 * model's changeStatus; status() and message() read the relay back and are empty before the first
 * changeStatus.
 */
#include "nv_status_bar_helper.h"

#include "nv_status_bar_view_mdl.h"

NvStatusBarHelper::NvStatusBarHelper()
    : _relay([](NvStatusBarViewmdl &model, Status last) { model.changeStatus(last.status, std::move(last.message)); })
{
}

std::optional<NvStatus> NvStatusBarHelper::status() const
{
    return _relay.state() ? std::optional(_relay.state()->status) : std::nullopt;
}

std::optional<QString> NvStatusBarHelper::message() const
{
    return _relay.state() ? _relay.state()->message : std::nullopt;
}

void NvStatusBarHelper::changeStatus(NvStatus status, std::optional<QString> message)
{
    _relay.set({status, std::move(message)});
}

void NvStatusBarHelper::setModel(const std::shared_ptr<NvStatusBarViewmdl> &viewModel)
{
    _relay.attach(viewModel);
}
