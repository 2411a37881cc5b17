/*
 * Holds the bar's text and status; init sets defaults before registering with the helper, so a
 * status replayed on registration wins, and each change notifies listeners.
 */
#include "nv_status_bar_view_mdl.h"

#include "nv_status_bar_helper.h"

NvStatusBarViewmdl::NvStatusBarViewmdl(std::shared_ptr<NvStatusBarHelper> helper)
    : _helper(std::move(helper))
{
}

void NvStatusBarViewmdl::init()
{
    message = QStringLiteral("No message");
    status = NvStatus::NORMAL;
    _helper->setModel(selfAs<NvStatusBarViewmdl>());
    notifyListeners();
}

void NvStatusBarViewmdl::changeStatus(NvStatus status_, std::optional<QString> message_)
{
    if (message_)
        message = *message_;
    status = status_;
    notifyListeners();
}
