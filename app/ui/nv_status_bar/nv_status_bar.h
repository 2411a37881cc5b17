#pragma once

#include "nv_status_bar/nv_status_bar_view_mdl.h"
#include "ui/base_view/base_view.h"

class QLabel;

// One centred line, wrapping when long, on the colour of the connection status.
class NvStatusBar : public BaseView<NvStatusBarViewmdl> {
    Q_OBJECT

public:
    static constexpr int fontPointSize = 12;

    explicit NvStatusBar(QWidget *parent = nullptr, std::shared_ptr<NvStatusBarViewmdl> model = {});

    QLabel *label() const { return _label; }

protected:
    void modelReady() override;
    void render() override;

private:
    QLabel *_label;
};
