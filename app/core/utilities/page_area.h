#pragma once

#include "page.h"

// What shows the page under the top bar. RootLayoutPageHelper hands it the page chosen; the root
// layout's body implements it, so that the helper needs nothing of the screens.
class PageArea {
public:
    virtual ~PageArea() = default;

    virtual void changePage(Page page) = 0;
    // An area that is disposed is handed nothing.
    virtual bool isDisposed() const = 0;
};
