#pragma once

#include "core/containers/YArray.h"
#include "dsp/YBiquadSection.h"

#include <algorithm>
#include <cstdint>

namespace corvale
{

class YEqualizerBand;

// A complex number as the equalizer's response evaluation works on it.
struct YComplex
{
    double re = 0.0;
    double im = 0.0;
};

// Divides a by b in place and returns a, scaling by the larger part of b so that no
// intermediate overflows. Throws YException "Complex division by zero." (code 0) for a divisor
// that is zero or not a number.
YComplex& ComplexDivide(YComplex& a, const YComplex& b);

// Butterworth section Qs: row r (0 to 9) holds the r + 1 sections of the order-2(r + 1) filter,
// largest Q first; the rest of the row is 0.
inline constexpr int32_t kButterworthRows = 10;
extern const double ButterworthTable[kButterworthRows][kButterworthRows];

// Design types of YBandFilterDesign (8 to 10 are unused).
enum YBandDesignType : int32_t
{
    kDesignPeak = 0,
    kDesignPeakAnalog = 1,
    kDesignBandShelfHO = 2,
    kDesignBandShelfOrderHO = 3,
    kDesignLowShelfHO = 4,
    kDesignHighShelfHO = 5,
    kDesignLowSlope = 6,
    kDesignHighSlope = 7,
    kDesignLowShelf = 11,
    kDesignHighShelf = 12,
    kDesignLowPass = 13,
    kDesignHighPass = 14,
    kDesignBandPass = 15,
    kDesignNotch = 16,
    kDesignAllPass = 17,
};

// The design type of a dynamic-configuration band type, or -1 for a type outside its table.
int32_t BandTypeToDesignType(int32_t bandType) noexcept;

// What design takes from a band and its equalizer: the frequency limited to 20 Hz .. rate / 2 - 1,
// the Q of the applied width and the applied gain bent by the gain curve and scaled by depth.
struct YBandInputs
{
    double frequency = 0.0;
    double q = 0.0;
    double gain = 0.0;
};
YBandInputs GetBandInputs(const YEqualizerBand& band, double sampleRate, double frequencyFactor, double gainCurve,
                          double depth) noexcept;
// The gain curve: |gain| / 24 bent by curve towards its fourth power (c > 0) or away from it
// (c < 0); 0, +24 and -24 dB stay where they are, the sign is kept.
double BendGain(double gain, double curve) noexcept;

// The region filter's section gain for a band gain: 20 log10(1 + 10^(gain / 20)), so that the
// section turned into H - 1 has the band's linear gain where the band acts (1 at 0 dB).
double RegionGainDb(double gain) noexcept;
// Turns a section's transfer function H into H - 1: the part the band adds to the signal.
void SubtractUnity(YBiquad& section) noexcept;

// Walks the harmonic copies of a band of a gain type, from the fundamental's gain, frequency and
// Q. Depth is limited to -1 .. 1 and the spacing to 1 .. 48 semitones; the series ends before a
// harmonic quieter than 0.001 dB, at or above half the rate, or past min(MaxCount, 16).
class YHarmonicSeries
{
public:
    YHarmonicSeries(const YEqualizerBand& band, double gain, double frequency, double q, double sampleRate) noexcept;

    // Moves to the next harmonic; false when the series has ended.
    bool Next() noexcept;
    // Whether the band's switch for the current harmonic is on (an off one still advances).
    bool IsOn() const noexcept;

    int32_t index = 0; // 1 for the first harmonic
    double gain = 0.0;
    double frequency = 0.0;
    double q = 0.0;

private:
    const bool* switches;
    double fundamental;
    double depth;
    double semitones;
    double ratio;
    double nyquist;
    int32_t maxCount;
    bool linear;
};

// The filter history of one design on one channel: one state per section, and the section count
// the states were last cleared for. Sized on the set-up path; the block pass only reuses it.
struct YBandSectionStates
{
    // The states for a design of n sections: grows the array when needed (new states zero) and
    // zeroes every state when n differs from the count they were cleared for. Null when growing
    // failed. Allocates only beyond what Reserve made room for.
    YBiquadState* Prepare(int32_t n) noexcept;
    // Room for n states. Set-up path.
    void Reserve(int32_t n);
    // Takes roomy's states (reserved beforehand), copying these over their first ones, and
    // leaves the old storage in roomy to be freed later: a larger room taken under a lock
    // without allocating there. False (nothing changes) when roomy holds fewer states.
    bool AdoptRoom(YBandSectionStates& roomy) noexcept;
    // Every state zero and the cleared-for count 0 (or the given one).
    void Clear(int32_t clearedForCount = 0) noexcept;

    YArray<YBiquadState> states;
    int32_t clearedFor = 0;
};

// One band stage's filter design: sections applied in series and one gain share per section, so
// that a moving band gain redesigns only what it must. Rebuilding keeps the storage (it grows to
// powers of two), so a design of the same shape allocates nothing. No lock of its own: built and
// read under the equalizer's processing lock.
class YBandFilterDesign
{
public:
    // Rebuilds the design (gain dB, frequency Hz, Q, normalised width, order). A type outside the
    // design table builds nothing. The slope corrections evaluate the response and keep the
    // uncorrected design when that fails, so Design itself throws nothing a caller must expect
    // beyond YBiquad's own refusals of unknown section kinds.
    void Design(int32_t designType, double gain, double frequency, double sampleRate, double q, double width,
                double order);
    // Rebuilds the design as the band's region filter: with swapPasses clear the detector form,
    // set the listening form (pass types heard through their complement).
    void DesignRegionFilter(int32_t designType, double gain, double frequency, double sampleRate, double q,
                            double width, double order, bool swapPasses);

    void AddSection(int32_t kind, double gain, double frequency, double sampleRate, double q, double share);
    // Crossfades the gain between the two Butterworth rows around a real order.
    void AddFractionalOrder(int32_t kind, double gain, double frequency, double sampleRate, double order,
                            double share);
    // The sections of a Butterworth row (0 to 9) with their Qs; gain kinds share gain and share.
    void AddOrderSections(int32_t kind, double gain, double frequency, double sampleRate, int32_t row,
                          double share);
    // A Butterworth row whose first Q is scaled by q.
    void AddButterworth(int32_t kind, double gain, double frequency, double sampleRate, double q, int32_t row,
                        double share);
    // Replaces the sections by shelves an octave apart from startFrequency (at most count, below
    // half the rate).
    void SetOctaveShelves(int32_t kind, double gain, double share, double startFrequency, double sampleRate,
                          int32_t count);

    // The magnitude of all sections in series at one frequency, in dB. Throws like ComplexDivide.
    double MagnitudeDb(double frequency, double sampleRate) const;

    // Room for n sections, so that designs up to that size allocate nothing. Set-up path.
    void Reserve(int32_t n);
    // The room for sections there is.
    int32_t GetRoom() const noexcept { return std::min(sections.Capacity(), gainShares.Capacity()); }
    // Takes roomy's storage (reserved beforehand) for this design, copying its sections and gain
    // shares, and leaves the old storage in roomy to be freed later: a larger room taken under a
    // lock without allocating there. False (nothing changes) when roomy's room is smaller than
    // the records this design keeps.
    bool AdoptRoom(YBandFilterDesign& roomy) noexcept;
    // The most sections Design and DesignRegionFilter (either form) build for a design type: one
    // for the single-section types, a Butterworth row for the passes, two crossfaded rows for the
    // higher-order shelves (four for the band shelves), kMaxSections for the slopes; 0 for a
    // type outside the table.
    static int32_t SectionsFor(int32_t designType) noexcept;
    // Takes the other design's type, sections and gain shares, reusing this one's storage.
    void CopyFrom(const YBandFilterDesign& other);

    // Runs every section over a block with fixed coefficients: the first from source into
    // destination, the rest in place. source may be destination. Audio thread.
    void Process(YBandSectionStates& states, const float* source, float* destination, int32_t count) noexcept;
    // Runs every section in place over the channels' buffers, recomputing the coefficients of the
    // peak and shelf sections at every sample from gainDb (a band gain in dB per sample, scaled
    // by each section's gain share); factors is scratch of count floats. Every output is limited
    // to +-100000 and a non-finite one becomes 0, so that the state cannot keep a NaN. The
    // coefficients stay at the last sample's gain. Audio thread.
    void ProcessModulated(YBandSectionStates* const* states, float* const* channels, int32_t count,
                          int32_t channelCount, const float* gainDb, float* factors) noexcept;

    // The most sections one design builds (two fractional-order shelf rows of 19 sections).
    static constexpr int32_t kMaxSections = 40;

    // Empties the design, keeping its storage.
    void Clear() noexcept { count = 0; }
    int32_t GetCount() const noexcept { return count; }
    YBiquadSection& GetSection(int32_t index) noexcept { return sections[index]; }
    const YBiquadSection& GetSection(int32_t index) const noexcept { return sections[index]; }
    double GetShare(int32_t index) const noexcept { return gainShares[index]; }
    YBiquadSection* GetSections() noexcept { return sections.Data(); }
    const double* GetShares() const noexcept { return gainShares.Data(); }

    int32_t type = 0;

private:
    void DesignSlope(bool high, double gain, double frequency, double sampleRate);
    void CorrectSlope(int32_t kind, double gain, double factor, double start, double sampleRate, int32_t shelves,
                      double atFrequency);
    void ScaleFirstNumerator(double factor) noexcept;

    // Records beyond count are kept for the next build.
    YArray<YBiquadSection> sections;
    YArray<double, 0, YHeapKind::Aligned32> gainShares;
    int32_t count = 0;
};

// A list of designs (a band stage's). SetCount only shortens: the removed designs release their
// storage and the capacity drops to the new count's power of two.
class YBandFilterDesignArray : public YArray<YBandFilterDesign>
{
public:
    void SetCount(int32_t n)
    {
        if (n < Count())
            YArray<YBandFilterDesign>::SetCount(n);
    }
};

} // namespace corvale
