#include "fetch_stavo.h"

#include "event_take_up.h"
#include "nv_exception/nv_exception.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFetchStavo, "fetchStavo")

QCoro::Task<> fetchStavo(QString url, std::shared_ptr<EventTakeUp> takeUp)
{
    std::optional<QString> failure;
    try {
        co_await takeUp->takeUp(std::move(url));
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    if (failure)
        qCWarning(lcFetchStavo).noquote() << *failure;
}
