#pragma once

#include "base_and_locator/base_view_mdl.h"

#include <QString>

#include <memory>
#include <optional>

struct Stavo;

class FeaturePageViewMdl : public BaseViewMdl {
    Q_OBJECT

public:
    // `stavo`: the event's configuration; the registered one when none is given.
    explicit FeaturePageViewMdl(std::shared_ptr<const Stavo> stavo = {});

    void init() {}
    // The event's welcome text, when its configuration has one.
    std::optional<QString> eventWelcome() const;

private:
    std::shared_ptr<const Stavo> _stavo;
};
