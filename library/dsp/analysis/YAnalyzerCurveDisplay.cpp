/*
 * Moves an analyzer curve's display values and the sonogram colours between memory and the
 * attributes of an XML node; the context's state picks the direction, and without a node both
 * record functions change nothing.
 */
#include "dsp/analysis/YAnalyzerCurveDisplay.h"

#include "dsp/colors/YColor.h"
#include "io/store/YStoreContext.h"
#include "io/store/YStoreKeys.h"
#include "io/xml/YVariant.h"

#include <cmath>
#include <cstdio>

namespace corvale
{

void StoreSparseFloat(YStoreContext& context, const char* key, float& field, float defaultValue)
{
    if (context.IsStoring())
    {
        // The subtraction is done in float: Fill 0.5 against 1 is written, 1 against 1 is not. A
        // field that is not a number fails the comparison and is not written either.
        if (std::abs(double(field - defaultValue)) >= 1e-10)
            context.node->SetAttribute(OwnedStoreKey(key), YVariant(field));
        return;
    }
    field = float(LoadStoredDouble(context.node, key, defaultValue));
}

void YAnalyzerCurveDisplay::Store(YStoreContext& context)
{
    if (context.node == nullptr)
        return;
    StoreSparseFloat(context, "Fill", Fill, 1.0f);
    StoreSparseFloat(context, "Line", Line, 1.0f);
    StoreSparseInt(context, "LineWidth", LineWidth, 1);
    StoreSparseFlag(context, "Peaks", Peaks, false);
    StoreSparseFlag(context, "ShowColorValues", ShowColorValues, false);
    StoreSparseFlag(context, "ShowColorValuesFill", ShowColorValuesFill, false);
    // SetColors has to run before a load, because an absent key takes the default colour held at
    // that moment.
    StoreSparseColor(context, "Color0", Color0, DefaultColor0);
    StoreSparseColor(context, "Color1", Color1, DefaultColor1);
}

void StoreSonogramColors(uint32_t* colors, YStoreContext& context)
{
    if (context.node == nullptr)
        return;
    // Touches five elements, so the caller's array must hold at least that many.
    for (int32_t i = 0; i < 5; ++i)
    {
        char key[24];
        std::snprintf(key, sizeof(key), "Color%d", int(i));
        if (context.IsStoring())
        {
            context.node->SetAttribute(OwnedStoreKey(key), YVariant(ColorToHex(colors[i])));
            continue;
        }
        if (const YVariant* value = FindStoredValue(context.node, key))
            colors[i] = ColorFromHex(value->GetString());
    }
}

} // namespace corvale
