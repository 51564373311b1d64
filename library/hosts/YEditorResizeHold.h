#pragma once

#include <atomic>
#include <cstdint>

namespace corvale
{

// Takes an adapter's editor resize flag (compare-and-swap 0 to 1) for the scope when it is free,
// and gives it back at the end of the scope when it took it, also after a failure.
class YEditorResizeHold
{
public:
    explicit YEditorResizeHold(std::atomic<int32_t>& flag) noexcept : flag(flag)
    {
        int32_t expected = 0;
        took = flag.compare_exchange_strong(expected, 1);
    }
    ~YEditorResizeHold()
    {
        int32_t held = 1;
        if (took)
            flag.compare_exchange_strong(held, 0);
    }
    YEditorResizeHold(const YEditorResizeHold&) = delete;
    YEditorResizeHold& operator=(const YEditorResizeHold&) = delete;

    bool Took() const noexcept { return took; }

private:
    std::atomic<int32_t>& flag;
    bool took = false;
};

} // namespace corvale
