#pragma once

#include "home_page_view_mdl.h"
#include "ui/base_view/base_view.h"

#include <QPointer>

class QVBoxLayout;

// The first page: the login page while nobody is signed in, otherwise the feature page. The choice
// is made again at every render, so a sign-in that shows the home page anew leads to the feature page.
class HomePage : public BaseView<HomePageViewMdl> {
    Q_OBJECT

public:
    explicit HomePage(QWidget *parent = nullptr, std::shared_ptr<HomePageViewMdl> model = {});

    QWidget *content() const { return _content; }
    // The operator's back action (back key or mouse back button); leaving takes two within 800 ms.
    void backAction();

protected:
    void modelReady() override;
    void render() override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QVBoxLayout *_layout;
    QPointer<QWidget> _content;
    bool _showsFeaturePage = false;
};
