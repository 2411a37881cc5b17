#pragma once

#include "nv_status.h"

#include <QString>

#include <memory>
#include <optional>

class NvStatusBarViewmdl;

// Lets any code set the connection status, whether or not a status bar is on screen: the last
// status set is replayed into the next bar that attaches.
class NvStatusBarHelper {
public:
    std::optional<NvStatus> status;
    std::optional<QString> message;

    void changeStatus(NvStatus status, std::optional<QString> message);
    void setModel(const std::shared_ptr<NvStatusBarViewmdl> &viewModel);

private:
    std::weak_ptr<NvStatusBarViewmdl> _viewModel;
};
