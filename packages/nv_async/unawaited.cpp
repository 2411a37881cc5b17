#include "unawaited.h"

#include "nv_exception/nv_exception.h"

namespace {

QCoro::Task<> logFailure(QCoro::Task<> task, const QLoggingCategory &(*category)())
{
    try {
        co_await std::move(task);
    } catch (...) {
        qCWarning(category) << exceptionText(std::current_exception());
    }
}

} // namespace

void unawaited(QCoro::Task<> task, const QLoggingCategory &(*category)())
{
    // A QCoro task is eager and keeps running when its handle is dropped; the wrapper only adds
    // the logging of its failure.
    logFailure(std::move(task), category);
}
