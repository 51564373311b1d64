#pragma once

#include <chrono>
#include <thread>

namespace corvale::testing_helpers
{

// Waits until the condition holds, giving up after a generous bound so that a fault shows as a
// failed expectation rather than a hung test run. Answers whether the condition held.
template <typename Condition>
bool WaitFor(Condition&& condition, std::chrono::milliseconds bound = std::chrono::seconds(20))
{
    const auto giveUp = std::chrono::steady_clock::now() + bound;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > giveUp)
            return condition();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

} // namespace corvale::testing_helpers
