/*
 * Stores or loads a graph's view limits and zoom locks under a named child node, then pulls the
 * limits into their valid range.
 */
#include "dsp/analysis/YGraphRange.h"

#include "io/store/YStoreContext.h"
#include "io/store/YStoreKeys.h"

#include <algorithm>

namespace corvale
{

void YGraphRange::Store(YStoreContext& context, const char* childName)
{
    if (context.node == nullptr)
        return;
    YXMLNode* child = context.node->GetOrAddSubItem(YString(childName));
    YStoreContext part = context.ChildContext(child);
    StoreSparseDouble(part, "MinX", MinX, 0.0);
    StoreSparseDouble(part, "MaxX", MaxX, 1.0);
    StoreSparseDouble(part, "MinY", MinY, 0.0);
    StoreSparseDouble(part, "MaxY", MaxY, 1.0);
    StoreSparseFlag(part, "LX", LX, false);
    StoreSparseFlag(part, "LY", LY, false);
    // The minimums are capped first because the loaded maximums build on them: a stored MinX of 1
    // becomes 0.9999999999, which leaves room for a MaxX of 1.
    MinX = std::min(MinX, 0.9999999999);
    MinY = std::min(MinY, 0.9999999999);
    if (part.IsLoading())
    {
        MaxX = std::max(std::min(MaxX, 1.0), MinX + 1e-10);
        MaxY = std::max(std::min(MaxY, 1.0), MinY + 1e-10);
    }
    DeleteIfEmpty(child);
}

} // namespace corvale
