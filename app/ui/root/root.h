#pragma once

#include "root_view_mdl.h"
#include "ui/base_view/base_view.h"

class QStackedLayout;
class RootLayout;

// The application's root view: theme, catalogue, routes, and the root layout for the whole run.
// Full-window pages (the language and debug pages of the settings) are pushed over the root layout,
// top bar included, and popped to return to it.
class Root : public BaseView<RootViewMdl> {
    Q_OBJECT

public:
    explicit Root(QWidget *parent = nullptr);

    RootLayout *layout() const { return _layout; }

    // Shows `page` over everything until it is popped; the root owns it.
    void pushPage(QWidget *page);
    // Closes `page` and shows what was under it.
    void popPage(QWidget *page);
    // The page on top, or the root layout.
    QWidget *topPage() const;

protected:
    void render() override;

private:
    void _initAppRouter();
    void _onLocaleChange(const QLocale &locale);

    RootLayout *_layout;
    QStackedLayout *_pages;
};
