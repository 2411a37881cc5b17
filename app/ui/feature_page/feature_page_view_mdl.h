#pragma once

#include "base_and_locator/base_view_mdl.h"

#include <QString>

#include <memory>
#include <optional>

class StavoHelper;

class FeaturePageViewMdl : public BaseViewMdl {
    Q_OBJECT

public:
    // `stavos`: the holder of the event's configuration.
    explicit FeaturePageViewMdl(std::shared_ptr<StavoHelper> stavos);

    // From now on the page follows the event's configuration (a "Refresh" may bring a new welcome).
    void init();
    // The event's welcome text, when its configuration has one.
    std::optional<QString> eventWelcome() const;

private:
    std::shared_ptr<StavoHelper> _stavos;
};
