#pragma once

#include "base_and_locator/base_view_mdl.h"

#include <QString>

#include <optional>

class FeaturePageViewMdl : public BaseViewMdl {
    Q_OBJECT

public:
    // `eventWelcome`: the event's own welcome text, when its configuration has one.
    explicit FeaturePageViewMdl(std::optional<QString> eventWelcome = std::nullopt);

    void init() {}
    const std::optional<QString> &eventWelcome() const { return _eventWelcome; }

private:
    std::optional<QString> _eventWelcome;
};
