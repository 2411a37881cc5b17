/*
 * Computes Socket.IO-style reconnection delays from the attempt count: exponential growth, then a
 * random deviation, then a cap.
 */
#include "reconnection_backoff.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

ReconnectionBackoff::ReconnectionBackoff(Random random)
    : _random(random ? std::move(random) : Random([] { return QRandomGenerator::global()->generateDouble(); }))
{
}

std::chrono::milliseconds ReconnectionBackoff::next()
{
    // The exponent stops at 16. For example, attempt 3 with random 0.2 gives 8000, deviation 800,
    // and the even digit 2 subtracts it to 7200, which is capped to 5000.
    double ms = double(initial.count()) * std::pow(2.0, std::min(_attempts, 16));
    ++_attempts;
    const double rand = _random();
    const double deviation = std::floor(rand * randomizationFactor * ms);
    // As the reference clients do: the same random value picks the direction.
    ms = (int(std::floor(rand * 10)) & 1) == 0 ? ms - deviation : ms + deviation;
    return std::chrono::milliseconds(qint64(std::min(ms, double(maximum.count()))));
}
