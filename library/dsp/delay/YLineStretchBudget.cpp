#include "dsp/delay/YLineStretchBudget.h"

namespace corvale
{

namespace
{

thread_local YLineStretchBudgetScope* tlsLineStretchScope = nullptr;

} // namespace

YLineStretchBudgetScope::YLineStretchBudgetScope(int64_t samples, bool firstGoesAhead) noexcept
    : outer(tlsLineStretchScope), budget(samples), firstGoesAhead(firstGoesAhead)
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
    // The first stretch of a pass goes ahead whatever it costs when the scope lets it, so that
    // every pass makes progress; later ones only while they fit.
    const int64_t cost = samples > 0 ? samples : 0;
    const bool first = scope->spent == 0 && scope->firstGoesAhead;
    if (!first && cost > scope->budget - scope->spent)
    {
        scope->deferred = true;
        return false;
    }
    scope->spent += cost;
    return true;
}

} // namespace corvale
