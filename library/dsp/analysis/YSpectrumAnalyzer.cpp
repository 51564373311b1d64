/*
 * Routes an owner's audio blocks into up to two analysis sources and keeps settings, set-up and
 * display part of the analyzer in step. A feed passes its gate, tries Lock, looks up the routing
 * table by the code from Source and Capabilities, and hands each chosen buffer to FeedSource,
 * which picks or mixes channels for FeedSourceSamples. Set-up waits for ExternalLock, then Lock,
 * then both source locks, in that order, while the feeds only try Lock and count a block they had
 * to drop. Processing changes do nothing until a set-up has given HostSampleRate a value. A set-up
 * may be held back as a pending rate until a view asks for the display.
 */
#include "dsp/analysis/YSpectrumAnalyzer.h"

#include "core/YException.h"
#include "core/threads/YScopedLock.h"
#include "dsp/envelopes/YEnvelopeEvaluator.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

std::atomic<YSpectrumAnalyzerDisplayFactory> displayFactory{nullptr};

constexpr double kLogMinFrequency = 1.3010299956639813; // log10 20
constexpr double kLogMaxFrequency = 4.301029995663981;  // log10 20000

// The routing tables of an analyzer with only one of the input and side-chain capabilities.
constexpr int32_t kInputOnlyCodes[6] = {0, 1, 3, 3, 3, 3};
// With only a side-chain, Source 2 becomes code 5: side-chain to source 1, output to source 0.
// With only an input, Source 2 becomes code 3: input to source 0, output to source 1.
constexpr int32_t kSidechainOnlyCodes[6] = {1, 2, 5, 1, 1, 1};

// What one feed hands a source: buffer 0 input, 1 side-chain, 2 output (-1 nothing) to the source
// index (-1 the default source).
struct YFeedRoute
{
    int8_t buffer;
    // The default -1 is not the same as 0: in channel mode 3, FeedSource spreads the first two
    // channels over both sources for -1, but mixes them into one source for an explicit index.
    int8_t source;
};
constexpr YFeedRoute kNoRoute = {-1, -1};
constexpr YFeedRoute kInputTo(int8_t source) { return {0, source}; }
constexpr YFeedRoute kSidechainTo(int8_t source) { return {1, source}; }
constexpr YFeedRoute kOutputTo(int8_t source) { return {2, source}; }

// Per feed (input-output, output, editor) and routing code (none, then 0 to 5): up to two routes.
constexpr YFeedRoute kFeedRoutes[3][7][2] = {
    {{kNoRoute, kNoRoute},
     {kInputTo(-1), kNoRoute},
     {kNoRoute, kNoRoute},
     {kSidechainTo(-1), kNoRoute},
     {kInputTo(0), kNoRoute},
     {kInputTo(0), kSidechainTo(1)},
     {kSidechainTo(1), kNoRoute}},
    {{kOutputTo(-1), kNoRoute},
     {kNoRoute, kNoRoute},
     {kOutputTo(-1), kNoRoute},
     {kNoRoute, kNoRoute},
     {kOutputTo(1), kNoRoute},
     {kNoRoute, kNoRoute},
     {kOutputTo(0), kNoRoute}},
    {{kOutputTo(-1), kNoRoute},
     {kInputTo(-1), kNoRoute},
     {kOutputTo(-1), kNoRoute},
     {kSidechainTo(-1), kNoRoute},
     {kInputTo(0), kOutputTo(1)},
     {kInputTo(0), kSidechainTo(1)},
     {kOutputTo(0), kSidechainTo(1)}},
};

} // namespace

// Returns the factory it replaces, so a caller can put it back. Analyzers that already have a
// display keep it.
YSpectrumAnalyzerDisplayFactory SetSpectrumAnalyzerDisplayFactory(YSpectrumAnalyzerDisplayFactory factory) noexcept
{
    return displayFactory.exchange(factory);
}

YSpectrumAnalyzerDisplayFactory GetSpectrumAnalyzerDisplayFactory() noexcept
{
    return displayFactory.load();
}

void InvalidateAnalyzerViews(YSpectrumAnalyzer& analyzer)
{
    YSpectrumAnalyzerDisplay* display = analyzer.GetDisplay();
    if (display != nullptr && (analyzer.Active.load() || analyzer.SonogramEnabled))
        display->InvalidateViews();
}

YSpectrumAnalyzerCore::YSpectrumAnalyzerCore() = default;
YSpectrumAnalyzerCore::~YSpectrumAnalyzerCore() = default;

void YSpectrumAnalyzerCore::ApplyPrefilter(float*)
{
}

YSpectrumAnalyzer::YSpectrumAnalyzer()
{
    // The x axis of the prefilter envelope is log10 of the frequency and its y axis is in
    // decibels; PreparePrefilter samples the curve between these x limits.
    Prefiltering.minX = kLogMinFrequency;
    Prefiltering.maxX = kLogMaxFrequency;
    Prefiltering.minY = -80.0;
    Prefiltering.maxY = 20.0;
    Prefiltering.Reset(0.0, 0.0);
    const uint32_t colors[4][2] = {
        {0xFF000F25u, 0xFF00347Fu}, {0xFF051D00u, 0xFF1B7F00u}, {0xFF280000u, 0xFFBF0000u}, {0xFF281400u, 0xFFBF5000u}};
    for (int32_t k = 0; k < 4; ++k)
        CurveDisplay[k].SetColors(colors[k][0], colors[k][1]);
    CurveDisplay[0].Peaks = true;
    CurveDisplay[0].ShowColorValues = true;
    CurveDisplay[4].Fill = 0.3f;
    CurveDisplay[4].LineWidth = 2;
    CurveDisplay[4].SetColors(0xFFBF0000u, 0xFFBF0000u);
    Smoothing.SmoothnessEnv.Reset(1.0, 0.0);
    UpdateSmoothing();
    // Runs last because the factory receives this analyzer and should find its fields filled in.
    // Without a factory the display stays null until EnsureDisplay makes it.
    if (YSpectrumAnalyzerDisplayFactory factory = GetSpectrumAnalyzerDisplayFactory())
        display.reset(factory(*this));
}

YSpectrumAnalyzerDisplay* YSpectrumAnalyzer::EnsureDisplay()
{
    // A view is about to show the analysis: a set-up kept back runs now.
    if (IsSetupPending())
    {
        YScopedLock external(ExternalLock, true, true);
        // The pending check above ran without the lock, so RunPendingSetup reads the rate again
        // under it. Running before the display is made means the visibility handed over below
        // already reflects the set-up.
        RunPendingSetup();
    }
    if (display != nullptr)
        return display.get();
    const YSpectrumAnalyzerDisplayFactory factory = GetSpectrumAnalyzerDisplayFactory();
    if (factory == nullptr)
        return nullptr;
    YScopedLock external(ExternalLock, true, true);
    // Tested again because another caller may have made the display while this one waited for the
    // lock.
    if (display == nullptr)
    {
        display.reset(factory(*this));
        if (display != nullptr)
        {
            // A display made this late has missed the updates UpdateProcessingLocked sends, so it
            // is given the current state here.
            display->UpdateVisibility(CurveVisible, SonogramVisible, ComparisonVisible);
            display->UpdateChannels();
        }
    }
    return display.get();
}

YSpectrumAnalyzer::~YSpectrumAnalyzer()
{
    // The display's items read this analyzer until they go.
    display.reset();
}

// Source keeps its stored value; only the returned code is adapted to the capabilities. FeedRouted
// adds 1 to the code to index its table, so -1 selects the first row, while -2 must be turned away
// before the lookup.
int32_t YSpectrumAnalyzer::GetRoutingCode() const noexcept
{
    const bool input = (Capabilities & AnalyzerHasInput) != 0;
    const bool sidechain = (Capabilities & AnalyzerHasSidechain) != 0;
    if (!input && !sidechain)
        return -1;
    // A Source outside the six routings routes nothing, whatever the capabilities.
    if (Source < 0 || Source > 5)
        return -2;
    if (input && sidechain)
        return Source;
    return input ? kInputOnlyCodes[Source] : kSidechainOnlyCodes[Source];
}

bool YSpectrumAnalyzer::ShowsTwoSources() const noexcept
{
    // Codes 3 to 5 are the ones that route something to source 1; channel mode 3 fills both
    // sources from the two channels.
    return ChannelModeInUse == 3 || GetRoutingCode() >= 3;
}

uint32_t YSpectrumAnalyzer::GetCurveColor(int32_t kind, int32_t source) const noexcept
{
    const YAnalyzerCurveDisplay& record = CurveDisplay[std::clamp(kind, 0, 4)];
    if (source != 0)
        return record.Color1;
    // Source 0 takes Color0 only when source 1 is shown beside it. Shown alone, it has the same
    // Color1 that source 1 would use.
    return ChannelModeInUse == 3 || GetRoutingCode() > 2 ? record.Color0 : record.Color1;
}

// The record points at this analyzer's fields, so it must not outlive the analyzer, and later
// setting changes show through it.
YCurveProcessing YSpectrumAnalyzer::MakeCurveProcessing(bool withSmoothing)
{
    YCurveProcessing processing;
    processing.Slope = &Slope;
    processing.Gain = &Gain;
    processing.Deharmonize = &Deharmonize;
    processing.Smoothing = withSmoothing ? &Smoothing : nullptr;
    processing.ViewType = &ViewType;
    processing.MaximizedSmoothing = &MaximizedSmoothing;
    processing.Normalize = &Normalize;
    processing.NormalizeAbove0 = &NormalizeAbove0;
    processing.CurveMaximum = &CurveMaximum;
    processing.UsePeakMax = &UsePeakMax;
    return processing;
}

void YSpectrumAnalyzer::Setup(double sampleRate, bool reconfigure)
{
    // The negated comparison also turns away NaN, for which every ordered comparison is false.
    if (!(sampleRate >= 1.0) || !std::isfinite(sampleRate))
        return;
    YScopedLock external(ExternalLock, true, true);
    // The feeds try this lock: while the buffers change they leave their blocks out.
    YScopedLock feeds(Lock, true, true);
    if (WindowType < 0 || WindowType >= YSignalWindow::kTypeCount)
        throw YException(YString::Literal("Unknown signal window type."));
    // Loaded values stay as loaded; the analysis uses them within bounds.
    const int32_t n = SuperResolution ? 2048 : 1 << std::clamp(FFTSizePow, 5, 16);
    if (WindowType != Window.GetType())
        Window.Create(Window.GetLength(), WindowType, false);
    const double resolution = std::isfinite(TimeResolution) ? std::clamp(TimeResolution, 0.0, 1.0) : 0.0;
    {
        // Renders use the mappings and render buffers under one source's lock, so both are held
        // while SetupAnalysis changes them.
        YScopedLock first(Sources[0].SourceLock, true, true);
        YScopedLock second(Sources[1].SourceLock, true, true);
        SetupAnalysis(sampleRate, n, 20000, resolution);
    }
    UpdateProcessingLocked(reconfigure);
}

void YSpectrumAnalyzer::SetupWhenShown(double sampleRate)
{
    if (!(sampleRate >= 1.0) || !std::isfinite(sampleRate))
        return;
    YScopedLock external(ExternalLock, true, true);
    if (HostSampleRate >= 1.0 || ViewCount.load(std::memory_order_relaxed) > 0 || EnableWhenHidden)
    {
        // Cleared first, so that a set-up that throws is not left waiting as well. Setup takes
        // ExternalLock again on this thread, which relies on the lock being re-entrant.
        pendingRate.store(0.0, std::memory_order_relaxed);
        Setup(sampleRate, true);
        return;
    }
    pendingRate.store(sampleRate, std::memory_order_relaxed);
}

void YSpectrumAnalyzer::RunPendingSetup() noexcept
{
    const double rate = pendingRate.load(std::memory_order_relaxed);
    if (!(rate >= 1.0))
        return;
    // Cleared before the attempt, so a set-up that fails is not tried again each time a view asks
    // for the display.
    pendingRate.store(0.0, std::memory_order_relaxed);
    try
    {
        Setup(rate, true);
    }
    catch (...)
    {
        // A window type outside the known ones (the only refusal) leaves the analysis off, as a
        // plug-in set-up that threw would.
    }
}

// Without reconfigure the sources, the channel mode in use and the curve visibility stay as they
// are; only the prefilter, the active flags, the comparison item and the display settings are
// refreshed.
void YSpectrumAnalyzer::UpdateProcessing(bool reconfigure)
{
    if (!reconfigure)
    {
        UpdateProcessingLocked(false);
        return;
    }
    YScopedLock external(ExternalLock, true, true);
    YScopedLock feeds(Lock, true, true);
    UpdateProcessingLocked(true);
}

void YSpectrumAnalyzer::PreparePrefilter()
{
    const bool flat = Depth - 1e-10 > 0.0 && Prefiltering.IsFlatAt(0.0);
    // Worked out aside and handed over under PrefilterLock: the display applies the curve from
    // its own thread.
    float curve[kPoints];
    if (!flat)
    {
        YEnvelopeEvaluator evaluator;
        evaluator.Prepare(Prefiltering, true, true);
        const double xmin = Prefiltering.minX;
        const double xmax = Prefiltering.maxX;
        // Dividing by kPoints - 1 puts the last point exactly on xmax. With the default limits a
        // step is 3 / 1023, about 0.0029 decades.
        evaluator.EvaluateRamp(curve, xmin, (xmax - xmin) / (kPoints - 1), kPoints);
        const double depth = std::isfinite(Depth) ? Depth : 1.0;
        for (float& value : curve)
        {
            // The factor is about ln 10 / 20, so this turns decibels into a linear gain with the
            // sign reversed: a curve value of 20 at depth 1 gives about 0.1. A gain that overflows
            // is replaced by 1.
            const double gain = std::exp(-double(value) * depth * 0.115129254758358);
            value = std::isfinite(gain) ? float(gain) : 1.0f;
        }
    }
    YScopedLock hold(PrefilterLock);
    // Flag and curve change under one hold, so ApplyPrefilter cannot meet a half-copied curve.
    PrefilterActive = !flat;
    if (!flat)
        std::copy(curve, curve + kPoints, PrefilterCurve);
}

void YSpectrumAnalyzer::UpdateProcessingLocked(bool reconfigure)
{
    if (HostSampleRate < 1.0)
        return;
    const bool active = Enabled;
    if (active || SonogramEnabled)
        PreparePrefilter();
    if (reconfigure)
    {
        YSpectrumSourceSettings settings;
        settings.AverageLength = AverageLength;
        // The power sets the hop as a fraction of the frame: 2 gives 1 - 1/4 = 0.75 overlap, 0
        // gives none and 6 gives 0.984375.
        settings.Overlap = 1.0 - 1.0 / double(int64_t(1) << std::clamp(OverlapPow, 0, 6));
        settings.SuperResolution = SuperResolution;
        settings.LogMode = LogAveraging;
        for (int32_t k = 0; k < 4; ++k)
        {
            settings.KindEnabled[k] = active && CurveEnabled[k];
            CurveShown[k] = settings.KindEnabled[k];
        }
        // The sonogram needs kind 0 accumulated even when its curve is off. CurveShown was filled
        // before this, so the curve itself stays hidden.
        if (SonogramEnabled)
            settings.KindEnabled[0] = true;
        // Must precede the ShowsTwoSources call below, which reads the mode in use and not the
        // setting.
        ChannelModeInUse = AnalyzerChannelMode;
        if (SonogramEnabled || active || EnableWhenHidden)
        {
            for (YSpectrumSource& source : Sources)
            {
                SetupSource(source, settings);
                ResetSource(source);
            }
        }
        const bool two = ShowsTwoSources();
        for (int32_t k = 0; k < 4; ++k)
        {
            // Each kind has two neighbouring items, source 0 then source 1: kind 1 uses items 2
            // and 3.
            CurveVisible[2 * k] = active && CurveEnabled[k];
            CurveVisible[2 * k + 1] = active && CurveEnabled[k] && two;
        }
        SonogramVisible = SonogramEnabled;
    }
    // The feeds test these flags, so they are stored after the sources have been set up.
    Active = active;
    SonogramActive = SonogramEnabled;
    ComparisonVisible = ComparisonEnable;
    if (display != nullptr)
        display->UpdateVisibility(CurveVisible, SonogramVisible, ComparisonVisible);
    UpdateChannels();
}

void YSpectrumAnalyzer::UpdateChannels()
{
    // A level range must reach below 0 dB: the display divides by its depth.
    MinimumLevel = double(std::min(ResolutiondB, -1));
    if (display != nullptr)
        display->UpdateChannels();
    AppliedResolutiondB = ResolutiondB;
}

void YSpectrumAnalyzer::UpdateSmoothing()
{
    YScopedLock external(ExternalLock, true, true);
    const double smoothness = std::isfinite(Smoothness) ? Smoothness : 0.0;
    const double minimum = std::isfinite(MinSmoothness) ? MinSmoothness : 1.0;
    // Widths are in curve points: the default smoothness of 0.05 gives 0.05 x 1024 = 51.2.
    // MinSmoothness is a fraction of that width, so 0.5 would give a minimum of 25.6.
    const double width = std::min(smoothness * kPoints, double(kPoints));
    Smoothing.SetWidths(minimum * width, width);
}

void YSpectrumAnalyzer::ApplyPrefilter(float* curve)
{
    if (!(Active || SonogramActive))
        return;
    YScopedLock hold(PrefilterLock);
    if (!PrefilterActive)
        return;
    for (int32_t i = 0; i < kPoints; ++i)
        curve[i] *= PrefilterCurve[i];
}

bool YSpectrumAnalyzer::FeedsInput() const noexcept
{
    const bool hidden = EnableWhenHidden;
    if (!Active && !SonogramActive && !hidden)
        return false;
    // Running hidden overrides Freeze and the need for a view, and here even the active flags.
    // FeedsOutput still requires an active curve or sonogram.
    return hidden || (ViewCount.load(std::memory_order_relaxed) > 0 && !Freeze);
}

bool YSpectrumAnalyzer::FeedsOutput() const noexcept
{
    if (!Active && !SonogramActive)
        return false;
    return EnableWhenHidden || (ViewCount.load(std::memory_order_relaxed) > 0 && !Freeze);
}

void YSpectrumAnalyzer::FeedInputOutput(const float* const* input, const float* const* sidechain, int32_t length,
                                        int32_t channels) noexcept
{
    if (FeedsInput())
        FeedRouted(kInputOutputFeed, input, sidechain, nullptr, length, channels);
}

void YSpectrumAnalyzer::Feed(const float* const* output, int32_t length, int32_t channels) noexcept
{
    if (FeedsOutput())
        FeedRouted(kOutputFeed, nullptr, nullptr, output, length, channels);
}

void YSpectrumAnalyzer::FeedEditor(const float* const* input, const float* const* sidechain,
                                   const float* const* output, int32_t length, int32_t channels) noexcept
{
    // The editor rows of the table join the routes of the other two feeds, so an owner that also
    // called those for the same block would have it analysed twice.
    if (FeedsInput())
        FeedRouted(kEditorFeed, input, sidechain, output, length, channels);
}

void YSpectrumAnalyzer::FeedRouted(int32_t feed, const float* const* input, const float* const* sidechain,
                                   const float* const* output, int32_t length, int32_t channels) noexcept
{
    if (length <= 0)
        return;
    // Held across both routes of the block, so a set-up cannot change the sources between them.
    YTriedLock hold(Lock);
    if (!hold.IsHeld())
    {
        droppedBlocks.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    const int32_t code = GetRoutingCode();
    if (code < -1)
        return;
    const float* const* buffers[3] = {input, sidechain, output};
    for (const YFeedRoute& route : kFeedRoutes[feed][code + 1])
    {
        if (route.buffer >= 0)
            FeedSource(buffers[route.buffer], length, channels, route.source);
    }
}

void YSpectrumAnalyzer::FeedSource(const float* const* channels, int32_t length, int32_t count,
                                   int32_t index) noexcept
{
    // A route may name a buffer the caller passed as null; that source then gets nothing for this
    // block.
    if (channels == nullptr || length <= 0 || count <= 0)
        return;
    // A bus the host left without buffers (a side-chain not connected) has nothing to analyse.
    for (int32_t c = 0; c < count; ++c)
    {
        if (channels[c] == nullptr)
            return;
    }
    const int32_t d = index < 0 ? 0 : std::min(index, 1);
    if (count < 2)
    {
        FeedSourceSamples(Sources[d], channels[0], length);
        return;
    }
    // FeedRouted already holds Lock on this thread, so this try relies on the lock being
    // re-entrant; it guards direct callers of FeedSource.
    YTriedLock hold(Lock);
    if (!hold.IsHeld())
    {
        droppedBlocks.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    switch (AnalyzerChannelMode)
    {
    case 0:
        FeedSourceSamples(Sources[d], channels[0], length);
        return;
    case 1:
        FeedSourceSamples(Sources[d], channels[1], length);
        return;
    case 3:
        // Splitting needs both sources, so it happens only on the default route. With an explicit
        // index the other source may carry another buffer, and the channels are mixed as in mode
        // 2.
        if (index < 0)
        {
            FeedSourceSamples(Sources[0], channels[0], length);
            FeedSourceSamples(Sources[1], channels[1], length);
            return;
        }
        break;
    case 2:
        break;
    default:
        return;
    }
    // The mix, in pieces that fit a buffer on the stack.
    alignas(32) float mix[kFeedPiece];
    // A block of 2500 samples goes out as pieces of 1024, 1024 and 452.
    for (int32_t start = 0; start < length; start += kFeedPiece)
    {
        const int32_t n = std::min(kFeedPiece, length - start);
        if (count == 2)
        {
            const float* a = channels[0] + start;
            const float* b = channels[1] + start;
            for (int32_t i = 0; i < n; ++i)
                mix[i] = 0.5f * a[i] + 0.5f * b[i];
        }
        else
        {
            // The sum is divided by the channel count, so identical channels keep their level in
            // the mix, as the two halves do for stereo.
            const float scale = 1.0f / float(count);
            std::fill(mix, mix + n, 0.0f);
            for (int32_t c = 0; c < count; ++c)
            {
                const float* x = channels[c] + start;
                for (int32_t i = 0; i < n; ++i)
                    mix[i] += x[i];
            }
            for (int32_t i = 0; i < n; ++i)
                mix[i] *= scale;
        }
        FeedSourceSamples(Sources[d], mix, n);
    }
}

} // namespace corvale
