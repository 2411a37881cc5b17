#pragma once

#include <chrono>
#include <functional>

// The reconnection delays of Socket.IO clients: 1 s doubling up to 5 s, each varied by up to half
// of itself at random, no limit on attempts. A successful connection starts the series again.
class ReconnectionBackoff {
public:
    using Random = std::function<double()>; // uniform in [0, 1)

    explicit ReconnectionBackoff(Random random = {});

    std::chrono::milliseconds next();
    void reset() { _attempts = 0; }

    static constexpr std::chrono::milliseconds initial{1000};
    static constexpr std::chrono::milliseconds maximum{5000};
    static constexpr double randomizationFactor = 0.5;

private:
    Random _random;
    int _attempts = 0;
};
