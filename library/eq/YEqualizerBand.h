#pragma once

#include "core/containers/YArray.h"
#include "core/maps/YNameIndex.h"
#include "eq/YBandDynamics.h"

#include <cstdint>

namespace corvale
{

class YBitmap;
class YStoreContext;

// The two configurations of the equalizer: plain filter sections with 10 band types (the
// dynamics side chain), or per-band dynamics with 15 band types (the reverb's equalizers).
enum class YEqualizerConfiguration : uint8_t
{
    Plain,
    Dynamic,
};

// Band types of the plain configuration; each is also the YBiquad type of its sections.
enum YPlainBandType : int32_t
{
    kPlainPeak = 0,
    kPlainPeakAnalog = 1,
    kPlainLowShelf = 2,
    kPlainHighShelf = 3,
    kPlainLowPass = 4,
    kPlainHighPass = 5,
    kPlainLowPass6 = 6,
    kPlainHighPass6 = 7,
    kPlainBandPass = 8,
    kPlainNotch = 9,
};

// Band types of the dynamic configuration.
enum YDynamicBandType : int32_t
{
    kDynamicPeak = 0,
    kDynamicPeakAnalog = 1,
    kDynamicBandShelfHO = 2,
    kDynamicBandShelfOrderHO = 3,
    kDynamicLowShelfHO = 4,
    kDynamicHighShelfHO = 5,
    kDynamicLowShelf = 6,
    kDynamicHighShelf = 7,
    kDynamicLowSlope = 8,
    kDynamicHighSlope = 9,
    kDynamicBandPass = 10,
    kDynamicNotch = 11,
    kDynamicLowPass = 12,
    kDynamicHighPass = 13,
    kDynamicAllPass = 14,
};

// Graph range of a band's X (log10 of 20 Hz and of 20,000 Hz) and Y (dB).
inline constexpr double kBandXMin = 1.3010299956639813;
inline constexpr double kBandXMax = 4.301029995663981;
inline constexpr double kBandYMin = -24.0;
inline constexpr double kBandYMax = 24.0;
// The width whose quality factor is 1/sqrt 2.
inline constexpr double kDefaultBandWidth = 0.8746168546108438;
inline constexpr int32_t kHarmonicSwitchCount = 16;
// Bands an equalizer can hold: one per handle bitmap.
inline constexpr int32_t kMaxEqualizerBands = 32;

// The type names of a configuration, in type-index order; stored band types use them.
const YNameIndexBase& GetBandTypeNames(YEqualizerConfiguration configuration) noexcept;
// The configuration's number of band types (10 or 15).
int32_t GetBandTypeCount(YEqualizerConfiguration configuration) noexcept;
// The quality factor of a normalised width: 20 - 19.95 x width^(1/4).
double QualityFromWidth(double width) noexcept;
// The width of a quality factor: ((q - 20) / 19.95)^4 limited to 0 .. 1, so that q 0.05 to 20
// give back the width that shows them; any q below 0.05 gives 1 and one above 20 its mirror.
double WidthFromQuality(double q) noexcept;
// 10^x as exp(x ln 10), the frequency of a band position.
double FrequencyFromX(double x) noexcept;

// The harmonic copies of a band: the series of sections above the band's own one.
struct YBandHarmonics
{
    double Depth = 0.0;       // gain factor from one harmonic to the next; 0 = none
    int32_t MaxCount = 16;    // design uses at most 16, whatever the value
    double Semitones = 12.0;  // spacing of the series
    bool Linear = false;      // whole multiples instead of the semitone ratio
};

// One band of the equalizer: a point of the equalizer graph (X = log10 Hz, Y = dB), the settings
// its filter sections are designed from and its harmonic series. Targets (X, Y, Width) are what
// users and automation change; the applied copies are what design reads. The equalizer reads the
// bands under its processing lock; writers other than the audio thread hold it exclusively.
class YEqualizerBand
{
public:
    explicit YEqualizerBand(YEqualizerConfiguration bandConfiguration = YEqualizerConfiguration::Plain);
    virtual ~YEqualizerBand();

    // Settings back to their defaults (the dynamics too in the dynamic configuration), keeping X,
    // Y, Enabled, Selected and Bitmap; clears Mute.
    void Reset();
    // The applied fields take the targets.
    void SyncApplied() noexcept;
    // Stores or loads the band on the context's "point" element.
    void Store(YStoreContext& context);

    YEqualizerConfiguration GetConfiguration() const noexcept { return configuration; }
    // The default Order of the configuration (0 plain, 5 dynamic).
    int32_t GetDefaultOrder() const noexcept;

    bool Selected = false;
    double X = 0.0;
    double Y = 0.0;
    bool Enabled = true;
    double Width = kDefaultBandWidth;
    int32_t type = 0;
    int32_t Order = 0;
    bool L = true;
    bool R = true;
    YBitmap* Bitmap = nullptr;
    bool Mute = false;
    double AppliedX = 0.0;
    double AppliedY = 0.0;
    double AppliedWidth = kDefaultBandWidth;
    YBandHarmonics Harmonics;
    bool HarmonicItems[kHarmonicSwitchCount];
    // The dynamics depth that band processing reads; Dynamics.Depth is its target.
    double AppliedDynamicsDepth = 0.0;
    // Used in the dynamic configuration only.
    YBandDynamics Dynamics;

private:
    YEqualizerConfiguration configuration;
};

// Stores or loads 16 switches as the attributes prefix + number (firstNumber, firstNumber + 1
// ...) of the context's element; only switches that differ from the default are written.
void StoreFlagArray(YStoreContext& context, bool* flags, const char* prefix, int32_t firstNumber,
                    bool defaultValue);

// The bands of an equalizer in band-index order, with the graph's value ranges. Owns its bands.
class YEqualizerBandList
{
public:
    explicit YEqualizerBandList(YEqualizerConfiguration listConfiguration = YEqualizerConfiguration::Plain)
        : configuration(listConfiguration)
    {
    }

    // The fixed-count form: stores every band, or loads the "point" children into the existing
    // bands in order (bands without a child end off), then clamps positions into the ranges.
    void StoreFixed(YStoreContext& context);
    // The rebuild form: stores every band, or replaces the bands by one new band per "point"
    // child. The new bands are unlinked: never load an equalizer's own list this way.
    void Store(YStoreContext& context);
    // X and Y of every band limited to the ranges.
    void ClampBands() noexcept;

    int32_t Count() const noexcept { return Bands.Count(); }
    YEqualizerBand* operator[](int32_t index) const noexcept { return Bands[index]; }
    YEqualizerConfiguration GetConfiguration() const noexcept { return configuration; }

    YObjectArray<YEqualizerBand> Bands;
    double XMin = kBandXMin;
    double XMax = kBandXMax;
    double YMin = kBandYMin;
    double YMax = kBandYMax;

private:
    YEqualizerConfiguration configuration;
};

// Stores the list's bands as "point" children, or loads them in order into the existing bands;
// returns the number of bands loaded (0 when storing).
int32_t StoreBandListFixed(YStoreContext& context, YEqualizerBandList& list, const char* elementName);
// Stores the list's bands as appended children, or (clear set) empties the list and loads one new
// band per child of that name.
void StoreBandList(YStoreContext& context, YEqualizerBandList& list, const char* elementName, bool clear);

} // namespace corvale
