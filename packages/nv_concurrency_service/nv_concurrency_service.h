#pragma once

#include "nv_async/completion.h"
#include "nv_exception/nv_exception.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>

// Lets concurrent callers of one asynchronous operation share one run of it: while a run is under
// way for a key, further callers with that key wait for its result instead of starting another.
// Token renewal runs under "renew", sign-out under "logout".
class NvConcurrencyService {
public:
    template<typename R>
    using Body = std::function<QCoro::Task<>(std::shared_ptr<Completion<R>>)>;

    // `body` receives the completion to fulfil with a result or an error; every caller that arrives
    // while it runs receives the same. The key is free again once `body` has returned.
    template<typename R>
    QCoro::Task<R> frame(Body<R> body, QString key)
    {
        if (const auto running = _running.value(key)) {
            const auto completion = std::static_pointer_cast<Completion<R>>(running);
            co_return co_await *completion;
        }
        auto completion = std::make_shared<Completion<R>>();
        _running.insert(key, completion);
        _run<R>(std::move(body), completion, key);
        co_return co_await *completion;
    }

    bool isRunning(const QString &key) const { return _running.contains(key); }

private:
    template<typename R>
    QCoro::Task<> _run(Body<R> body, std::shared_ptr<Completion<R>> completion, QString key)
    {
        try {
            co_await body(completion);
        } catch (...) {
            completion->completeError(std::current_exception());
        }
        if (_running.value(key) == completion)
            _running.remove(key);
        // A body that returned without a result must not leave its callers waiting for ever.
        if (!completion->isCompleted())
            completion->completeError(std::make_exception_ptr(unfulfilled(key)));
    }

    static NvException unfulfilled(const QString &key);

    QHash<QString, std::shared_ptr<void>> _running;
};
