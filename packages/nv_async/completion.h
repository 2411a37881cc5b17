#pragma once


#include <coroutine>
#include <exception>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

// A result that is fulfilled once and may be awaited by any number of coroutines, before or after
// it was fulfilled. Waiters are resumed in the order they started waiting. Whoever awaits must
// keep the completion alive until it resumes (hold it by shared_ptr).
template<typename R>
class Completion {
public:
    bool isCompleted() const { return !std::holds_alternative<std::monostate>(_state); }

    void complete(R value)
    {
        if (isCompleted())
            return;
        _state = std::move(value);
        resumeWaiters();
    }

    void completeError(std::exception_ptr error)
    {
        if (isCompleted())
            return;
        _state = std::move(error);
        resumeWaiters();
    }

    auto operator co_await() noexcept
    {
        struct Awaiter {
            Completion *completion;
            bool await_ready() const noexcept { return completion->isCompleted(); }
            void await_suspend(std::coroutine_handle<> handle) { completion->_waiters.push_back(handle); }
            R await_resume() const
            {
                if (auto *error = std::get_if<std::exception_ptr>(&completion->_state))
                    std::rethrow_exception(*error);
                return std::get<R>(completion->_state);
            }
        };
        return Awaiter{this};
    }

private:
    void resumeWaiters()
    {
        auto waiters = std::exchange(_waiters, {});
        for (auto handle : waiters)
            handle.resume();
    }

    std::variant<std::monostate, R, std::exception_ptr> _state;
    std::vector<std::coroutine_handle<>> _waiters;
};
