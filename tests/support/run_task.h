#pragma once

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

#include <optional>

// Runs a task to its end on the test's event loop. The result, or the task's failure, comes back.
template<typename T>
T runTask(QCoro::Task<T> task, int timeoutMs = 5000)
{
    bool done = false;
    std::optional<T> result;
    std::exception_ptr error;
    auto wrapper = [&]() -> QCoro::Task<> {
        try {
            result = co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    auto running = wrapper();
    // Sleeps between events as the program's own loop does (QCoreApplication::processEvents with a
    // time limit never waits, and its spinning takes a core from the servers under test); the timer
    // wakes the loop to look at the deadline.
    QTimer wake;
    wake.start(10);
    QDeadlineTimer deadline(timeoutMs);
    auto *dispatcher = QThread::currentThread()->eventDispatcher();
    while (!done && !deadline.hasExpired())
        dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (!done)
        throw std::runtime_error("task timed out");
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

inline void runTask(QCoro::Task<> task, int timeoutMs = 5000)
{
    runTask([](QCoro::Task<> t) -> QCoro::Task<bool> {
        co_await std::move(t);
        co_return true;
    }(std::move(task)), timeoutMs);
}
