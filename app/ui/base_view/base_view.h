#pragma once

#include "base_and_locator/base_view_mdl.h"
#include "base_and_locator/locator.h"

#include <QWidget>

#include <memory>

// A view with a view model. The view owns its model: it makes it (or takes a new one from the
// registry), calls modelReady() once before the first render, renders again whenever the model
// notifies or the language changes, calls postFrame() after each render has been painted, and
// disposes the model when it goes.
//
// render() updates the child widgets made in the constructor where they hold user state (text
// being typed, focus, scroll position) and rebuilds the rest. Views never run coroutines: they
// call their model.
class BaseViewWidget : public QWidget {
    Q_OBJECT

public:
    ~BaseViewWidget() override;

    const std::shared_ptr<BaseViewMdl> &baseModel() const { return _model; }
    // Renders now if a render is pending; views call it where they need to be up to date at once.
    void renderIfPending();
    // Asks for a render from the event loop, as a notification of the model would.
    void rebuild() { scheduleRender(); }

protected:
    BaseViewWidget(std::shared_ptr<BaseViewMdl> model, QWidget *parent);

    virtual void render() = 0;
    virtual void modelReady() {}
    virtual void postFrame() {}

    void scheduleRender();
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _renderNow();

    std::shared_ptr<BaseViewMdl> _model;
    bool _started = false;
    bool _renderPending = false;
};

template<typename T>
class BaseView : public BaseViewWidget {
public:
    // Without a model, a new one comes from the registry's factory for T.
    explicit BaseView(QWidget *parent = nullptr, std::shared_ptr<T> model = {})
        : BaseViewWidget(model ? std::move(model) : locate<T>(), parent)
    {
    }

    T &model() const { return static_cast<T &>(*baseModel()); }
    std::shared_ptr<T> modelPtr() const { return std::static_pointer_cast<T>(baseModel()); }
};
