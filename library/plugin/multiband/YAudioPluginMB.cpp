// Construction, parameters, set-up, figures and the crossover set-up of YAudioPluginMB.

#include "plugin/multiband/YAudioPluginMB.h"

#include "core/YErrorReporting.h"
#include "core/threads/YScopedLock.h"
#include "dsp/spectral/YConvolution.h"
#include "module/YTask.h"
#include "module/YTaskScheduler.h"
#include "io/store/YStoreContext.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

// A name's position is the option number CrossoverTypeParameter holds. GetRequestedCrossoverType
// limits that number to kCrossoverSerial, so choosing one of the reserved entries behind it gives
// Serial.
const char* const CrossoverTypeNames[14] = {"Analog",   "Analog LP",       "Linear-phase", "Hybrid",     "Level",
                                            "Panorama", "Mid/Side",        "Parallel",     "Spectrum",   "Tonal/Transient",
                                            "Serial",   "Reserved 2",      "Reserved 3",   "Reserved 4"};
// The position is the slope number 0 to 7 used by the designs. The first two matter beyond
// steepness: with them Analog LP is run as plain Analog, see GetEffectiveKind.
const char* const CrossoverModeNames[8] = {"6dB/oct A", "6dB/oct B", "12dB/oct", "24dB/oct",
                                           "48dB/oct",  "72dB/oct",  "96dB/oct", "120dB/oct"};
constinit const YNameIndex<14> CrossoverTypeIndex(CrossoverTypeNames);
constinit const YNameIndex<8> CrossoverModeIndex(CrossoverModeNames);

namespace
{

// Limits are held as the base 10 logarithm of a frequency: 3 stands for 1000 Hz. LimitFrequencies
// turns them back, and the other kinds read the same number as a level or a position.
constexpr double kLimitMinimum = YBandLimitProperty::kMinimum;
constexpr double kLimitMaximum = YBandLimitProperty::kMaximum;
constexpr uint32_t kAllChannels = 0xFFFFFFFFu;
// Feature flags 2: the plug-in's table takes its children's parameters.
constexpr uint8_t kTakesChildParameterFlag = 0x04;

// Default crossover frequencies by band count.
constexpr double kDefaultLimits[7][5] = {
    {}, {}, {1000}, {200, 2000}, {200, 1000, 5000}, {100, 500, 2000, 8000}, {100, 300, 1000, 3000, 8000},
};

const char* const kInputGainHelp = "<name>Input gain</name> defines the power modification applied to the incoming "
                                   "signal, before it is split into bands.";
const char* const kOutputGainHelp = "<name>Output gain</name> defines the power modification applied to the output "
                                    "signal, right after it is summed from the bands.";
const char* const kTempGainHelp =
    "<name>Temp gain</name> defines a temporary power modification applied to the input signal and then reversed on "
    "the output. You can achieve the same effect by setting <reference>Input gain</reference> to a value "
    "<value>G</value> and <reference>Output gain</reference> to value <value>-G</value>.";

YString Numbered(const char* text, int32_t number)
{
    return YString(text) + YString::FromInteger(number, 10, 0, ' ');
}

// A number parameter's range, default and value, name and caption.
template <typename Parameter>
void DefineNumber(YAudioPluginMB& owner, Parameter& parameter, const char* shortName, const char* name,
                  const char* caption, double minimum, double maximum, double defaultValue, const char* help,
                  const char* format = nullptr)
{
    parameter.property.SetRange(minimum, maximum);
    parameter.property.SetDefault(defaultValue);
    // Format, help and caption may be null: the format and the host name then stay as they are,
    // and the help becomes an empty text.
    if (format != nullptr)
        parameter.property.SetFormat(YString(format));
    parameter.Setup(&owner, YString(name), YString(shortName), YTinyString(help != nullptr ? help : ""));
    if (caption != nullptr)
        parameter.HostName = YTinyString(YString(caption));
}

// The nearest power of two (a tie goes to the smaller one); below 3 the value itself.
int32_t NearestPowerOfTwo(int32_t m)
{
    // For 7 the loop stops at 8, and 1 < 3 picks 8; for 6 the distances are 2 and 2, so the result
    // is 4. Zero and negative sizes come back unchanged, so callers put their own lower bound on
    // the result. The size must not exceed 2^30, because p is doubled in an int32_t.
    if (m < 3)
        return m;
    int32_t p = 1;
    while (p < m)
        p <<= 1;
    return p - m < m - p / 2 ? p : p / 2;
}

} // namespace

// The crossover build that a change asks for while audio runs: the bank and states or the
// splitters are made on a worker thread and swapped in at a later block start.
class YAudioPluginMB::YDesignTask : public YTask
{
public:
    explicit YDesignTask(YAudioPluginMB& plugin) : owner(plugin) {}

    void Execute(YTaskScheduler&, YThread&) override
    {
        // The result becomes the design state: 0 is idle, 1 is a build under way and 2 is a
        // finished build. A failed build therefore ends in 0, which lets the next block start hand
        // out another one.
        int32_t result = 0;
        try
        {
            owner.RunCrossoverBuild();
            result = 2;
        }
        catch (...)
        {
            // The crossover in force stays; the change is asked for again.
            owner.CrossoverReinitPending.store(true, std::memory_order_relaxed);
        }
        // Stored last and with release order: until then the build record belongs to the worker,
        // and the acquire load in ServeCrossoverRebuild makes the finished record visible to the
        // audio thread.
        owner.designState.store(result, std::memory_order_release);
    }

private:
    YAudioPluginMB& owner;
};

// --- Construction ------------------------------------------------------------------------------

YAudioPluginMB::YAudioPluginMB(const YPluginCreateInfo& record) : YAudioPlugin(record)
{
    CrossoverTypeParameter.property.SetOptions(CrossoverTypeNames, 14);
    CrossoverModeParameter.property.SetOptions(CrossoverModeNames, 8);
    LevelSplitter.Reserve(kMaxBands);
    build = std::make_unique<YCrossoverBuild>();
    // FillSpectralSettings resizes this list on the audio thread, so the room for the highest band
    // count is taken once here.
    spectralSettings.thresholds.reserve(size_t(kMaxBands));
    // The band plug-ins' parameters join this plug-in's table.
    options.featureFlags[1] |= kTakesChildParameterFlag;
    // The one task is used again for each build, so two designs can never be under way for the
    // same plug-in.
    designTask = std::make_unique<YDesignTask>(*this);
}

YAudioPluginMB::~YAudioPluginMB()
{
    // A running build writes to the build record and the design state of this object, so the
    // worker has to be done before anything is torn down. The parameters go next, while the band
    // plug-ins whose parameters joined the table still exist.
    CancelCrossoverBuild();
    GuardedCall("YAudioPluginMB::~YAudioPluginMB", [&] { ClearParameters(); });
    MasterPlugin.reset();
    BandPlugins.clear();
}

void YAudioPluginMB::AddBandPlugin(YAudioPlugin* plugin)
{
    // Takes ownership. The order of the calls gives the band index, and the bands have to be in
    // place before DefineParameters, which makes the per-band parameters and attaches the children
    // by the size of this list.
    BandPlugins.emplace_back(plugin);
}

void YAudioPluginMB::SetMasterPlugin(YAudioPlugin* plugin)
{
    // Takes ownership and deletes a master held before.
    MasterPlugin.reset(plugin);
}

void YAudioPluginMB::Shutdown()
{
    YAudioPlugin::Shutdown();
    if (MasterPlugin != nullptr)
        MasterPlugin->Shutdown();
    // Covers each band plug-in, also those above BandCount, since all of them have been attached
    // and set up.
    for (auto& band : BandPlugins)
        band->Shutdown();
}

// --- Parameters --------------------------------------------------------------------------------

void YAudioPluginMB::DefineParameters()
{
    YAudioPlugin::DefineParameters();

    if (HasOption1(DryWetParameter))
    {
        // With a separate dry control the first parameter is shown as Wet and DryWet2 carries the
        // dry part; otherwise the first one blends both and DryWet2 is not set up.
        const bool separate = HasOption1(SeparateDryParameter);
        DefineNumber(*this, DryWet, "DryWet", separate ? "Wet" : "Dry/Wet", nullptr, 0.0, 1.0, 1.0, nullptr);
        if (separate)
        {
            // As an attached child the plug-in starts without dry signal, on its own with the full
            // dry signal.
            const double dryDefault = (stateBitsA & kAttachedChild) != 0 ? 0.0 : 1.0;
            DefineNumber(*this, DryWet2, "DryWet2", "Dry", nullptr, 0.0, 1.0, dryDefault, nullptr);
        }
    }
    if (HasOption1(InputGainParameter))
        DefineNumber(*this, InputGain, "InputGain", "Input gain", "Input", -24.0, 24.0, 0.0, kInputGainHelp,
                     "{+0.2} dB");
    if (HasOption1(OutputGainParameter))
    {
        DefineNumber(*this, OutputGain, "OutputGain", "Output gain", "Output", -24.0, 24.0, 0.0, kOutputGainHelp,
                     "{+0.2} dB");
        OutputGain.AddNumber = uint32_t(OutputGainTag);
    }
    if (HasOption1(TempGainParameter))
        DefineNumber(*this, TempGain, "TempGain", "Temporary gain", nullptr, -24.0, 24.0, 0.0, kTempGainHelp,
                     "{+0.2} dB");

    // Crossover settings.
    CrossoverTypeParameter.Setup(this, YString("Crossover type"), YString("~"), YTinyString(), 0);
    CrossoverTypeParameter.AddNumber = 110000;
    CrossoverModeParameter.Setup(this, YString("Crossover analog mode"), YString("~"), YTinyString(), 3);
    CrossoverModeParameter.AddNumber = 110000;
    // The kind and its slope go through OnCrossoverChanged because they can change before the
    // first set-up, when no block start would pick the change up. The sliders further down only
    // raise the pending flag.
    CrossoverTypeParameter.ChangedLater.Subscribe(this, [this](const YParameterEventPayload&) { OnCrossoverChanged(); });
    CrossoverModeParameter.ChangedLater.Subscribe(this, [this](const YParameterEventPayload&) { OnCrossoverChanged(); });

    DefineNumber(*this, CrossoverLevelSlope, "CrossoverLevelSlope", "Level crossover slope", "Level slope", 0.0, 1.0,
                 0.5, nullptr);
    CrossoverLevelSlope.AddNumber = 92000;
    DefineNumber(*this, CrossoverLevelValue, "CrossoverLevelValue", "Level crossover value", "Level", 0.0, 1.0, 0.0,
                 nullptr);
    CrossoverLevelValue.AddNumber = 92000;
    DefineNumber(*this, CSSlope, "CSSlope", "Crossover tone", "Tone", -12.0, 12.0, 0.0, nullptr, "{+0.2} dB");
    DefineNumber(*this, CSSmoothing, "CSSmoothing", "Crossover smoothing", "Smoothing", 0.0, 1.0, 0.0, nullptr);
    DefineNumber(*this, CSTransientRelease, "CSTransientRelease", "Crossover transient release", "Transient release",
                 0.0, 1.0, 0.05, nullptr);
    DefineNumber(*this, CSTransientResolution, "CSTransientResolution", "Crossover transient resolution",
                 "Transient resolution", 0.0, 0.2, 0.05, nullptr);
    DefineNumber(*this, CSSpectralResolution, "CSSpectralResolution", "Crossover spectral resolution",
                 "Spectral resolution", 0.0, 1.0, 0.5, nullptr);
    for (YParameter* parameter : std::initializer_list<YParameter*>{&CSSlope, &CSSmoothing, &CSTransientRelease,
                                                                    &CSTransientResolution, &CSSpectralResolution})
    {
        parameter->AddNumber = 110000;
        parameter->Flags |= YParameter::kImmediate;
    }
    // Raising a flag is all that happens here; ServeCrossoverRebuild takes it at a block start. A
    // fast run of changes between two blocks therefore costs one rebuild.
    const auto pending = [this](const YParameterEventPayload&) {
        CrossoverReinitPending.store(true, std::memory_order_relaxed);
    };
    for (YParameter* parameter : std::initializer_list<YParameter*>{&CSSlope, &CSSmoothing, &CSTransientRelease,
                                                                    &CSTransientResolution, &CSSpectralResolution})
    {
        // The design reads applied values, so both events count: the change itself and the moment
        // the value is applied.
        parameter->Changed.Subscribe(this, pending);
        parameter->Applied.Subscribe(this, pending);
    }
    // With the Level kind in force a new slope asks for no rebuild. The spectral kinds take it as
    // their threshold slope in FillSpectralSettings, and so need one.
    const auto slopeChanged = [this](const YParameterEventPayload&) {
        if (CrossoverType != kCrossoverLevel)
            CrossoverReinitPending.store(true, std::memory_order_relaxed);
    };
    CrossoverLevelSlope.Changed.Subscribe(this, slopeChanged);
    CrossoverLevelSlope.Applied.Subscribe(this, slopeChanged);

    // Has to run before the flag passes below, because unstore walks the lists that are filled
    // here.
    DefineBandParameters();
    // The module's own store routine keeps these under their short names; the base layer's
    // parameter pass leaves them alone.
    for (YParameter* parameter : std::initializer_list<YParameter*>{
             &DryWet, &DryWet2, &InputGain, &OutputGain, &TempGain, &CrossoverLevelSlope, &CrossoverLevelValue,
             &CSSlope, &CSSmoothing, &CSTransientRelease, &CSTransientResolution, &CSSpectralResolution,
             &CrossoverTypeParameter, &CrossoverModeParameter})
        parameter->Flags &= ~uint32_t(YParameter::kStored);
    for (YParameter* parameter : std::initializer_list<YParameter*>{
             &DryWet, &DryWet2, &InputGain, &OutputGain, &TempGain, &CrossoverLevelSlope, &CrossoverLevelValue,
             &CSSlope, &CSSmoothing, &CSTransientRelease, &CSTransientResolution, &CSSpectralResolution,
             &CrossoverTypeParameter, &CrossoverModeParameter})
        parameter->Flags |= YParameter::kNotListed;
    const auto unstore = [](auto& list) {
        for (auto& parameter : list)
            parameter->Flags = (parameter->Flags & ~uint32_t(YParameter::kStored)) | YParameter::kNotListed;
    };
    unstore(BandGains);
    unstore(BandPans);
    unstore(BandMutes);
    unstore(BandBypasses);
    unstore(BandLimits);

    // Band layout.
    const int32_t bands = int32_t(BandPlugins.size());
    if (HasOption1(FixedBandLayout))
    {
        // A fixed layout uses all its bands at once. The count stays at 1 even without band
        // plug-ins, so code that relies on at least one band holds.
        BandCount = std::max(bands, 1);
        for (int32_t i = 1; i < bands; ++i)
        {
            YBandLimitParameter& limit = *BandLimits[size_t(i - 1)];
            // Spreads the limits evenly over three decades: with four bands they lie 0.75, 1.5 and
            // 2.25 above the minimum, which is an equal ratio in frequency from one to the next.
            limit.property.Write(std::clamp(kLimitMinimum + 3.0 * i / bands, kLimitMinimum, kLimitMaximum));
            limit.SyncAppliedValue();
        }
    }
    else
        ResetBandLayout(std::clamp(DefaultBandCount, 1, std::max(bands, 1)), false);

    // The band plug-ins and the master become children.
    for (size_t i = 0; i < BandPlugins.size(); ++i)
    {
        AttachChildPlugin(*BandPlugins[i], false);
        // The index is the position in BandPlugins, from 0; the master is told apart by -1.
        BandPlugins[i]->effectIndex = int64_t(i);
    }
    if (MasterPlugin != nullptr)
    {
        AttachChildPlugin(*MasterPlugin, false);
        MasterPlugin->effectIndex = -1;
    }
    if (!BandPlugins.empty())
    {
        YAudioPlugin& first = *BandPlugins[0];
        // Only the first band is asked for its input buses and its state, so it stands for all of
        // them. The state kept in BandDefaults is what ResetBandLayout later loads into a band
        // that is to start afresh.
        inputBusCount = std::max(inputBusCount, first.GetInputBusCount());
        // The settings of a fresh band.
        YStoreContext context(YStoreContext::kStoring, &BandDefaults);
        first.StoreInto(context);
    }

    const bool twoBuses = inputBusCount == 2;
    Analyzer.Source = twoBuses ? 3 : 2;
    Analyzer.Capabilities = uint8_t((Analyzer.Capabilities | 0x04 | 0x20) & ~0x10);
    Analyzer.Capabilities = uint8_t(twoBuses ? (Analyzer.Capabilities | 0x02) : (Analyzer.Capabilities & ~0x02));
    Analyzer.Alpha = 0.3f;
    Analyzer.DefaultAlpha = 0.3f;
}

void YAudioPluginMB::DefineBandParameters()
{
    const int32_t bands = int32_t(BandPlugins.size());
    const bool fixed = HasOption1(FixedBandLayout);
    // These loops only add. The elements are held by pointer, so a parameter keeps its address
    // when a list grows, and handlers or tables that refer to it stay valid.
    while (int32_t(BandGains.size()) < bands)
        BandGains.push_back(std::make_unique<YNumberParameter>());
    while (int32_t(BandPans.size()) < bands)
        BandPans.push_back(std::make_unique<YPanoramaParameter>());
    while (int32_t(BandMutes.size()) < bands)
        BandMutes.push_back(std::make_unique<YToggleParameter>());
    while (int32_t(BandBypasses.size()) < bands)
        BandBypasses.push_back(std::make_unique<YToggleParameter>());
    while (int32_t(BandLimits.size()) < bands - 1)
        BandLimits.push_back(std::make_unique<YBandLimitParameter>());

    for (int32_t i = 0; i < bands; ++i)
    {
        YNumberParameter& gain = *BandGains[size_t(i)];
        gain.property.SetRange(-24.0, 24.0);
        gain.property.SetDefault(0.0);
        gain.property.SetFormat(YString("{+0.2} dB"));
        // Displayed names count from 1 and short names from 0. The short names identify the
        // parameter, so changing their base would move each name to the neighbouring band.
        gain.Setup(this, Numbered("Band gain ", i + 1), Numbered("Gain", i), YTinyString());
        YPanoramaParameter& pan = *BandPans[size_t(i)];
        pan.property.SetDefault(0.0);
        pan.Setup(this, Numbered("Band panorama ", i + 1), Numbered("Pan", i), YTinyString());
        for (YParameter* parameter : std::initializer_list<YParameter*>{&gain, &pan})
        {
            // In a fixed layout gain, panorama and limits lose their automation flag; mute and
            // bypass lose it in any layout.
            if (fixed)
                parameter->Flags &= ~uint32_t(YParameter::kAutomatable);
        }
        YToggleParameter& mute = *BandMutes[size_t(i)];
        mute.Setup(this, Numbered("Band mute ", i + 1), Numbered("Mute", i), YTinyString(), false, 0, 0);
        mute.Flags &= ~uint32_t(YParameter::kAutomatable);
        YToggleParameter& bypassBand = *BandBypasses[size_t(i)];
        bypassBand.Setup(this, Numbered("Band bypass ", i + 1), Numbered("Bypass", i), YTinyString(), false, 0, 0);
        bypassBand.Flags &= ~uint32_t(YParameter::kAutomatable);
    }
    const auto pending = [this](const YParameterEventPayload&) {
        CrossoverReinitPending.store(true, std::memory_order_relaxed);
    };
    // There is one limit fewer than bands: limit i lies between band i and band i + 1. A single
    // band has none, and without band plug-ins the loop does not run.
    for (int32_t i = 0; i + 1 < bands; ++i)
    {
        YBandLimitParameter& limit = *BandLimits[size_t(i)];
        limit.property.SetDefault(YBandLimitProperty::kDefault);
        limit.Setup(this, Numbered("Band limit ", i + 1), Numbered("Limit", i), YTinyString());
        if (fixed)
            limit.Flags &= ~uint32_t(YParameter::kAutomatable);
        limit.Changed.Subscribe(this, pending);
        limit.Applied.Subscribe(this, pending);
    }
}

void YAudioPluginMB::ResetBandLayout(int32_t count, bool reloadBands)
{
    count = std::clamp(count, 1, std::max(int32_t(BandPlugins.size()), 1));
    // The table has rows up to six bands; with more, the limits keep their values. For three bands
    // the row holds 200 and 2000 Hz, written as about 2.3 and 3.3.
    for (int32_t i = 0; i + 1 < count && i < int32_t(BandLimits.size()) && count <= 6; ++i)
    {
        YBandLimitParameter& limit = *BandLimits[size_t(i)];
        limit.property.Write(std::clamp(std::log10(kDefaultLimits[count][i]), kLimitMinimum, kLimitMaximum));
        // The design reads the applied value and not the written one, so the two are brought
        // together here; otherwise a set-up that follows could still use the old limit.
        limit.SyncAppliedValue();
    }
    for (int32_t i = 0; i < count && i < int32_t(BandPlugins.size()); ++i)
    {
        // Only bands that will be in use are reset; those from count upwards keep their gain,
        // panorama, switches and plug-in state.
        BandGains[size_t(i)]->property.Write(0.0);
        BandGains[size_t(i)]->SyncAppliedValue();
        BandPans[size_t(i)]->property.Write(0.0);
        BandPans[size_t(i)]->SyncAppliedValue();
        BandMutes[size_t(i)]->Write(false);
        BandBypasses[size_t(i)]->Write(false);
        // An empty record means that no defaults have been taken yet, and the band then keeps its
        // state.
        if (reloadBands && BandDefaults.GetAttributeCount() + BandDefaults.GetSubItemCount() > 0)
        {
            YStoreContext context(0, &BandDefaults);
            BandPlugins[size_t(i)]->StoreInto(context);
        }
    }
    BandCount = count;
}

int32_t YAudioPluginMB::GetRequestedCrossoverType() const noexcept
{
    // This is what the user asked for, not what is running. CrossoverType differs from it while a
    // build is under way, and when Analog LP with a gentle slope is run as Analog.
    return std::clamp(CrossoverTypeParameter.property.Get(), 0, int32_t(kCrossoverSerial));
}

void YAudioPluginMB::OnCrossoverChanged()
{
    // Setup_Locked fills both members, so one of them still being empty means that it has not got
    // that far, and no block start can be relied on to serve a pending flag.
    if (sizedBlock == 0 || designScheduler == nullptr)
    {
        // Not set up yet: built at once with the set-up.
        ReInitializeCrossover(false);
        ApplySetupChange();
        return;
    }
    // The old crossover plays on: the next block start builds the new kind in place or has it
    // built on the task scheduler and swapped in later; the latency is reported once it is in
    // force.
    CrossoverReinitPending.store(true, std::memory_order_release);
}

// --- Set-up ------------------------------------------------------------------------------------

void YAudioPluginMB::Setup_Locked()
{
    GuardedCall("YAudioPluginMB::Setup_Locked", [&] {
        YAudioPlugin::Setup_Locked();
        SideChainInBands = false;
        // The FIR redesigns run on the shared scheduler: its workers start here, not on the audio
        // thread.
        designScheduler = &YConvolution::GetDefaultScheduler();
        for (auto& band : BandPlugins)
            SetupChildPlugin(*band, true);
        if (MasterPlugin != nullptr)
            SetupChildPlugin(*MasterPlugin, true);
        // The internal block follows the children's.
        UpdateMaxBlockSize();
        // The order matters: the children's block sizes decide maxBlockSize, the buffers are sized
        // from that, and the crossover needs the block size and the filter states that
        // SizeBlockBuffers leaves behind.
        SizeBlockBuffers();
        ReInitializeCrossover(true);
        // The Analog design is kept for this band count whatever the kind, so a later change to
        // Analog in a block resizes nothing; records of kinds not in force are freed here.
        if (BandCount >= 2 && CrossoverType != kCrossoverAnalog)
        {
            double values[kMaxBands] = {};
            double frequencies[kMaxBands] = {};
            const int32_t bands = std::min(BandCount, kMaxBands);
            ReadLimitValues(values, bands);
            LimitFrequencies(values, bands, frequencies);
            // Analog LP is left out because its FIR bank was just derived from this same IIR
            // design, made for the same bands, frequencies and slope.
            if (CrossoverType != kCrossoverAnalogLP)
                IIRCrossover.Design(bands, frequencies, processingSampleRate,
                                    std::clamp(CrossoverModeParameter.property.Get(), 0, 7));
        }
        if (!IsSpectralType(CrossoverType))
            SpectralSplitters.clear();
        if (!IsFIRType(CrossoverType))
            FIRStates.clear();
        // ReInitializeCrossover has waited for the worker, so nobody else uses the build record
        // now. This is one of the places where records left over from a swap are freed, away from
        // the block code.
        build->firStates.clear();
        build->splitters.clear();
        // Emptied so that audio from before the set-up is not played out of the delay lines
        // afterwards.
        for (auto& lines : BandAlignDelays)
            for (YDelayLine& line : lines)
                line.Empty();
        for (auto& lines : BandDryDelays)
            for (YDelayLine& line : lines)
                line.Empty();
        Analyzer.ExternalLock = &GetParameterLock();
        Analyzer.Setup(processingSampleRate, true);
        if (CrossoverType == kCrossoverAnalog)
        {
            for (auto& state : IIRStates)
            {
                state->Clear();
                state->Reserve(std::max(sizedBlock, 1), false);
                state->Prepare(std::max(BandCount, 2));
            }
        }
        else if (IsFIRType(CrossoverType))
        {
            for (auto& state : FIRStates)
                state->Reset();
        }
        else if (CrossoverType == kCrossoverPanorama)
            StereoSplitter.ClearRamps();
        levelValueKnown = false;
    });
}

void YAudioPluginMB::SizeBlockBuffers()
{
    // Buffers are sized for the oversampled block: 512 samples at factor 4 need 2048 per channel.
    const int32_t block = std::max(maxBlockSize, 1) * std::max(options.oversamplingFactor, 1);
    const int32_t stride = std::max(GetBusStride(), 1);
    // The band inputs have to serve the widest of the host, the bands and the master; one band
    // with a second input bus is enough to double them.
    bandInputBuses = std::max(inputBusCount, 1);
    for (auto& band : BandPlugins)
        bandInputBuses = std::max(bandInputBuses, band->GetInputBusCount());
    if (MasterPlugin != nullptr)
        bandInputBuses = std::max(bandInputBuses, MasterPlugin->GetInputBusCount());
    const int32_t outputBuses = std::max(outputBusCount, 1);
    const int32_t buses = std::max(bandInputBuses, outputBuses);
    const int32_t slots = buses * stride;
    // Sum, band inputs, band outputs, the delayed dry signal and the level curve.
    const int32_t chunks = outputBuses * stride + bandInputBuses * stride + outputBuses * stride + 2;
    // All block buffers share one allocation. With a stride of 2, one output bus and two band
    // input buses this is 2 + 4 + 2 + 2 = 10 chunks, so 5120 samples for a block of 512. SetCount
    // may move the memory, so the pointers are laid out again each time.
    blockStorage.SetCount(chunks * block);
    float* next = blockStorage.Data();
    // The lists are as long as the larger side needs, and slots without a chunk stay null. With
    // two input buses and one output bus at a stride of 2, the last two of the four sum pointers
    // are null.
    sumPointers.assign(size_t(slots), nullptr);
    bandInputPointers.assign(size_t(slots), nullptr);
    bandOutputPointers.assign(size_t(slots), nullptr);
    for (int32_t slot = 0; slot < outputBuses * stride; ++slot, next += block)
        sumPointers[size_t(slot)] = next;
    for (int32_t slot = 0; slot < bandInputBuses * stride; ++slot, next += block)
        bandInputPointers[size_t(slot)] = next;
    for (int32_t slot = 0; slot < outputBuses * stride; ++slot, next += block)
        bandOutputPointers[size_t(slot)] = next;
    dryBuffer = next;
    next += block;
    levelCurve = next;
    sizedBlock = block;

    // Crossover states: one per input bus and channel, their scratch sized for the block.
    const int32_t states = std::max(inputBusCount, 1) * std::max(channelCount, 1);
    // Remembers the channels the storage was made for; FillSpectralSettings does not go above this
    // number even if channelCount has grown since.
    sizedChannels = std::max(channelCount, 1);
    while (int32_t(IIRStates.size()) < states)
        IIRStates.push_back(std::make_unique<YIIRCrossoverState>());
    IIRStates.resize(size_t(states));
    for (auto& state : IIRStates)
    {
        state->Reserve(block, false);
        state->Prepare(std::max(BandCount, 2));
    }

    ReserveBandDelays();
}

void YAudioPluginMB::ReserveBandDelays()
{
    // Delay lines for every possible band, reserved for the band latencies known now.
    const int32_t lines = std::max(inputBusCount, 1) * std::max(channelCount, 1);
    // Runs in the set-up and from MayReportLatency, which holds the processing and the parameter
    // lock, as resizing can move lines that a block would be using. The length comes from all band
    // plug-ins, also unused and bypassed ones, so raising the band count or ending a bypass fits
    // the reserve.
    int32_t longest = 0;
    for (auto& band : BandPlugins)
        longest = std::max(longest, band->ComputeLatency());
    BandAlignDelays.resize(BandPlugins.size());
    BandDryDelays.resize(BandPlugins.size());
    for (auto* set : {&BandAlignDelays, &BandDryDelays})
    {
        for (auto& band : *set)
        {
            band.resize(size_t(lines));
            for (YDelayLine& line : band)
                line.Reserve(std::max(longest, 1));
        }
    }
}

void YAudioPluginMB::SetupGUI()
{
    GuardedCall("YAudioPluginMB::SetupGUI", [&] { YAudioPlugin::SetupGUI(); });
}

void YAudioPluginMB::UpdateMaxBlockSize()
{
    YAudioPlugin::UpdateMaxBlockSize();
    // The smallest block any part accepts wins: 1024 from the base, 512 from the master and 256
    // from one band give 256. The master counts whenever there is one, bands only below BandCount,
    // and the result never drops under 1.
    int32_t size = maxBlockSize;
    if (MasterPlugin != nullptr)
        size = std::min(size, MasterPlugin->GetMaxBlockSize());
    for (int32_t i = 0; i < BandCount && i < int32_t(BandPlugins.size()); ++i)
        size = std::min(size, BandPlugins[size_t(i)]->GetMaxBlockSize());
    maxBlockSize = std::max(size, 1);
}

// --- Figures -----------------------------------------------------------------------------------

int32_t YAudioPluginMB::GetProcessingLatency() const
{
    // Serial bands run one after another, so their latencies add up; in the other kinds they run
    // side by side and the longest counts. Latencies of 64, 128 and 0 give 192 for Serial and 128
    // otherwise, before the master and the crossover are added.
    int32_t latency = 0;
    for (int32_t i = 0; i < BandCount && i < int32_t(BandPlugins.size()); ++i)
    {
        const int32_t band = BandPlugins[size_t(i)]->GetProcessingLatency();
        latency = CrossoverType == kCrossoverSerial ? latency + band : std::max(latency, band);
    }
    if (MasterRuns())
        latency += MasterPlugin->ComputeLatency();
    return latency + CrossoverLatency;
}

int32_t YAudioPluginMB::GetSilenceTailSamples() const
{
    // The same combination as for the latency, built from the sleep tails of the children.
    int32_t tail = 0;
    for (int32_t i = 0; i < BandCount && i < int32_t(BandPlugins.size()); ++i)
    {
        const int32_t band = BandPlugins[size_t(i)]->GetSleepTail();
        tail = CrossoverType == kCrossoverSerial ? tail + band : std::max(tail, band);
    }
    if (MasterRuns())
        tail += MasterPlugin->GetSleepTail();
    return tail + CrossoverLatency;
}

int32_t YAudioPluginMB::GetTailSamples() const
{
    int32_t tail = 0;
    for (int32_t i = 0; i < BandCount && i < int32_t(BandPlugins.size()); ++i)
    {
        const int32_t band = BandPlugins[size_t(i)]->GetTailSamples();
        // One negative tail makes the whole result -1 at once, since a sum or a maximum with it
        // would hide it.
        if (band < 0)
            return -1;
        tail = CrossoverType == kCrossoverSerial ? tail + band : std::max(tail, band);
    }
    if (MasterPlugin != nullptr)
    {
        const int32_t master = MasterPlugin->GetTailSamples();
        if (master < 0)
            return -1;
        tail += master;
    }
    if (BandCount >= 2)
    {
        // Kinds built on FIR filters or spectral frames ring for a bounded time, taken as twice
        // their latency: 1024 adds 2048 samples. Analog filters have no latency and no exact end,
        // so a fixed length is added. The remaining kinds hold no audio and add nothing.
        switch (CrossoverType)
        {
        case kCrossoverAnalogLP:
        case kCrossoverLinearPhase:
        case kCrossoverHybrid:
        case kCrossoverSpectrum:
        case kCrossoverTonalTransient:
            tail += 2 * CrossoverLatency;
            break;
        case kCrossoverAnalog:
            tail += 4096;
            break;
        default:
            break;
        }
    }
    return tail;
}

float YAudioPluginMB::GetInputGainFactor() const
{
    // Decibels to an amplitude factor: 0 dB gives 1 and 6 dB about 2. Without the option the
    // parameter was never set up, so the factor is a plain 1.
    return HasOption1(InputGainParameter) ? float(std::pow(10.0, InputGain.GetApplied() / 20.0)) : 1.0f;
}

float YAudioPluginMB::GetOutputGainFactor() const
{
    return HasOption1(OutputGainParameter) ? float(std::pow(10.0, OutputGain.GetApplied() / 20.0)) : 1.0f;
}

void YAudioPluginMB::CollectPlugins(YArray<YAudioPlugin*>& plugins)
{
    // The order is this plug-in, the master, then the bands, including bands that are not in use.
    plugins.Add(this);
    if (MasterPlugin != nullptr)
        plugins.Add(MasterPlugin.get());
    for (auto& band : BandPlugins)
        plugins.Add(band.get());
}

void YAudioPluginMB::WakeUp()
{
    YAudioPlugin::WakeUp();
    // Only children that take part in the processing are woken: the bands below BandCount and a
    // master that runs.
    for (int32_t i = 0; i < BandCount && i < int32_t(BandPlugins.size()); ++i)
        BandPlugins[size_t(i)]->WakeUp();
    if (MasterRuns())
        MasterPlugin->WakeUp();
}

// --- Block preparation -------------------------------------------------------------------------

void YAudioPluginMB::OnBlockStart(float** inputs, float** outputs, int32_t n)
{
    (void)inputs;
    (void)outputs;
    PrepareBlock(n);
}

void YAudioPluginMB::PrepareBlock(int32_t n)
{
    (void)n;
    InitMultiBandLatencyCompensation();
    // The side chain is passed into the bands only if something uses it: a running master with two
    // input buses, the modulators, or a band in use with two buses. The search ends at the first
    // one found.
    bool sideChain = false;
    if (inputBusCount >= 2)
    {
        if (MasterRuns() && MasterPlugin->GetInputBusCount() >= 2)
            sideChain = true;
        if (!sideChain && HaveModulatorsSidechain())
            sideChain = true;
        for (int32_t i = 0; !sideChain && i < BandCount && i < int32_t(BandPlugins.size()); ++i)
            sideChain = BandPlugins[size_t(i)]->GetInputBusCount() >= 2;
    }
    SideChainInBands = sideChain;
}

void YAudioPluginMB::InitMultiBandLatencyCompensation() noexcept
{
    if (!HasOption2(BandLatencyCompensation))
        return;
    const int32_t bands = std::min(BandCount, int32_t(BandPlugins.size()));
    int32_t latencies[kMaxBands] = {};
    const int32_t counted = std::min(bands, kMaxBands);
    for (int32_t b = 0; b < counted; ++b)
        latencies[b] = BandBypasses[size_t(b)]->IsOn() ? 0 : BandPlugins[size_t(b)]->ComputeLatency();
    const bool dryWet = HasOption1(DryWetParameter);
    // A band latency that grew without a set-up may not fit the reserved lines: those keep their
    // length, and the GUI thread's latency check makes room (the next block then sets them).
    bool tooShort = false;
    const auto setLength = [&tooShort](YDelayLine& line, int32_t length) noexcept {
        if (!line.SetLengthWithinStorage(length))
            tooShort = true;
    };
    // The function has more than one way out after this point. The destructor reports a line that
    // was too short on each of them, after the other lines have been set.
    struct AskForRoom
    {
        YAudioPluginMB& plugin;
        bool& tooShort;
        ~AskForRoom()
        {
            if (tooShort)
            {
                plugin.bandDelaysShort.store(true, std::memory_order_relaxed);
                plugin.RequestLatencyReport();
            }
        }
    } askForRoom{*this, tooShort};
    // Empties the lines only when the delay goes from active to inactive, so blocks without a
    // delay cost nothing, and old audio does not come out when the delay is needed again.
    const auto clear = [](std::vector<std::vector<YDelayLine>>& set, bool& active) {
        if (!active)
            return;
        for (auto& lines : set)
            for (YDelayLine& line : lines)
                line.Empty();
        active = false;
    };
    // A single band has nothing to be aligned with, but its dry signal still has to wait for the
    // band's latency, or the dry/wet mix would combine two different moments.
    if (counted < 2)
    {
        clear(BandAlignDelays, BandAlignActive);
        if (dryWet && counted == 1 && latencies[0] != 0 && !BandDryDelays.empty())
        {
            BandDryActive = true;
            for (YDelayLine& line : BandDryDelays[0])
                setLength(line, latencies[0]);
        }
        else
            clear(BandDryDelays, BandDryActive);
        return;
    }
    int32_t longest = latencies[0];
    int32_t shortest = latencies[0];
    for (int32_t b = 1; b < counted; ++b)
    {
        longest = std::max(longest, latencies[b]);
        shortest = std::min(shortest, latencies[b]);
    }
    // With latencies of 0, 64 and 256 the bands are delayed by 256, 192 and 0, so that they all
    // arrive together. Equal latencies need no alignment, but the dry signal still needs its delay
    // unless they are all 0.
    const bool align = longest != shortest;
    const bool dry = dryWet && (longest != 0 || shortest != 0);
    if (!align)
        clear(BandAlignDelays, BandAlignActive);
    if (!dry)
        clear(BandDryDelays, BandDryActive);
    // Set after the calls above, because clear looks at the old flag to see whether there is
    // anything to empty.
    BandAlignActive = align;
    BandDryActive = dry;
    for (int32_t b = 0; b < counted; ++b)
    {
        if (align && b < int32_t(BandAlignDelays.size()))
            for (YDelayLine& line : BandAlignDelays[size_t(b)])
                setLength(line, longest - latencies[b]);
        // Each dry line follows the latency of its own band, not the longest one.
        if (dry && b < int32_t(BandDryDelays.size()))
            for (YDelayLine& line : BandDryDelays[size_t(b)])
                setLength(line, latencies[b]);
    }
}

// --- Crossover ---------------------------------------------------------------------------------

YAudioPluginMB::YCrossoverBuild::YCrossoverBuild()
{
    // The audio thread fills these settings when it prepares a build, so the room for the
    // thresholds has to exist beforehand.
    spectral.thresholds.reserve(size_t(kMaxBands));
    bank = std::make_unique<YFIRBank>();
}

void YAudioPluginMB::ReadLimitValues(double* values, int32_t bands) const noexcept
{
    // Writes bands - 1 values. If there are fewer limits the rest of the array is left alone,
    // which is why callers pass it zeroed.
    for (int32_t j = 0; j + 1 < bands && j < int32_t(BandLimits.size()); ++j)
        values[j] = BandLimits[size_t(j)]->GetApplied();
}

void YAudioPluginMB::LimitFrequencies(const double* values, int32_t bands, double* frequencies) const noexcept
{
    // Held below half the rate as well: a 20 kHz point at 32 kHz gives unstable sections.
    const double highest = std::max(std::min(20000.0, 0.499 * processingSampleRate), 20.0);
    for (int32_t j = 0; j + 1 < bands; ++j)
        frequencies[j] = std::clamp(std::pow(10.0, values[j]), 20.0, highest);
}

void YAudioPluginMB::LimitLevels(const double* values, int32_t bands, double* levels) noexcept
{
    // The position x of a limit (0 at 20 Hz, 1 at 20 kHz) gives the level of x squared in dB,
    // never below -80 dB.
    for (int32_t j = 0; j + 1 < bands; ++j)
    {
        // A limit of 3, which is 1000 Hz, gives x of about 0.566, x squared of about 0.32 and so a
        // level near -9.9 dB. The multiplication and the floor of 0.0001 avoid a logarithm of
        // zero.
        const double x = values[j] * 0.3333333333333333 - 0.4336766652213271;
        levels[j] = 8.685889638065037 * std::log(std::max(x * x, 0.0001));
    }
}

int32_t YAudioPluginMB::GetFIRSize(int32_t type) const noexcept
{
    const double rate = processingSampleRate;
    if (type == kCrossoverAnalogLP)
    {
        // At 48 kHz slopes up to 4 give 2048 and slope 5 gives 4096. Slope 6 gives 6144, exactly
        // between two powers, and the tie goes down to 4096; slope 7 gives 8192. Other rates scale
        // the length so that it covers about the same time.
        const int32_t slope = std::clamp(CrossoverModeParameter.property.Get(), 0, 7);
        return NearestPowerOfTwo(int32_t(std::lround((std::max(slope, 4) * 2048 - 6144) * rate / 48000.0)));
    }
    // 2048 at 48 kHz; at 44.1 kHz the product is 1882, whose nearest power of two is again 2048.
    return NearestPowerOfTwo(int32_t(std::lround(0.042666666666666665 * rate)));
}

int32_t YAudioPluginMB::GetSpectralFFTSize() const noexcept
{
    // The resolution picks one of five sizes: at 48 kHz 0 gives 512, 0.5 gives 2048 and 1 gives
    // 8192. The cap of 2^20 is applied before rounding, so the value fits an int32_t and the
    // doubling in NearestPowerOfTwo cannot overflow.
    const double r = CSSpectralResolution.GetApplied();
    const int32_t e = int32_t(std::lround(4.0 * r));
    const double size = processingSampleRate / 48000.0 * std::ldexp(1.0, e + 9);
    // At least 16: the splitter needs a power of two of a few bins, whatever the rate.
    return std::max(NearestPowerOfTwo(int32_t(std::lround(std::min(size, 1048576.0)))), 16);
}

int32_t YAudioPluginMB::GetEffectiveKind(int32_t type) const noexcept
{
    const int32_t slope = std::clamp(CrossoverModeParameter.property.Get(), 0, 7);
    // Analog LP with slope 0 or 1 is run by the analog filters, without an FIR bank and without
    // latency. Callers that choose between building and designing in place have to ask for this
    // kind and not for the requested one.
    return type == kCrossoverAnalogLP && slope < 2 ? kCrossoverAnalog : type;
}

void YAudioPluginMB::FillSpectralSettings(YSpectralSplitterSettings& settings, int32_t type, const double* values,
                                          int32_t bands) const noexcept
{
    const double r = CSSpectralResolution.GetApplied();
    const double s = CrossoverLevelSlope.GetApplied();
    const double m = CSSmoothing.GetApplied();
    settings.mode = type == kCrossoverTonalTransient ? YSpectralSplitterSettings::kTransientMode
                                                     : YSpectralSplitterSettings::kLevelMode;
    // Held to the channel count the buffers were sized for, as this also runs at a block start,
    // ahead of any new set-up.
    settings.channels = std::max(std::min(channelCount, sizedChannels), 1);
    settings.size = GetSpectralFFTSize();
    settings.bandCount = std::clamp(bands, 1, int32_t(kMaxBands));
    settings.sampleRate = processingSampleRate;
    // The overlap grows with the resolution from 0.6 to 0.9.
    settings.overlap = 0.3 * r + 0.6;
    double levels[kMaxBands] = {};
    LimitLevels(values, settings.bandCount, levels);
    // Within the reserved room: no allocation.
    settings.thresholds.resize(size_t(settings.bandCount - 1));
    for (int32_t j = 0; j + 1 < settings.bandCount; ++j)
        settings.thresholds[size_t(j)] = levels[j];
    // The cube gives fine control at the low end: 0 gives 0.1, 0.5 gives 1.35 and 1 gives 10.1.
    // The added 0.1 keeps the slope above zero.
    settings.slope = 10.0 * s * s * s + 0.1;
    settings.tilt = CSSlope.GetApplied();
    // Grows with the square of the setting and with the frame size: 0.5 at a size of 2048 gives
    // 128.
    settings.smoothingWidth = int32_t(std::lround(m * m * 0.25 * settings.size));
    settings.transientTimeSeconds = CSTransientResolution.GetApplied();
    settings.transientDecayTimeFactor = CSTransientRelease.GetApplied();
    settings.maxBlockSize = std::max(sizedBlock, 1);
}

void YAudioPluginMB::DesignFIRBank(YFIRBank& bank, YIIRCrossover& iir, int32_t type, int32_t bands,
                                   const double* frequencies, int32_t slope, int32_t firSize, double sampleRate)
{
    // Uses only what it is handed. The worker passes the filters of the build record and the
    // set-up path passes IIRCrossover, so a design on the worker does not disturb the filters that
    // are playing.
    const int32_t n = std::max(firSize, 4);
    if (type == kCrossoverAnalogLP)
    {
        // The analog design comes first because the bank is derived from it; the other kinds do
        // not touch the IIR filters.
        iir.Design(bands, frequencies, sampleRate, slope);
        bank.DesignFromIIR(bands, iir, n);
    }
    else
        bank.DesignWindowedSinc(bands, frequencies, sampleRate, n, type == kCrossoverHybrid);
}

void YAudioPluginMB::SetLimitDisplay(int32_t type) noexcept
{
    // Changes how the limits are shown, not their values, so the same limit reads as a frequency
    // in one kind and as a level in another. Kinds not listed below show a frequency.
    YBandLimitProperty::Display display = YBandLimitProperty::kFrequency;
    switch (type)
    {
    case kCrossoverLevel:
    case kCrossoverSpectrum:
        display = YBandLimitProperty::kLevel;
        break;
    case kCrossoverPanorama:
        display = YBandLimitProperty::kPanorama;
        break;
    case kCrossoverMidSide:
    case kCrossoverParallel:
    case kCrossoverTonalTransient:
    case kCrossoverSerial:
        display = YBandLimitProperty::kPercent;
        break;
    default:
        break;
    }
    for (auto& limit : BandLimits)
        limit->property.SetDisplay(display);
}

void YAudioPluginMB::CancelCrossoverBuild() noexcept
{
    // The worker still holds the task for a moment after the design has reported its result
    // (it sets the task idle then): whatever the state says, the task is idle before it may go.
    designTask->WaitUntilIdle();
    // This also drops a finished build that was not swapped in, so a caller that still wants the
    // change has to design it itself, as ReInitializeCrossover does.
    designState.store(0, std::memory_order_relaxed);
}

void YAudioPluginMB::RunCrossoverBuild()
{
    // Runs on the worker and reads the build record only. ServeCrossoverRebuild has copied the
    // parameters and the facts about the crossover in force into it, so nothing the audio thread
    // uses is touched.
    YCrossoverBuild& next = *build;
    if (IsFIRType(next.type))
    {
        // The record has no bank when the last swap handed over an empty FIRBank, as happens when
        // the first FIR kind comes in while another kind plays.
        if (next.bank == nullptr)
            next.bank = std::make_unique<YFIRBank>();
        DesignFIRBank(*next.bank, next.iir, next.type, next.bands, next.frequencies, next.slope, next.firSize,
                      next.sampleRate);
        next.latency = next.bank->GetLatency();
        // States of the layout in force go on (no gap); any other layout gets fresh states laid
        // out here, so the audio thread never lays one out.
        next.freshStates = !next.firInForce || next.inForceFFTSize != next.bank->GetFFTSize() ||
                           next.inForceFilters != next.bank->GetFilterCount();
        // States left here by an earlier swap are freed on the worker, which keeps the
        // deallocation off the audio thread.
        next.firStates.clear();
        if (next.freshStates)
        {
            for (int32_t i = 0; i < next.stateCount; ++i)
            {
                next.firStates.push_back(std::make_unique<YFIRBankState>());
                next.firStates.back()->Prepare(*next.bank);
            }
        }
        next.splitters.clear();
    }
    else
    {
        next.splitters.clear();
        for (int32_t i = 0; i < next.buses; ++i)
        {
            next.splitters.push_back(std::make_unique<YSpectralSplitter>());
            next.splitters.back()->Configure(next.spectral);
        }
        // A spectral splitter delays by one whole frame, so its latency is the FFT size.
        next.latency = next.spectral.size;
        next.firStates.clear();
    }
}

void YAudioPluginMB::SwapInCrossoverBuild() noexcept
{
    YCrossoverBuild& next = *build;
    const int32_t bands = std::min(BandCount, kMaxBands);
    const int32_t states = std::max(inputBusCount, 1) * std::max(channelCount, 1);
    // Band count, channels, buses and sample rate are compared with the present ones because they
    // may have changed while the worker was busy; a bank or splitter of another layout would not
    // fit the buffers and states.
    if (next.bands != bands || next.stateCount != states || next.buses != std::max(inputBusCount, 1) ||
        next.sampleRate != processingSampleRate)
    {
        // Built for a layout that has changed since: asked for again.
        CrossoverReinitPending.store(true, std::memory_order_relaxed);
        return;
    }
    // Only pointers change hands: the records left in the build are freed by the next build or
    // the set-up, never here.
    if (IsFIRType(next.type))
    {
        // The bank always changes hands, the states only if fresh ones were made. Otherwise the
        // running states carry on with the new bank and their audio is not interrupted.
        std::swap(FIRBank, next.bank);
        if (next.freshStates)
            FIRStates.swap(next.firStates);
    }
    else
        SpectralSplitters.swap(next.splitters);
    const int32_t before = CrossoverLatency;
    CrossoverType = next.type;
    CrossoverLatency = next.latency;
    SetLimitDisplay(next.type);
    // Compared with the old value so that a mere change of limits, which keeps the size, does not
    // set off a latency report.
    if (CrossoverLatency != before)
        RequestLatencyReport();
}

void YAudioPluginMB::RequestLatencyReport() noexcept
{
    // The flag goes up before the check is asked for, so that MayReportLatency finds it when it
    // runs.
    crossoverLatencyMoved.store(true, std::memory_order_relaxed);
    RequestLatencyCheck();
}

bool YAudioPluginMB::MayReportLatency()
{
    // The exchange takes the flag down before the work starts, so a block that runs short again
    // afterwards raises it anew and is not overlooked.
    if (bandDelaysShort.exchange(false, std::memory_order_relaxed))
    {
        // A block found a band's compensation delay longer than its reserve.
        YScopedLock processingHold(GetProcessingLock());
        YScopedLock parameterHold(GetParameterLock());
        ReserveBandDelays();
    }
    // When the base class refuses the report, the moved flag below stays up for the next attempt.
    if (!YAudioPlugin::MayReportLatency())
        return false;
    // The exchange stands first in the condition, so the flag is taken down for any plug-in, while
    // only an attached child asks its host for a new set-up.
    if (crossoverLatencyMoved.exchange(false, std::memory_order_relaxed) && (stateBitsA & kAttachedChild) != 0)
        SetupChangeRequested.ExecuteImmediately({nullptr, this, 0});
    return true;
}

void YAudioPluginMB::ServeCrossoverRebuild() noexcept
{
    // A finished build is taken over before new requests are looked at, so the record is free
    // again within the same call. The state is put back to 0 only after the swap, since a new
    // build could otherwise start in the record.
    if (designState.load(std::memory_order_acquire) == 2)
    {
        SwapInCrossoverBuild();
        designState.store(0, std::memory_order_relaxed);
    }
    // While a build is under way the request simply stays pending, and later changes merge into
    // it.
    if (!CrossoverReinitPending.load(std::memory_order_relaxed) || designState.load(std::memory_order_relaxed) != 0)
        return;
    const int32_t requested = GetRequestedCrossoverType();
    const int32_t bands = std::min(BandCount, kMaxBands);
    const int32_t kind = GetEffectiveKind(requested);
    double values[kMaxBands] = {};
    ReadLimitValues(values, bands);
    // An FIR kind goes to the worker for each change, even of a single limit, because the whole
    // bank has to be designed again.
    bool prepared = bands >= 2 && IsFIRType(kind);
    if (bands >= 2 && IsSpectralType(kind))
    {
        // Thresholds, tone, smoothing and release are taken in place; a new frame geometry
        // (resolution, transient time, kind) needs new splitters.
        FillSpectralSettings(spectralSettings, kind, values, bands);
        prepared = CrossoverType != kind || SpectralSplitters.empty() ||
                   int32_t(SpectralSplitters.size()) != std::max(inputBusCount, 1) ||
                   !SpectralSplitters[0]->HasGeometryOf(spectralSettings);
    }
    // The other kinds are cheap enough to be set up within the block start. A single band also
    // ends here, where SetupCrossover takes the crossover out.
    if (!prepared)
    {
        CrossoverReinitPending.store(false, std::memory_order_relaxed);
        const int32_t before = CrossoverLatency;
        SetupCrossover(requested, false);
        if (CrossoverLatency != before)
            RequestLatencyReport();
        return;
    }
    // Without a scheduler the request stays pending until the set-up has provided one.
    if (designScheduler == nullptr)
        return;
    CrossoverReinitPending.store(false, std::memory_order_relaxed);
    YCrossoverBuild& next = *build;
    next.type = kind;
    next.bands = bands;
    next.slope = std::clamp(CrossoverModeParameter.property.Get(), 0, 7);
    next.firSize = IsFIRType(kind) ? GetFIRSize(kind) : 0;
    next.stateCount = std::max(inputBusCount, 1) * std::max(channelCount, 1);
    next.buses = std::max(inputBusCount, 1);
    next.sampleRate = processingSampleRate;
    LimitFrequencies(values, bands, next.frequencies);
    // The running states can go on only if an FIR kind is playing now and there is one state for
    // each bus and channel. The worker adds the comparison of FFT size and filter count from the
    // copies taken below.
    next.firInForce = IsFIRType(CrossoverType) && FIRBank != nullptr &&
                      int32_t(FIRStates.size()) == next.stateCount;
    next.inForceFFTSize = FIRBank != nullptr ? FIRBank->GetFFTSize() : 0;
    next.inForceFilters = FIRBank != nullptr ? FIRBank->GetFilterCount() : 0;
    if (IsSpectralType(kind))
        FillSpectralSettings(next.spectral, kind, values, bands);
    // Set before the task is handed over: a worker that finished at once would otherwise have its
    // result overwritten by the 1, and no build would be accepted again.
    designState.store(1, std::memory_order_release);
    if (!designScheduler->AddTask(designTask.get(), 1, false))
    {
        // The worker still holds the task for a moment after the last design reported its
        // result: the change is asked for again at the next block start, not lost.
        designState.store(0, std::memory_order_relaxed);
        CrossoverReinitPending.store(true, std::memory_order_relaxed);
    }
}

void YAudioPluginMB::ReInitializeCrossover(bool reset)
{
    GuardedCall("YAudioPluginMB::ReInitializeCrossover", [&] {
        YScopedLock hold(GetParameterLock(), true, true);
        // Under the parameter lock the worker is waited for first, since this path changes the
        // same crossover and would otherwise be followed by the swap of an outdated build. The
        // pending flag can then go down, because the design below reads the current settings.
        CancelCrossoverBuild();
        CrossoverReinitPending.store(false, std::memory_order_relaxed);
        SetupCrossover(GetRequestedCrossoverType(), reset);
    });
}

void YAudioPluginMB::SetupCrossover(int32_t type, bool reset)
{
    const int32_t bands = BandCount;
    type = std::clamp(type, 0, int32_t(kCrossoverSerial));
    // With one band nothing is split: the first band hears all MIDI channels, the latency is 0 and
    // filters made earlier are left as they are.
    if (bands < 2)
    {
        if (!BandPlugins.empty())
            BandPlugins[0]->GetMIDIProcessor().channelMask = kAllChannels;
        CrossoverLatency = 0;
        CrossoverType = type;
        SetLimitDisplay(type);
        return;
    }
    // Band b hears MIDI channel b + 1 and every channel above the band plug-ins' count.
    const uint32_t upper = ~((1u << std::min(int32_t(BandPlugins.size()), 31)) - 1u);
    // With three band plug-ins the masks are 0xFFFFFFF9, 0xFFFFFFFA and 0xFFFFFFFC: one bit of the
    // lower three for each band, and all bits from the fourth up. Limiting the count to 31 keeps
    // the shift within the 32 bits.
    for (int32_t b = 0; b < bands && b < int32_t(BandPlugins.size()); ++b)
        BandPlugins[size_t(b)]->GetMIDIProcessor().channelMask = upper | (1u << b);

    double values[kMaxBands] = {};
    ReadLimitValues(values, bands);

    // This branch relies on the numbering of the kinds: those up to Hybrid split by frequency and
    // share the limits in Hz.
    if (type <= kCrossoverHybrid)
    {
        const int32_t slope = std::clamp(CrossoverModeParameter.property.Get(), 0, 7);
        double frequencies[kMaxBands] = {};
        LimitFrequencies(values, bands, frequencies);
        const int32_t kind = GetEffectiveKind(type);
        if (kind == kCrossoverAnalog)
        {
            IIRCrossover.Design(bands, frequencies, processingSampleRate, slope);
            CrossoverLatency = 0;
            if (reset)
                for (auto& state : IIRStates)
                    state->Clear();
            for (auto& state : IIRStates)
            {
                state->Reserve(std::max(sizedBlock, 1), false);
                state->Prepare(bands);
                // Taking over from another kind: the filters start from silence, not from what
                // they held when Analog was last in force.
                if (CrossoverType != kCrossoverAnalog)
                    state->Silence();
            }
        }
        else
        {
            // Reached from ReInitializeCrossover, where allocating is acceptable; at a block start
            // the FIR kinds are sent to the worker instead.
            if (FIRBank == nullptr)
                FIRBank = std::make_unique<YFIRBank>();
            DesignFIRBank(*FIRBank, IIRCrossover, kind, bands, frequencies, slope, GetFIRSize(kind),
                          processingSampleRate);
            CrossoverLatency = FIRBank->GetLatency();
            const int32_t states = std::max(inputBusCount, 1) * std::max(channelCount, 1);
            while (int32_t(FIRStates.size()) < states)
                FIRStates.push_back(std::make_unique<YFIRBankState>());
            FIRStates.resize(size_t(states));
            for (auto& state : FIRStates)
            {
                if (reset)
                    state->SetCount(0, true);
                // Laid out for this bank now, so the audio thread never lays a state out.
                state->Prepare(*FIRBank);
            }
        }
        // Written only now, because the loop above compares against the kind that was in force
        // before. It holds the effective kind, so Analog LP with a gentle slope is recorded as
        // Analog.
        CrossoverType = kind;
        SetLimitDisplay(kind);
        return;
    }

    double positions[kMaxBands] = {};
    // Maps a limit to 0 at 20 Hz and 1 at 20 kHz, the same mapping as in LimitLevels. A limit of
    // about 2.8, near 632 Hz, is the middle, 0.5.
    for (int32_t j = 0; j + 1 < bands; ++j)
        positions[j] = values[j] * 0.3333333333333333 - 0.4336766652213271;
    if (type == kCrossoverLevel)
    {
        double levels[kMaxBands] = {};
        LimitLevels(values, bands, levels);
        const double s = CrossoverLevelSlope.GetApplied();
        // The same slope curve as for the spectral kinds, from 0.1 to 10.1.
        LevelSplitter.Setup(bands, levels, 10.0 * s * s * s + 0.1);
        CrossoverLatency = 0;
    }
    else if (type == kCrossoverPanorama || type == kCrossoverMidSide)
    {
        if (reset)
            StereoSplitter.ResetRamps();
        StereoSplitter.Setup(bands, positions, type == kCrossoverMidSide);
        CrossoverLatency = 0;
    }
    else if (IsSpectralType(type))
    {
        FillSpectralSettings(spectralSettings, type, values, bands);
        const int32_t buses = std::max(inputBusCount, 1);
        // CrossoverType still names the previous kind here. A reset, another kind, another number
        // of buses or another frame geometry each call for new splitters, and the tests in front
        // make sure that there is a first one to ask.
        const bool retune = !reset && CrossoverType == type && int32_t(SpectralSplitters.size()) == buses &&
                            SpectralSplitters[0]->HasGeometryOf(spectralSettings);
        if (retune)
        {
            // Same frame geometry: the running frames go on with the new thresholds and shaping.
            for (auto& splitter : SpectralSplitters)
                splitter->Retune(spectralSettings);
        }
        else
        {
            // New splitters (set-up path): they start from silence.
            while (int32_t(SpectralSplitters.size()) < buses)
                SpectralSplitters.push_back(std::make_unique<YSpectralSplitter>());
            SpectralSplitters.resize(size_t(buses));
            for (auto& splitter : SpectralSplitters)
            {
                splitter->Configure(spectralSettings);
                splitter->ResetAll();
            }
        }
        // Read back from the splitter, so the latency is that of the frames really in use, also
        // after a retune.
        CrossoverLatency = SpectralSplitters[0]->GetSettings().size;
    }
    else
        CrossoverLatency = 0;
    // Set at the end for the kinds that do not return earlier, after the last test against the
    // previous kind.
    CrossoverType = type;
    SetLimitDisplay(type);
}

} // namespace corvale
