#pragma once

#include <cstdint>

namespace corvale
{

// Bounds the work the delay lines of the calling thread spend stretching their stored content to
// a new length while a scope lives: a reverb's size change applied on the audio thread stretches
// a few lines at a time instead of all of them in one block. A line asks before it stretches
// (TakeLineStretchBudget); one refused keeps its length and content, the scope notes it, and its
// owner assigns the same lengths again in a later pass, when the lines stretched already cost
// nothing. Without a scope every stretch goes ahead. Scopes nest (the innermost counts). Any
// thread; a scope belongs to the thread that opened it.
class YLineStretchBudgetScope
{
public:
    // A budget of samples of stretch work (the longer of a line's old and new length per line).
    // With firstGoesAhead the scope's first stretch goes ahead whatever it costs, so that every
    // pass makes progress; without it every stretch has to fit (a budget of 0 refuses them all).
    explicit YLineStretchBudgetScope(int64_t samples, bool firstGoesAhead = true) noexcept;
    ~YLineStretchBudgetScope();
    YLineStretchBudgetScope(const YLineStretchBudgetScope&) = delete;
    YLineStretchBudgetScope& operator=(const YLineStretchBudgetScope&) = delete;

    // Whether a line was refused its stretch: its owner has to assign its lengths again.
    bool IsDeferred() const noexcept { return deferred; }
    // Samples of stretch work granted so far.
    int64_t GetSpentSamples() const noexcept { return spent; }

private:
    friend bool TakeLineStretchBudget(int64_t samples) noexcept;

    YLineStretchBudgetScope* outer = nullptr;
    int64_t budget = 0;
    int64_t spent = 0;
    bool firstGoesAhead = true;
    bool deferred = false;
};

// Whether a line may stretch now, charging samples of work to the scope of the calling thread:
// always without a scope; with one, when the stretch fits in what is left of the budget or is the
// first of a scope whose first goes ahead, else false and the scope is marked deferred. Audio
// thread safe: no allocation, no lock.
bool TakeLineStretchBudget(int64_t samples) noexcept;

} // namespace corvale
