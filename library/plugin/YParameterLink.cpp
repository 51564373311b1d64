/*
 * Saves and restores lists of links, resolves each link's stored name to a table index, and maps a
 * source value into the target's scale. The two list functions share one loop and differ only in
 * the per-link call they hand it. On load a link reads its enabled flag and name, resolves the
 * name through plugin, then reads its value; GetTarget and Targets rely on the index that this
 * leaves behind.
 */
#include "plugin/YParameterLink.h"

#include "core/YHashedName.h"
#include "core/YScopedLock.h"
#include "io/YStoreContext.h"
#include "io/YStoreKeys.h"
#include "io/YVariant.h"
#include "io/YXMLNode.h"
#include "plugin/YAudioPlugin.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace corvale
{

namespace
{

constexpr double kStoreEpsilon = 1e-10;

template <typename StoreOne>
void StoreLinks(YStoreContext& context, YParameterLinkArray& links, const char* name, bool clearFirst,
                YAudioPlugin* plugin, StoreOne storeOne)
{
    if (context.IsStoring())
    {
        for (YParameterLink* link : links)
        {
            YStoreContext child = context.ChildContext(context.node->AddSubItem(name));
            storeOne(*link, child);
        }
        return;
    }
    if (clearFirst)
        links.DeleteAll();
    YXMLSubItemIterator children(*context.node, name);
    while (children.Next())
    {
        // The unique_ptr owns the link until it is loaded, so an exception from storeOne frees it
        // and no half-read entry joins the list.
        auto link = std::make_unique<YParameterLink>(plugin);
        YStoreContext child = context.ChildContext(children.GetCurrent());
        storeOne(*link, child);
        links.Add(link.release());
    }
}

} // namespace

bool YParameterLink::ResolveTarget()
{
    if (targetName.IsEmpty())
    {
        assigned = false;
        targetIndex = 0;
        return false;
    }
    // An unresolved name leaves targetName and assigned as they were, so storing writes the name
    // back and a later call can try again.
    targetIndex = plugin != nullptr ? plugin->ResolveParameterName(targetName) : -1;
    return true;
}

bool YParameterLink::HasValidTarget() const noexcept
{
    return plugin != nullptr && targetIndex >= 0 && targetIndex < plugin->GetParameterCount();
}

YParameter* YParameterLink::GetTarget() const noexcept
{
    return HasValidTarget() ? plugin->GetParameter(targetIndex) : nullptr;
}

bool YParameterLink::Targets(const YParameter* parameter) const noexcept
{
    // The assigned test matters because an emptied link has index 0, which HasValidTarget accepts
    // whenever the table has a parameter.
    return assigned && parameter != nullptr && GetTarget() == parameter;
}

double YParameterLink::ClampToRange(double normalized) const noexcept
{
    return std::clamp(normalized, rangeMinimum, rangeMaximum);
}

void YParameterLink::Store(YStoreContext& context)
{
    YXMLNode* element = context.node;
    if (context.IsStoring())
    {
        if (!assigned)
            element->SetAttribute(YHashedName("ParameterEnabled"), YVariant(int8_t(0)));
        element->SetAttribute(YHashedName("ParameterName"), YVariant(targetName));
        // A value left out loads as exactly 0.5; the 0.0 of a fresh link differs from that default
        // and is written.
        if (std::abs(value - kStoredValueDefault) >= kStoreEpsilon)
            element->SetAttribute(YHashedName("Value"), YVariant(value));
        return;
    }
    const YVariant* enabled = FindStoredValue(element, "ParameterEnabled");
    assigned = enabled == nullptr || enabled->GetBool();
    const YVariant* name = FindStoredValue(element, "ParameterName");
    if (name == nullptr)
    {
        targetName.Clear();
        assigned = false;
        targetIndex = 0;
        return;
    }
    targetName = name->GetString();
    // Must follow the read of the enabled flag: an empty name overrides a stored "on" and
    // unassigns the link.
    ResolveTarget();
    value = ClampToRange(LoadStoredDouble(element, "Value", kStoredValueDefault));
}

void YParameterLink::StoreWithBackup(YStoreContext& context)
{
    Store(context);
    if (context.IsStoring())
    {
        if (std::abs(1.0 + valueBackup) >= kStoreEpsilon)
            context.node->SetAttribute(YHashedName("ValueBackup"), YVariant(valueBackup));
        return;
    }
    // Read even when Store ended its load early for a missing name.
    valueBackup = LoadStoredDouble(context.node, "ValueBackup", kNoBackup);
}

void StoreLinkArray(YStoreContext& context, YParameterLinkArray& links, const char* name, bool clearFirst,
                    YAudioPlugin* plugin)
{
    StoreLinks(context, links, name, clearFirst, plugin,
               [](YParameterLink& link, YStoreContext& child) { link.Store(child); });
}

void StoreLinkArrayWithBackup(YStoreContext& context, YParameterLinkArray& links, const char* name, bool clearFirst,
                              YAudioPlugin* plugin)
{
    StoreLinks(context, links, name, clearFirst, plugin,
               [](YParameterLink& link, YStoreContext& child) { link.StoreWithBackup(child); });
}

void YParameterLink::CompileExpression(bool lockHeld)
{
    YScopedLock hold(lockHeld ? nullptr : &expressionLock);
    if (expression == nullptr)
    {
        // Compile can throw, so the object stays local until it succeeds; after a failure
        // expression is still null and the next call starts afresh.
        auto compiled = std::make_unique<YLinkExpression>();
        compiled->Compile(expressionText);
        expression = std::move(compiled);
        return;
    }
    if (expression->NeedsCompile(expressionText))
        expression->Compile(expressionText);
}

double YParameterLink::MapRange(double w, int32_t mode, double value, double range, double maxValue,
                                bool invert) noexcept
{
    const double bipolar = invert ? 1.0 - 2.0 * w : 2.0 * w - 1.0;
    const double unipolar = (bipolar + 1.0) * 0.5;
    double f = value;
    switch (mode)
    {
    case 0:
        // With value 0.9 and range 0.4 the half-width shrinks from 0.2 to 0.1, so w from 0 to 1
        // sweeps 0.8 to 1.0.
        f = value + bipolar * std::min({value, 1.0 - value, range * 0.5});
        break;
    case 1:
    {
        // Keeps the full width by moving the centre: value 0.9 with range 0.4 gives centre 0.8 and
        // a sweep from 0.6 to 1.0.
        const double centre = std::max(range * 0.5, std::min(value, 1.0 - range * 0.5));
        f = centre + bipolar * range * 0.5;
        break;
    }
    case 2:
        f = value + unipolar * std::min(range, 1.0 - value);
        break;
    case 3:
        f = value - unipolar * std::min(range, value);
        break;
    case 4:
        f = value + unipolar * (maxValue - value);
        break;
    default:
        break;
    }
    // NaN is caught first because std::clamp would pass it through.
    return std::isnan(f) ? 0.0 : std::clamp(f, 0.0, 1.0);
}

} // namespace corvale
