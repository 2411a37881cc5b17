#pragma once

#include "root_view_mdl.h"
#include "ui/base_view/base_view.h"

class RootLayout;

// The application's root view: theme, catalogue, routes, and the root layout for the whole run.
class Root : public BaseView<RootViewMdl> {
    Q_OBJECT

public:
    explicit Root(QWidget *parent = nullptr);

    RootLayout *layout() const { return _layout; }

protected:
    void render() override;

private:
    void _initAppRouter();
    void _onLocaleChange(const QLocale &locale);

    RootLayout *_layout;
};
