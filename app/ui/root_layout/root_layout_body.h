#pragma once

#include "root_layout_body_view_mdl.h"
#include "ui/base_view/base_view.h"

#include <QPointer>

class QVBoxLayout;

// The page area. A page of another kind replaces the view shown (disposing its model); a page of
// the kind already shown keeps the view, its state and its model.
class RootLayoutBody : public BaseView<RootLayoutBodyViewMdl> {
    Q_OBJECT

public:
    explicit RootLayoutBody(QWidget *parent = nullptr, std::shared_ptr<RootLayoutBodyViewMdl> model = {});

    QWidget *pageView() const { return _pageView; }
    QString pageKind() const { return _pageKind; }

protected:
    void modelReady() override;
    void render() override;

private:
    QVBoxLayout *_layout;
    QPointer<QWidget> _pageView;
    QString _pageKind;
};
