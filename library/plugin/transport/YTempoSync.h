#pragma once

#include "module/YEvent.h"
#include "plugin/transport/YTransportInfo.h"
#include "plugin/parameters/YIntegerParameter.h"
#include "plugin/parameters/YListParameter.h"
#include "plugin/parameters/YPhaseParameter.h"
#include "plugin/parameters/YSwitchParameter.h"

#include <cstdint>

namespace corvale
{

class YParameterOwner;

// The part of a tempo synchronisation that every synchronised process shares: the rate it ends
// up with, the "Synchronization" switch and the suffix appended to the parameters' identifiers.
class YTempoSyncBase : public YEventSubscriber
{
public:
    YTempoSyncBase();
    ~YTempoSyncBase() override;

    // Recomputes the synchronised rate from the parameters.
    virtual void UpdateLength() = 0;
    // The phase offset in cycles.
    virtual double GetPhaseOffset() const = 0;

    bool IsOn() const noexcept { return synchronization.IsOn(); }

    // Cycles per whole note; -1 until the first UpdateLength.
    double synchronisedRate = -1.0;
    YSwitchParameter synchronization;
    YString nameSuffix;
    // 2 for a section of 2 or 4 parameters, 3 for 3 or 5 (the switch's panel layout).
    int32_t layoutValue = 0;
};

// Ties a periodic process (an LFO, a sample-and-hold period) to the host tempo: a note length,
// a note type, optionally a count of notes, a phase offset and a stretch factor, reduced to one
// rate in cycles per whole note and turned into a phase increment and phase, or a period in
// samples. Plain data plus parameters: no clock, no lock. UpdateLength, Synchronize and
// GetPeriodSamples run on the audio thread and neither allocate nor wait.
class YTempoSync : public YTempoSyncBase
{
public:
    // Options: which optional parameters exist.
    enum : uint8_t
    {
        kPhaseOption = 0x01,
        kCountOption = 0x02,
        kModifyOption = 0x04,
    };

    static constexpr int32_t kLengthCount = 15;
    static constexpr int32_t kTypeCount = 4;
    // The "Length" index whose rate is one cycle per whole note ("1").
    static constexpr int32_t kWholeNoteIndex = 7;

    YTempoSync();
    ~YTempoSync() override;

    // Sets up the parameters the options ask for, each entered in the owner's list (none: the
    // owner adds them itself). Called once, after the options were chosen.
    void DefineParameters(YParameterOwner* owner);

    void UpdateLength() override;
    double GetPhaseOffset() const override;

    // Per block: with synchronisation on and a tempo known, the increment (cycles per sample)
    // follows the tempo; while the transport plays at a known position the phase (cycles, not
    // wrapped) follows the position. Otherwise both keep the caller's values.
    void Synchronize(const YTransportInfo& transport, double& phase, double& increment, double sampleRate) const;
    // Samples per synchronised cycle, truncated; 0 when synchronisation is off, without a tempo
    // above 0, a sample rate above 0 or a rate yet, and at most the largest 32-bit integer.
    int32_t GetPeriodSamples(double tempo, double sampleRate) const;

    // Stores or loads the settings as attributes of the context's element; after a load the rate
    // is recomputed. Loaded values outside their ranges are held inside them.
    void Store(YStoreContext& context);

    // The rate of a "Length" index (2^(index - 7)) and the factor of a "Type" index (1 outside
    // 1..3).
    static double GetLengthRate(int32_t index) noexcept;
    static double GetTypeFactor(int32_t index) noexcept;

    YListParameter length;
    YListParameter type;
    YPhaseParameter phase;
    YIntegerParameter count;
    YPercentParameter modify;
    uint8_t options = kPhaseOption | kCountOption;
};

} // namespace corvale
