#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

// The base of every view model. A view listens to notified() and re-renders; the view disposes its
// model when it goes.
//
// Lifetime of asynchronous work: view models are held by std::shared_ptr, and every asynchronous
// member begins with `auto self = shared_from_this();`, so the model outlives its pending work even
// when its view is gone. After dispose() nobody listens any more, so a late notification reaches no one.
class BaseViewMdl : public QObject, public std::enable_shared_from_this<BaseViewMdl> {
    Q_OBJECT

public:
    BaseViewMdl();
    ~BaseViewMdl() override;

    // Models owned by this one, disposed together with it.
    std::vector<std::shared_ptr<BaseViewMdl>> childModels;
    // Called in order, with this model, after every notification.
    std::vector<std::function<void(BaseViewMdl &)>> onNotifyFunctions;

    void notifyListeners();
    virtual void dispose();
    bool isDisposed() const { return _disposed; }

Q_SIGNALS:
    void notified();

protected:
    // shared_from_this() as the derived type, for the `self` guard of asynchronous members.
    template<typename Derived>
    std::shared_ptr<Derived> selfAs()
    {
        return std::static_pointer_cast<Derived>(shared_from_this());
    }

private:
    void _invokeOnNotifyFunctions();

    bool _disposed = false;
};
