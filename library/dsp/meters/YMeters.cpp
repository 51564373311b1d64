/*
 * Decides when a section's meters want data and how long their time step is, and carries their
 * display settings between an XML element and the live fields. Setup and SetSampleRate fix the
 * shown channels and the step, then set up the data objects at once or leave them for Activate.
 * The activity tests combine relaxed atomic flags, so they can answer during a block without a
 * lock. Update moves measured values on to the displays. Store works on the live fields while the
 * meters are active and on a held element otherwise, which makes its order against the active flag
 * matter in Activate and Deactivate.
 */
#include "dsp/meters/YMeters.h"

#include "dsp/analysis/YPitchDetector.h"

#include "core/threads/YScopedLock.h"
#include "io/store/YStoreContext.h"
#include "io/store/YStoreKeys.h"
#include "io/xml/YXMLNode.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

constexpr auto kMetersRelaxed = std::memory_order_relaxed;

// Deleter of the unique_ptrs that own settings elements, so that a node goes through its own
// Delete and not through the delete operator.
void DeleteHeldNode(YXMLNode* node)
{
    if (node != nullptr)
        node->Delete();
}

int32_t StepOf(double secondsPerPixel, double rate) noexcept
{
    // 0.005 s at 48000 Hz gives 240 samples. A non-finite input counts as 0 and ends, like any
    // result below 2, as a step of 1.
    const double step = std::isfinite(rate) && std::isfinite(secondsPerPixel) ? std::nearbyint(secondsPerPixel * rate) : 0.0;
    // The cap is applied while the value is still a double, because converting one beyond the
    // int32_t range is undefined.
    return step < 2.0 ? 1 : int32_t(std::min(step, 1048576.0));
}

// A part's settings in the child named after it with the suffix: created when storing and removed
// again when left empty; a missing child on loading answers false.
template <typename Part>
bool StoreNamedChild(YStoreContext& context, const YString& name, const char* suffix, Part& part)
{
    YString childName = name;
    childName += suffix;
    YXMLNode* element = context.node;
    if (context.IsStoring())
    {
        YXMLNode* child = element->GetOrAddSubItem(childName.GetRef());
        YStoreContext childContext = context.ChildContext(child);
        part.Store(childContext);
        // The child may be gone after this call, so neither it nor its context may be used below.
        DeleteIfEmpty(child);
        return true;
    }
    YXMLNode* child = element->FindSubItem(childName.GetRef());
    if (child == nullptr)
        return false;
    YStoreContext childContext = context.ChildContext(child);
    part.Store(childContext);
    return true;
}

} // namespace

YMeters::YMeters(double range) : decibelRange(range), held(nullptr, DeleteHeldNode) {}

YMeters::~YMeters() = default;

void YMeters::Setup(int32_t channels, double rate)
{
    // A negative maximum becomes 0, as std::clamp needs its upper bound not to lie below the lower
    // one.
    const int32_t most = std::max(maximumShownChannels, 0);
    const int32_t shownCount = std::clamp(channels, 0, most);
    shownChannels.store(shownCount, kMetersRelaxed);
    // With 12 channels and 8 shown the first may be at most 4; with 2 channels the difference is
    // -6 and the outer max gives 0.
    firstShownChannel = std::max(std::min(firstShownChannel, channels - most), 0);
    SetSampleRate(rate);
}

void YMeters::SetSampleRate(double rate)
{
    sampleRate = rate;
    samplesPerStep.store(StepOf(secondsPerPixel, rate), kMetersRelaxed);
    // A NaN rate fails this test too, so the sources keep their former set-up and nothing new is
    // marked pending.
    if (rate >= 1.0)
    {
        if (active.load(kMetersRelaxed))
            SetupSources();
        else
            sourcesPending = true;
    }
    SetupAnalyzer();
    if (displays != nullptr)
        displays->RepaintDisplays();
}

// Takes no lock itself; Activate holds one around the call. The shown channel count must be stored
// beforehand, as Setup does before it passes the rate on.
void YMeters::SetupSources()
{
    sourcesPending = false;
    const int32_t shownCount = GetMaximumChannels();
    for (int32_t i = 0; i < GetSourceCount(); ++i)
        GetSource(i).Setup(shownCount, sampleRate);
}

int32_t YMeters::GetAnalyzerSize(double rate) noexcept
{
    // 48000 Hz gives 4096. 36000 Hz gives 3072, halfway between 2048 and 4096, and takes 2048. The
    // max keeps the size positive at very low rates.
    return std::max(YPitchDetector::NearerPowerOfTwo(rate * 4096.0 / 48000.0), 1);
}

void YMeters::SetupAnalyzer()
{
    if (!offersPeriodDetection || analyzer == nullptr)
        return;
    YFFTSpectrum& spectrum = analyzer->GetSpectrum();
    spectrum.SetLevelThreshold(kAnalyzerMinimumPower);
    spectrum.SetMinimumFrequency(kAnalyzerLowestFrequency);
    // Each setting is compared with a small tolerance first, so that the values derived from it
    // are rebuilt only when it really differs.
    if (std::abs(spectrum.GetAveragingTime() - kAnalyzerAveragingSeconds) >= 1e-10)
    {
        spectrum.SetAveragingTime(kAnalyzerAveragingSeconds);
        spectrum.UpdateAverageFrames();
    }
    if (std::abs(analyzer->GetOverlap() - kAnalyzerOverlap) >= 1e-10)
    {
        analyzer->SetOverlap(kAnalyzerOverlap);
        // Before the first sized set-up there is nothing to rebuild; the size branch below then
        // calls Setup with the new overlap already in place.
        if (analyzer->GetSize() > 0)
            analyzer->Setup();
    }
    if (std::abs(spectrum.GetSmoothness() - kAnalyzerSmoothness) >= 1e-10)
    {
        spectrum.SetSmoothness(kAnalyzerSmoothness);
        spectrum.UpdateSmoothing();
    }
    // Written as a negated comparison so that NaN leaves here as well; the settings above hold
    // even without a usable rate.
    if (!(sampleRate >= 1.0) || !std::isfinite(sampleRate))
        return;
    const int32_t size = GetAnalyzerSize(sampleRate);
    analyzer->SetSampleRate(sampleRate);
    if (size != analyzer->GetSize())
    {
        analyzer->SetSize(size);
        analyzer->Setup();
    }
    spectrum.Setup(analyzer->GetOverlap(), sampleRate, size);
    analyzer->Reset();
}

void YMeters::Reset()
{
    {
        // The inner scope releases the lock before the displays repaint, so a block waits for the
        // resets alone.
        YScopedLock hold(lock);
        for (int32_t i = 0; i < GetSourceCount(); ++i)
        {
            YMeterProcessor& source = GetSource(i);
            source.ResetCurrentValues();
            source.ResetHistory();
        }
    }
    if (displays != nullptr)
        displays->RepaintDisplays();
}

bool YMeters::IsLooking() const noexcept
{
    return active.load(kMetersRelaxed) && !paused.load(kMetersRelaxed) && enabled.load(kMetersRelaxed) &&
           (shown.load(kMetersRelaxed) || keptRunning.load(kMetersRelaxed));
}

bool YMeters::IsActive(const YMeterSource* view) const noexcept
{
    if (!IsLooking() || view == nullptr)
        return false;
    // Behind a mode control just one of the two displays is seen, so level bars rest in time-graph
    // mode. Without a control both count as seen and the mode is ignored.
    if (GetMode() != 0 && hasModeControl.load(kMetersRelaxed))
        return false;
    return view->firstFlag.load(kMetersRelaxed);
}

bool YMeters::NeedsData(const YMeterSource* curve) const noexcept
{
    if (!IsLooking())
        return false;
    // Comes before the null test: with hidden graphs processed, even a null curve is answered with
    // true, whereas IsActive refuses a null view.
    if (processHiddenGraphs.load(kMetersRelaxed))
        return true;
    if (curve == nullptr || (GetMode() == 0 && hasModeControl.load(kMetersRelaxed)))
        return false;
    return curve->firstFlag.load(kMetersRelaxed) && curve->visible.load(kMetersRelaxed);
}

void YMeters::Update()
{
    if (sampleRate < 1.0)
        return;
    const bool modeControl = hasModeControl.load(kMetersRelaxed);
    // Must precede IsLooking, which reads this flag; a control that was hidden then stops the
    // update in this same pass, unless the meters are kept running.
    if (modeControl && displays != nullptr)
        shown.store(displays->IsModeControlShown(), kMetersRelaxed);
    if (!IsLooking())
        return;
    const bool timeGraph = GetMode() != 0;
    if (!modeControl || timeGraph)
    {
        // The curves refresh first, so that AdvanceCurves hands their items the new values and not
        // those of the previous pass.
        for (int32_t i = 0; i < GetCurveCount(); ++i)
            GetCurve(i).Refresh(historyLength);
        if (displays != nullptr)
            displays->AdvanceCurves();
    }
    if ((!modeControl || !timeGraph) && displays != nullptr)
        displays->UpdateViews();
    if (displays != nullptr)
        displays->RepaintDisplays();
}

void YMeters::SetupGUI()
{
    if (displays != nullptr)
        displays->UpdateControls();
    // Store changes secondsPerPixel without touching the step, so a loaded value reaches the
    // feeders here or at the next SetSampleRate.
    samplesPerStep.store(StepOf(secondsPerPixel, sampleRate), kMetersRelaxed);
    if (displays != nullptr)
        displays->SetupDisplays();
}

void YMeters::Activate()
{
    // Made before the meters want data: a block feeds them only once they are active, and the
    // lock keeps a running block apart from the set-up.
    if (sourcesPending && sampleRate >= 1.0)
    {
        YScopedLock hold(lock);
        SetupSources();
    }
    // Has to be set before the Store call below, which would otherwise put the settings back into
    // the held element instead of applying them.
    active.store(true, kMetersRelaxed);
    // After a plain Deactivate the held element mirrors the live fields and pendingSettings is
    // false, so nothing is reloaded.
    if (!pendingSettings || held == nullptr)
        return;
    // The settings loaded while nobody looked take effect now.
    std::unique_ptr<YXMLNode, void (*)(YXMLNode*)> settings = std::move(held);
    YStoreContext load(0, settings.get());
    Store(load);
}

void YMeters::Deactivate()
{
    // A second call would find Store in its inactive branch; returning early leaves the held
    // element and its pending mark as they are.
    if (!active.load(kMetersRelaxed))
        return;
    std::unique_ptr<YXMLNode, void (*)(YXMLNode*)> snapshot(YXMLNode::Create(YString::Literal("Meters").GetRef()),
                                                            DeleteHeldNode);
    YStoreContext save(YStoreContext::kStoring, snapshot.get());
    // The snapshot is taken while active is still true, since an inactive Store would copy the old
    // held element and miss the live settings.
    Store(save);
    held = std::move(snapshot);
    pendingSettings = false;
    active.store(false, kMetersRelaxed);
}

void YMeters::Store(YStoreContext& context)
{
    YXMLNode* element = context.node;
    if (element == nullptr)
        return;
    if (!active.load(kMetersRelaxed))
    {
        // Without displays the settings are kept as they came and go back unchanged.
        if (context.IsStoring())
        {
            if (held != nullptr)
                element->CopyFrom(*held);
        }
        else
        {
            // A later load while inactive replaces the earlier one whole, so Activate applies just
            // the last element.
            held.reset(YXMLNode::Create(element->GetName().GetRef()));
            held->CopyFrom(*element);
            pendingSettings = true;
        }
        return;
    }
    StoreSparseDouble(context, "SecondsPerPixel", secondsPerPixel, kDefaultSecondsPerPixel);
    // The negated test also catches NaN. A zero, negative or non-finite time per pixel falls back
    // to the default before a step is computed from it.
    if (!(secondsPerPixel > 0.0) || !std::isfinite(secondsPerPixel))
        secondsPerPixel = kDefaultSecondsPerPixel;
    if (offersPeriodDetection)
        StoreSparseFlag(context, "DetectSecondsPerPixel", detectSecondsPerPixel, false);
    if (offersTempoSync)
        StoreSparseInt(context, "TempoSyncValue", tempoSyncValue, 0);
    if (hasModeControl.load(kMetersRelaxed) && storesMode)
    {
        int32_t value = GetMode();
        StoreSparseInt(context, "Mode", value, 0);
        // Clamped before narrowing: 256 would wrap to 0 and turn a time graph into level bars,
        // while clamped it stays 255.
        SetMode(uint8_t(std::clamp(value, 0, 255)));
    }
    // The atomics pass through plain locals that the helpers can read or fill; when storing, the
    // same value is written back.
    bool on = enabled.load(kMetersRelaxed);
    StoreSparseFlag(context, "Enabled", on, true);
    enabled.store(on, kMetersRelaxed);
    if (storesTimeGraphStatic)
    {
        bool fixed = timeGraphStatic.load(kMetersRelaxed);
        StoreSparseFlag(context, "TimeGraphStatic", fixed, true);
        timeGraphStatic.store(fixed, kMetersRelaxed);
    }
    bool hidden = processHiddenGraphs.load(kMetersRelaxed);
    StoreSparseFlag(context, "ProcessHiddenGraphs", hidden, false);
    processHiddenGraphs.store(hidden, kMetersRelaxed);
    StoreDoubleList(context, guides, kGuideCount, "Guide", 0, 1.0);
    StoreChildren(context);
    pendingSettings = false;
}

void YMeters::StoreChildren(YStoreContext& context)
{
    // Each view in a child named after it with "M", each curve in one with "T".
    for (int32_t i = 0; i < GetViewCount(); ++i)
    {
        YMeterSource& view = GetView(i);
        // A name "Gain" gives "GainM" here and "GainT" for a curve, so the two can share a name.
        // False comes back only on loading without the child, and the default then replaces what
        // an earlier load left.
        if (!StoreNamedChild(context, view.name, "M", view))
            view.displayMaximum = view.defaultDisplayMaximum;
    }
    for (int32_t i = 0; i < GetCurveCount(); ++i)
    {
        YTimeGraph& curve = GetCurve(i);
        if (!StoreNamedChild(context, curve.name, "T", curve))
        {
            curve.visible = curve.defaultVisible;
            curve.color = curve.defaultColor;
            curve.alphaFactor = curve.defaultAlphaFactor;
        }
    }
}

} // namespace corvale
