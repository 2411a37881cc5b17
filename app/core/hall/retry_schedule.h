#pragma once

#include <chrono>
#include <functional>

// The waits between attempts at something that failed for a reason that may pass (a lost link, a
// server error): from a few seconds, doubling, up to a few minutes, each lengthened or shortened
// by up to a fifth so that many halls that failed together do not all try again in step. Owned by
// whoever retries; the random source is handed in so the waits can be checked.
struct RetryLimits {
    std::chrono::milliseconds first{2000};
    std::chrono::milliseconds longest{std::chrono::minutes(3)};
    double jitter = 0.2; // the largest share by which a wait is lengthened or shortened
};

class RetrySchedule {
public:
    using Limits = RetryLimits;
    // `random` gives numbers in [0, 1); by default the system's.
    explicit RetrySchedule(Limits limits = {}, std::function<double()> random = {});

    // The wait before the next attempt, after one more failure.
    std::chrono::milliseconds nextWait();
    // After a success: the next failure starts from the first wait again.
    void reset() { _failures = 0; }
    int failures() const { return _failures; }

private:
    Limits _limits;
    std::function<double()> _random;
    int _failures = 0;
};
