#pragma once

// Shared pieces of the benchmarks that compare a body with a yardstick on the same work: a short
// timed loop and the label that gives the ratio of the two times.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace corvale::bench
{

// Nanoseconds per call of the body, from one warm-up call and a short timed loop.
inline double TimedNanoseconds(const std::function<void()>& body, int repeats)
{
    body();
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < repeats; ++k)
        body();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
           repeats;
}

// "2.10x the time of <name>".
inline std::string RatioLabel(double ours, double yardstick, const char* name)
{
    char text[96];
    std::snprintf(text, sizeof text, "%.2fx the time of %s", ours / yardstick, name);
    return text;
}

} // namespace corvale::bench
