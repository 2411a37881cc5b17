#pragma once

#include "base_and_locator/base_view_mdl.h"
#include "nv_status.h"

#include <memory>
#include <optional>

class NvStatusBarHelper;

// The status bar's state: its text and status; the registered helper feeds it.
class NvStatusBarViewmdl : public BaseViewMdl {
    Q_OBJECT

public:
    explicit NvStatusBarViewmdl(std::shared_ptr<NvStatusBarHelper> helper);

    QString message;
    NvStatus status = NvStatus::NORMAL;

    // Starts with "No message" and NORMAL, then takes the last status set through the helper.
    void init();
    // An absent message keeps the text shown.
    void changeStatus(NvStatus status, std::optional<QString> message);
    QColor textColor() const { return NvStatusColors::text(status); }

private:
    std::shared_ptr<NvStatusBarHelper> _helper;
};
