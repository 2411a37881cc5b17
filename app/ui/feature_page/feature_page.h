#pragma once

#include "feature_page_view_mdl.h"
#include "ui/base_view/base_view.h"

class QLabel;

// What a signed-in operator sees first: one centred line, the event's welcome text or "Welcome".
class FeaturePage : public BaseView<FeaturePageViewMdl> {
    Q_OBJECT

public:
    explicit FeaturePage(QWidget *parent = nullptr, std::shared_ptr<FeaturePageViewMdl> model = {});

    QString text() const;

protected:
    void modelReady() override;
    void render() override;

private:
    QLabel *_welcome;
};
