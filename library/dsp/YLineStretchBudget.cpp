/*
 * Rations work, counted in samples, per thread: scopes nest through outer, and a request is
 * charged to the innermost one only.
 */
#include "dsp/YLineStretchBudget.h"

namespace corvale
{

namespace
{

thread_local YLineStretchBudgetScope* tlsLineStretchScope = nullptr;

} // namespace

YLineStretchBudgetScope::YLineStretchBudgetScope(int64_t samples) noexcept
    : outer(tlsLineStretchScope), budget(samples)
{
    tlsLineStretchScope = this;
}

YLineStretchBudgetScope::~YLineStretchBudgetScope()
{
    tlsLineStretchScope = outer;
}

bool TakeLineStretchBudget(int64_t samples) noexcept
{
    YLineStretchBudgetScope* scope = tlsLineStretchScope;
    if (scope == nullptr)
        return true;
    // Tested before charging, so the last grant may overshoot: with a budget of 100, two requests
    // of 80 pass and a third is refused.
    if (scope->spent >= scope->budget)
    {
        scope->deferred = true;
        return false;
    }
    scope->spent += samples > 0 ? samples : 0;
    return true;
}

} // namespace corvale
