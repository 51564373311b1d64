/*
 * Keeps a set of meter sources and curves in step with the sample rate, tells callers whether
 * feeding them is worthwhile, and stores their display settings. Setup passes the channel count
 * and rate on to the sources, Reset empties them under the lock, and Update refreshes the curves
 * with the history length. Looking combines four atomic flags and gates IsActive, NeedsData and
 * Update, so paused or unseen meters ask for no data. Store reads or writes the settings, or holds
 * them untouched while the displays are inactive.
 */
#include "modulators/YLFOMeters.h"

#include "core/YScopedLock.h"
#include "io/YStoreContext.h"
#include "io/YStoreKeys.h"
#include "io/YXMLNode.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

constexpr auto kRelaxed = std::memory_order_relaxed;

void DeleteNode(YXMLNode* node)
{
    if (node != nullptr)
        node->Delete();
}

} // namespace

YLFOMeters::YLFOMeters() : held(nullptr, DeleteNode) {}

YLFOMeters::~YLFOMeters() = default;

void YLFOMeters::Setup(int32_t channels, double rate)
{
    const int32_t shownCount = std::clamp(channels, 0, kMaxShownChannels);
    shownChannels.store(shownCount, kRelaxed);
    sampleRate = rate;
    const double step = std::isfinite(rate) ? std::nearbyint(secondsPerPixel * rate) : 0.0;
    // Samples per pixel, from 1 to 1048576: 0.01 seconds per pixel at 48000 Hz gives 480, and a
    // rate that is not finite gives 1. The cap comes before the cast because converting an
    // oversized double to int32_t is undefined.
    samplesPerStep.store(step < 2.0 ? 1 : int32_t(std::min(step, 1048576.0)), kRelaxed);
    // Written so that NaN is refused too; the sources then keep their earlier set-up.
    if (!(rate >= 1.0))
        return;
    for (int32_t i = 0; i < GetSourceCount(); ++i)
        GetSource(i).Setup(shownCount, rate);
}

void YLFOMeters::Reset()
{
    YScopedLock hold(lock);
    for (int32_t i = 0; i < GetSourceCount(); ++i)
    {
        YMeterProcessor& source = GetSource(i);
        source.ResetCurrentValues();
        source.ResetHistory();
    }
}

bool YLFOMeters::Looking() const noexcept
{
    return active.load(kRelaxed) && !paused.load(kRelaxed) && enabled.load(kRelaxed) && shown.load(kRelaxed);
}

bool YLFOMeters::IsActive(const YMeterSource* view) const noexcept
{
    return Looking() && view != nullptr && view->firstFlag;
}

bool YLFOMeters::NeedsData(const YMeterSource* curve) const noexcept
{
    if (!Looking())
        return false;
    // Overrides the tests of the curve, so even a null curve gets true here.
    if (processHiddenGraphs.load(kRelaxed))
        return true;
    return curve != nullptr && curve->firstFlag && curve->visible;
}

void YLFOMeters::Update()
{
    if (sampleRate < 1.0 || !Looking())
        return;
    for (int32_t i = 0; i < GetCurveCount(); ++i)
        GetCurve(i).Refresh(historyLength);
}

void YLFOMeters::Store(YStoreContext& context)
{
    YXMLNode* element = context.node;
    if (element == nullptr)
        return;
    if (!active.load(kRelaxed))
    {
        // Without displays the settings are kept as they came and go back unchanged.
        if (context.IsStoring())
        {
            if (held != nullptr)
                element->CopyFrom(*held);
        }
        else
        {
            held.reset(YXMLNode::Create(element->GetName().GetRef()));
            held->CopyFrom(*element);
            // Stays set until a pass with active displays reaches the end of Store.
            pendingSettings = true;
        }
        return;
    }
    StoreSparseDouble(context, "SecondsPerPixel", secondsPerPixel, kDefaultSecondsPerPixel);
    // Catches zero, negative values and NaN; Setup multiplies the rate by this number.
    if (!(secondsPerPixel > 0.0))
        secondsPerPixel = kDefaultSecondsPerPixel;
    bool on = enabled.load(kRelaxed);
    StoreSparseFlag(context, "Enabled", on, true);
    enabled.store(on, kRelaxed);
    bool hidden = processHiddenGraphs.load(kRelaxed);
    StoreSparseFlag(context, "ProcessHiddenGraphs", hidden, false);
    processHiddenGraphs.store(hidden, kRelaxed);
    StoreDoubleList(context, guides, kGuideCount, "Guide", 0, 1.0);
    // Each time-graph entry in a child named after it with "T".
    for (int32_t i = 0; i < GetCurveCount(); ++i)
    {
        YTimeGraph& curve = GetCurve(i);
        YString childName = curve.name;
        childName += "T";
        if (context.IsStoring())
        {
            // The child is made before the curve writes and goes again if it stayed empty; when
            // reading, the branch for a missing child restores the defaults.
            YXMLNode* child = element->GetOrAddSubItem(childName.GetRef());
            YStoreContext childContext = context.ChildContext(child);
            curve.Store(childContext);
            DeleteIfEmpty(child);
        }
        else if (YXMLNode* child = element->FindSubItem(childName.GetRef()))
        {
            YStoreContext childContext = context.ChildContext(child);
            curve.Store(childContext);
        }
        else
        {
            curve.visible = curve.defaultVisible;
            curve.color = curve.defaultColor;
            curve.alphaFactor = curve.defaultAlphaFactor;
        }
    }
    pendingSettings = false;
}

} // namespace corvale
