/*
 * Turns the equalizer's settings into filters and runs the plain configuration's filters on audio.
 * SetBandCount lays out the bands and Setup records the rate, and both make the section records.
 * Process then rebuilds under a lock it only tries for: it designs the pass cascades and either
 * refills the section list or hands over to BuildDynamicStages. FilterBlock reads that list
 * without a lock, so it must not run at the same time as Process. Records are reused, with
 * sectionCount going back to 0 and counting up as sections are appended.
 */
#include "eq/YIntegratedEqualizer.h"

#include "dsp/filters/YBiquad.h"
#include "dsp/kernels/filters/YCascadeKernels.h"
#include "eq/YBandFilterDesign.h"
#include "eq/YBandParameter.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

constexpr double kHalfSqrt2 = 0.7071067811865476;
// Highest cutoff as a share of the sample rate, just under half of it: 23952 Hz at 48000 Hz.
constexpr double kPassFilterRateLimit = 0.499;
constexpr double kHighPassLowest = 21.0;
constexpr double kLowPassHighest = 19999.0;
constexpr int32_t kLastPassType = 11;
// The default layout's shelves of the three-band form and its width.
constexpr double kThreeBandLowX = 2.3010299956639813;
// X is log10 of the frequency, so the low shelf sits at 200 Hz and the high one at 10000 Hz.
constexpr double kThreeBandHighX = 4.0;
constexpr double kThreeBandWidth = 0.9;

int32_t LowShelfType(YEqualizerConfiguration configuration) noexcept
{
    return configuration == YEqualizerConfiguration::Dynamic ? int32_t(kDynamicLowShelfHO) : int32_t(kPlainLowShelf);
}

int32_t HighShelfType(YEqualizerConfiguration configuration) noexcept
{
    return configuration == YEqualizerConfiguration::Dynamic ? int32_t(kDynamicHighShelfHO) : int32_t(kPlainHighShelf);
}

// Holds processLock for the rebuild when a single attempt gets it.
class TryLockHold
{
public:
    explicit TryLockHold(YLockable* lock) noexcept
    {
        if (lock == nullptr)
            return;
        // A lock kind that cannot answer an attempt counts as busy.
        try
        {
            if (lock->Lock(false, true, false))
                held = lock;
        }
        catch (...)
        {
        }
        // A null lock has returned above and never counts as busy, so the rebuild then runs
        // unlocked.
        busy = held == nullptr;
    }
    ~TryLockHold()
    {
        if (held != nullptr)
            held->Unlock(true);
    }
    TryLockHold(const TryLockHold&) = delete;
    TryLockHold& operator=(const TryLockHold&) = delete;

    bool IsBusy() const noexcept { return busy; }

private:
    YLockable* held = nullptr;
    bool busy = false;
};

// Designs a pass cascade: type 1 one first-order section, types 2 to 11 a Butterworth row.
void DesignPassCascade(YBiquadCascade<YEqualizerModel::kPassSections>& cascade, int32_t passType,
                       int32_t firstOrderKind, int32_t secondOrderKind, double frequency, double rate) noexcept
{
    passType = std::clamp(passType, 0, kLastPassType);
    if (passType == 0)
    {
        cascade.SetCount(0);
        return;
    }
    if (passType == 1)
    {
        cascade[0].SetFilter(firstOrderKind, 0.0, frequency, rate, kHalfSqrt2);
        cascade.SetCount(1);
        return;
    }
    // Row r holds the quality factors of r + 1 sections: type 4 reads row 2 and makes 3 sections,
    // type 11 reads row 9 and makes 10, which fills the cascade.
    const int32_t row = passType - 2;
    for (int32_t j = 0; j <= row; ++j)
        cascade[j].SetFilter(secondOrderKind, 0.0, frequency, rate, ButterworthTable[row][j]);
    cascade.SetCount(row + 1);
}

} // namespace

YEqualizerModel::YEqualizerModel(YEqualizerConfiguration equalizerConfiguration)
    : bands(equalizerConfiguration), configuration(equalizerConfiguration)
{
    highPassSections.SetCount(kPassSections);
    lowPassSections.SetCount(kPassSections);
}

YEqualizerModel::~YEqualizerModel() = default;

void YEqualizerModel::Setup(int32_t channels, double rate)
{
    sampleRate = rate;
    channelCount = channels;
    for (YEqualizerBand* band : bands.Bands)
    {
        if (configuration == YEqualizerConfiguration::Dynamic)
            band->Dynamics.SizeLinkGrid(channels);
        band->SyncApplied();
    }
    ReserveSections();
    needsUpdate = true;
}

void YEqualizerModel::ReserveSections()
{
    // Only the plain configuration builds these records; the dynamic one builds band stages.
    if (configuration != YEqualizerConfiguration::Plain || !holdsSections)
        return;
    // Enough for the largest build, so 3 bands need 51 records. The list only grows: a smaller
    // band count keeps the earlier records.
    const int32_t wanted = std::max(1, std::clamp(bandCount, 1, kMaxEqualizerBands) * kMaxSectionsPerBand);
    while (sections.Count() < wanted)
        sections.Add(new YEqualizerSection());
}

bool YEqualizerModel::IsSoloMode() const noexcept
{
    return selectedBand >= 0 && (autoListenEnabled || bandHeld);
}

void YEqualizerModel::UpdatePassFilters() noexcept
{
    // Both flags go off first, so solo, listening, a missing source or a cutoff out of range
    // leaves the filter out.
    highPassEnabled = false;
    lowPassEnabled = false;
    if (IsSoloMode() || listening)
        return;
    const double limit = kPassFilterRateLimit * sampleRate;
    if (highPassSource.appliedFrequency != nullptr)
    {
        const double frequency = FrequencyFromX(*highPassSource.appliedFrequency);
        if (frequency >= kHighPassLowest)
        {
            highPassEnabled = frequency <= limit;
            if (highPassEnabled)
                DesignPassCascade(highPassSections, highPassSource.typeIndex ? *highPassSource.typeIndex : 0,
                                  kBiquadHighPass6, kBiquadHighPass, frequency, sampleRate);
        }
    }
    if (lowPassSource.appliedFrequency != nullptr)
    {
        const double frequency = FrequencyFromX(*lowPassSource.appliedFrequency);
        if (frequency <= kLowPassHighest)
        {
            // A low-pass too high for the rate is dropped, not lowered: 18000 Hz at a rate of
            // 32000 Hz is above the limit of 15968 Hz.
            lowPassEnabled = frequency <= limit;
            if (lowPassEnabled)
                DesignPassCascade(lowPassSections, lowPassSource.typeIndex ? *lowPassSource.typeIndex : 0,
                                  kBiquadLowPass6, kBiquadLowPass, frequency, sampleRate);
        }
    }
}

void YEqualizerModel::ResetState(YEqualizerChannelState& state) noexcept
{
    std::fill(state.sectionStates.begin(), state.sectionStates.end(), YBiquadState());
    std::fill(std::begin(state.highPassStates), std::end(state.highPassStates), YBiquadState());
    std::fill(std::begin(state.lowPassStates), std::end(state.lowPassStates), YBiquadState());
    for (YBandSectionStates* states : state.SectionStates)
        states->Clear();
    state.activeStages = 0;
}

void YEqualizerModel::SetBandCount(bool force)
{
    bandCount = std::clamp(bandCount, 1, kMaxEqualizerBands);
    const int32_t n = bandCount;
    YObjectArray<YEqualizerBand>& list = bands.Bands;
    // An unforced call with an unchanged count skips the layout and so keeps the band positions;
    // it still re-syncs and rebinds.
    if (force || list.Count() != n)
    {
        while (list.Count() < n)
            list.Add(new YEqualizerBand(configuration));
        list.SetCount(n);
        if (n == 3)
        {
            for (YEqualizerBand* band : list)
            {
                band->Enabled = false;
                band->Width = kThreeBandWidth;
            }
            list[0]->X = kThreeBandLowX;
            list[0]->Y = -3.0;
            list[0]->type = LowShelfType(configuration);
            list[2]->X = kThreeBandHighX;
            list[2]->Y = -3.0;
            list[2]->type = HighShelfType(configuration);
            // Halfway between the shelves, as 2.0 is half of the high shelf's 4.0: 1.1505 + 2.0 =
            // 3.1505, about 1414 Hz.
            list[1]->X = 0.5 * list[0]->X + 2.0;
            list[1]->Y = 3.0;
            list[1]->type = 0;
        }
        else
        {
            for (int32_t j = 0; j < n; ++j)
            {
                YEqualizerBand& band = *list[j];
                band.Reset();
                band.type = 0;
                band.Y = 0.0;
                // Even spacing with the same gap at both ends: 5 bands lie 0.5 apart from 1.801 to
                // 3.801, and only the middle one, index 2, starts enabled.
                band.X = kBandXMin + (j + 1) * (kBandXMax - kBandXMin) / (n + 1);
                band.Enabled = j == n / 2;
            }
            list[0]->type = LowShelfType(configuration);
            list[n - 1]->type = HighShelfType(configuration);
        }
    }
    for (YEqualizerBand* band : list)
        band->SyncApplied();
    ReserveSections();
    // Binding and the display come last, because the layout may have created or dropped band
    // objects.
    bandParameters.BindBands();
    if (display)
        display->OnBandsChanged();
}


// Fills the next unused record, or returns null when none is left, so a build never allocates
// here. A null band, as in listening, acts on both channels.
YEqualizerSection* YIntegratedEqualizer::AppendSection(YEqualizerBand* band, int32_t kind, double gain,
                                                       double frequency, double q) noexcept
{
    if (sectionCount >= sections.Count())
        return nullptr;
    YEqualizerSection& section = *sections[sectionCount];
    // Only valid kinds reach here, so the design cannot refuse them.
    section.SetFilter(kind, gain, frequency, sampleRate, q);
    section.channelOn[0] = band == nullptr || band->L;
    section.channelOn[1] = band == nullptr || band->R;
    section.band = band;
    ++sectionCount;
    return &section;
}

// Gain types (0 to 3) add copies along the harmonic series, each with its own gain and frequency;
// the others repeat the same design, which steepens a pass filter. The region form is what solo
// plays.
void YIntegratedEqualizer::AppendBandSections(YEqualizerBand& band, bool region) noexcept
{
    const int32_t type = band.type;
    if (type < 0 || type >= GetBandTypeCount(configuration))
        return;
    const YBandInputs inputs = GetBandInputs(band, sampleRate, frequencyFactor, gainCurve, depth);
    const bool gainType = type <= kPlainHighShelf;
    // The count includes the band's own section: an Order of 3 gives 4, and a MaxCount of -1 gives
    // 0, which builds nothing.
    const int32_t budget = gainType ? std::min(band.Harmonics.MaxCount, kHarmonicSwitchCount) + 1
                                    : std::clamp(band.Order, 0, kHarmonicSwitchCount) + 1;
    if (budget < 1)
        return;

    if (region)
    {
        if (gainType || type == kPlainNotch)
        {
            if (YEqualizerSection* section =
                    AppendSection(&band, type, RegionGainDb(inputs.gain), inputs.frequency, inputs.q))
                SubtractUnity(*section);
            return;
        }
        // Soloing a pass filter plays the side it removes, so low-pass and high-pass swap while
        // the band-pass stays. Entries 0 to 3 only pad the table: the gain types have returned
        // above, as has the notch, which would be index 9.
        static constexpr int32_t kComplement[] = {0, 0, 0, 0, kBiquadHighPass, kBiquadLowPass, kBiquadHighPass6,
                                                  kBiquadLowPass6, kBiquadBandPass};
        // HarmonicItems is not consulted here, unlike in the normal form, where a cleared switch
        // leaves its copy out.
        for (int32_t j = 0; j < budget; ++j)
            AppendSection(&band, kComplement[type], std::abs(inputs.gain), inputs.frequency, inputs.q);
        return;
    }

    AppendSection(&band, type, inputs.gain, inputs.frequency, inputs.q);
    if (gainType)
    {
        YHarmonicSeries series(band, inputs.gain, inputs.frequency, inputs.q, sampleRate);
        while (series.Next())
            if (series.IsOn())
                AppendSection(&band, type, series.gain, series.frequency, series.q);
        return;
    }
    for (int32_t j = 0; j < budget - 1; ++j)
        if (band.HarmonicItems[j])
            AppendSection(&band, type, inputs.gain, inputs.frequency, inputs.q);
}

void YIntegratedEqualizer::Process() noexcept
{
    // Written as a negation so that a NaN rate is rejected too.
    if (!(sampleRate >= 1.0))
        return;
    TryLockHold hold(processLock);
    if (hold.IsBusy())
    {
        // The last build stays in use, and the flag asks for another attempt, so the audio thread
        // never waits.
        needsUpdate = true;
        return;
    }
    // Settings that build more stages than there are records, band types that build more
    // sections than the records hold, or a gain shape switched on before the records hold room
    // for one, keep the last build until the room is there; the growth asks for the rebuild then.
    const auto roomShort = [this] {
        return CountWantedStages() > GetStageCapacity() || CountWantedSections() > GetSectionRoom() ||
               IsGainShapeRoomShort();
    };
    if (configuration == YEqualizerConfiguration::Dynamic && roomShort())
    {
        RequestStages();
        // The second check lets the rebuild go on when the request was met in place. Otherwise it
        // leaves before anything is changed, so the last build stays whole.
        if (roomShort())
            return;
    }
    UpdatePassFilters();
    sectionCount = 0;

    const bool solo = IsSoloMode();
    const int32_t last = std::min(bandCount, bands.Count()) - 1;
    int32_t first = 0;
    int32_t end = last;
    // A selection past the end falls back to the last band: index 7 with 5 bands builds index 4.
    if (solo)
        first = end = std::clamp(selectedBand, 0, std::max(last, 0));

    // The dynamic configuration builds band stages instead of plain sections.
    if (configuration != YEqualizerConfiguration::Plain)
    {
        BuildDynamicStages(first, end);
        PrepareChannelStates();
        return;
    }

    // Listening replaces all bands by one band-pass, held below half the rate, whose width is
    // listenPosition.
    if (listening)
    {
        const double frequency = std::min(kPassFilterRateLimit * sampleRate, listenFrequency);
        AppendSection(nullptr, kBiquadBandPass, 0.0, frequency, QualityFromWidth(listenPosition));
        return;
    }
    // A depth of practically 0 builds no band sections, but pass filters enabled above still run
    // in FilterBlock.
    if (!(depth - 1e-10 > 0.0) || last < 0)
        return;
    for (int32_t i = first; i <= end; ++i)
    {
        YEqualizerBand& band = *bands[i];
        if (band.Enabled && !band.Mute)
            AppendBandSections(band, solo);
    }
}

void YIntegratedEqualizer::FilterBlock(YEqualizerChannelState& state, int32_t channel, float* buffer,
                                       int32_t count) noexcept
{
    const int32_t side = channel == 0 ? 0 : 1;
    // The state may have been sized before the records grew, so sections without a state are left
    // out.
    const int32_t used = std::min(sectionCount, state.sectionStates.Count());
    for (int32_t i = 0; i < used; ++i)
    {
        YEqualizerSection& section = *sections[i];
        // State i belongs to record i, not to a band, and a section skipped for this channel
        // leaves its state untouched.
        if (section.channelOn[side])
            YCascadeKernels::BiquadProcessFloat(section, state.sectionStates[i], buffer, buffer, count);
    }
    if (highPassEnabled)
        highPassSections.Process(state.highPassStates, buffer, buffer, count);
    if (lowPassEnabled)
        lowPassSections.Process(state.lowPassStates, buffer, buffer, count);
}

} // namespace corvale
