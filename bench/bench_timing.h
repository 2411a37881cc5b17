#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

// The median wall time of `runs` calls of `run`, in milliseconds.
template<typename F>
double medianMs(int runs, F &&run)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        run();
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
