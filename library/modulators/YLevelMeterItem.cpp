/*
 * Assembles each meter from three new parts, handing their ownership to SetParts; the two items
 * differ only in the curve, which decides whether bars show decibels or plain values.
 */
#include "modulators/YLevelMeterItem.h"

#include "modulators/YLevelCurve.h"

#include <memory>

namespace corvale
{

void YLevelMeterItem::CreateParts(const YString& viewName, const YString& sourceName)
{
    SetParts(std::make_unique<YLevelCurve>(), std::make_unique<YMeterSource>(viewName),
             std::make_unique<YTimeGraph>(sourceName));
}

void YLinearMeterItem::CreateParts(const YString& viewName, const YString& sourceName)
{
    SetParts(std::make_unique<YLinearCurve>(), std::make_unique<YMeterSource>(viewName),
             std::make_unique<YTimeGraph>(sourceName));
}

} // namespace corvale
