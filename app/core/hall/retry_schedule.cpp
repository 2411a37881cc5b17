#include "retry_schedule.h"

#include <QRandomGenerator>

#include <algorithm>

RetrySchedule::RetrySchedule(Limits limits, std::function<double()> random)
    : _limits(limits)
    , _random(random ? std::move(random) : [] { return QRandomGenerator::global()->generateDouble(); })
{
}

std::chrono::milliseconds RetrySchedule::nextWait()
{
    // Doubling stops at the longest wait; the shift is bounded so it cannot overflow.
    const auto doublings = std::min(_failures, 20);
    ++_failures;
    const auto base = std::min<double>(double(_limits.first.count()) * double(1 << doublings), double(_limits.longest.count()));
    const auto factor = 1.0 + _limits.jitter * (2.0 * _random() - 1.0);
    return std::chrono::milliseconds(qint64(base * factor));
}
