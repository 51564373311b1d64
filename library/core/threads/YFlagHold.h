#pragma once

#include <atomic>
#include <cstdint>

namespace corvale
{

// Takes a busy flag (compare-and-swap 0 to 1) for the scope when it is free, and gives it back at
// the end of the scope when it took it, also after a failure: a re-entry guard for work that must
// not run twice at once (an editor resize, a skin build). Any thread.
class YFlagHold
{
public:
    explicit YFlagHold(std::atomic<int32_t>& flag) noexcept : flag(flag)
    {
        int32_t expected = 0;
        took = flag.compare_exchange_strong(expected, 1);
    }
    ~YFlagHold()
    {
        int32_t held = 1;
        if (took)
            flag.compare_exchange_strong(held, 0);
    }
    YFlagHold(const YFlagHold&) = delete;
    YFlagHold& operator=(const YFlagHold&) = delete;

    bool Took() const noexcept { return took; }

private:
    std::atomic<int32_t>& flag;
    bool took = false;
};

} // namespace corvale
