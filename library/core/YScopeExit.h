#pragma once

#include <utility>

namespace corvale
{

// Runs a callable when the scope ends, also when it ends by an exception: the one-off restore of
// a flag or a pointer that a call needs set only while it runs. The callable must not throw.
// Lives on the stack of the thread that made it.
template <typename Exit>
class YScopeExit
{
public:
    explicit YScopeExit(Exit exit) noexcept : exit(std::move(exit)) {}
    ~YScopeExit() { exit(); }

    YScopeExit(const YScopeExit&) = delete;
    YScopeExit& operator=(const YScopeExit&) = delete;

private:
    Exit exit;
};

} // namespace corvale
