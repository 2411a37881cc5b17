#pragma once

#include "base_and_locator/state_relay.h"
#include "nv_status.h"

#include <QString>

#include <memory>
#include <optional>

class NvStatusBarViewmdl;

// Lets any code set the connection status, whether or not a status bar is on screen: the last
// status set is replayed into the next bar that attaches.
class NvStatusBarHelper {
public:
    NvStatusBarHelper();

    // The last status and text set; none before the first.
    std::optional<NvStatus> status() const;
    std::optional<QString> message() const;

    void changeStatus(NvStatus status, std::optional<QString> message);
    void setModel(const std::shared_ptr<NvStatusBarViewmdl> &viewModel);

private:
    struct Status {
        NvStatus status;
        std::optional<QString> message;
    };
    StateRelay<NvStatusBarViewmdl, Status> _relay;
};
