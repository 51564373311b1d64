/*
 * Converts a chosen note length and type, with optional count, stretch and phase, into a rate in
 * cycles per whole note and applies it to the host's tempo and position. UpdateLength computes
 * that rate and caches it; Synchronize and GetPeriodSamples read only the cached result, so it
 * must run again after a change to length, type, count or modify. The options bits decide which
 * optional parameters are set up, stored and used, and have to be in place before
 * DefineParameters. Loading through Store ends by refreshing the rate.
 */
#include "plugin/transport/YTempoSync.h"

#include "io/store/YStoreKeys.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvale
{

namespace
{

constexpr const char* kLengthNames[YTempoSync::kLengthCount] = {
    "128", "64", "32", "16", "8", "4", "2", "1", "1 / 2", "1 / 4", "1 / 8", "1 / 16", "1 / 32", "1 / 64", "1 / 128",
};

// Cycles per whole note, in the same order as kLengthNames: "1 / 4" stands at index 9 and so does
// 4.0. Both tables must change together.
constexpr double kLengthRates[YTempoSync::kLengthCount] = {
    0.0078125, 0.015625, 0.03125, 0.0625, 0.125, 0.25, 0.5, 1.0, 2.0, 4.0, 8.0, 16.0, 32.0, 64.0, 128.0,
};

constexpr const char* kTypeNames[YTempoSync::kTypeCount] = {"Straight", "Triplets", "Dotted", "Tuplets"};

// These multiply the rate, so a factor above 1 shortens the period: 1.25 leaves 0.8 of the plain
// length.
constexpr double kTypeFactors[YTempoSync::kTypeCount] = {1.0, 1.5, 1.3333333333333333, 1.25};

constexpr const char* kSynchronizationHelp =
    "<name>Synchronization panel</name> contains parameters for the to-host synchronization.";
constexpr const char* kLengthHelp = "<name>Length</name> defines the note length to be used.";
constexpr const char* kTypeHelp =
    "<name>Type</name> defines the note type, such as straight notes or triplets, to be used. Together the "
    "<reference>Length</reference> and <reference>Type</reference> determine the actual time/delay. "
    "<p><example>Example: '1/4 Straight' at 120 bpm = a delay of 500 ms, '1/4 Triplet' at 160 bpm = a delay of "
    "281.25 ms.</example>";
constexpr const char* kPhaseHelp = "<name>Phase</name> defines the phase offset of the to-host synchronization.";
constexpr const char* kModifyHelp =
    "<name>Modify</name> lets you change the sync time, so that it may not be accurate anymore. This can be very "
    "musical, since a little inaccuracy is generally quite natural.";
constexpr const char* kCountHelp =
    "<name>Count</name> defines the number of the units, hence multiplies of the sync length.";

constexpr double kDefaultPhase = 0.25;
constexpr int32_t kCountMinimum = 1;
constexpr int32_t kCountMaximum = 64;
constexpr double kModifyMinimum = 0.5;
constexpr double kModifyMaximum = 1.5;

YString Suffixed(const char* text, const YString& suffix)
{
    YString result = YString::Literal(text);
    result += suffix;
    return result;
}

// A double attribute loaded into a number parameter held inside [low, high], its applied value
// following at once.
template <typename Parameter>
void StoreParameterDouble(YStoreContext& context, const char* key, Parameter& parameter, double defaultValue,
                          double low, double high)
{
    double value = parameter.property.Get();
    if (context.IsStoring())
    {
        StoreSparseDouble(context, key, value, defaultValue);
    }
    else
    {
        // Write does not validate, so a stored value outside the limits has to be clamped here.
        value = std::clamp(LoadStoredDouble(context.node, key, defaultValue), low, high);
        parameter.property.Write(value);
    }
    // UpdateLength and GetPhaseOffset read GetApplied rather than the property, so a loaded value
    // must reach the applied one before Store refreshes the rate.
    parameter.SyncAppliedValue();
}

} // namespace

YTempoSyncBase::YTempoSyncBase() = default;

YTempoSyncBase::~YTempoSyncBase() = default;

YTempoSync::YTempoSync()
{
    length.property.SetOptions(kLengthNames, kLengthCount);
    type.property.SetOptions(kTypeNames, kTypeCount);
    // Starting ranges for the optional parameters. DefineParameters sets them again only for
    // options that are on; with an option off, UpdateLength, GetPhaseOffset and Store pass over
    // its parameter.
    phase.property.SetRange(0.0, 1.0);
    count.property.SetRange(0, 1);
    modify.property.SetRange(0.0, 1.0);
}

YTempoSync::~YTempoSync() = default;

void YTempoSync::DefineParameters(YParameterOwner* owner)
{
    YString caption = YString::Literal("Synchronization");
    if (!nameSuffix.IsEmpty())
    {
        caption += YString::Literal(" ");
        caption += nameSuffix;
    }
    synchronization.Setup(owner, caption, Suffixed("sync", nameSuffix), YTinyString::Literal(kSynchronizationHelp),
                          false, false);
    synchronization.HostName = YTinyString::Literal("Sync");

    // Length and Type are always present, so the total runs from 2 to 5. Totals of 2 and 4 give a
    // layoutValue of 2, and 3 and 5 give 3; phase with count makes 4, hence 2.
    int32_t parameterCount = 2;
    for (const uint8_t option : {kPhaseOption, kCountOption, kModifyOption})
        parameterCount += (options & option) != 0 ? 1 : 0;
    layoutValue = (parameterCount == 2 || parameterCount == 4) ? 2 : 3;

    length.Setup(owner, YString::Literal("Length"), Suffixed("synclength__", nameSuffix),
                 YTinyString::Literal(kLengthHelp), 9);
    type.Setup(owner, YString::Literal("Type"), Suffixed("synctype", nameSuffix), YTinyString::Literal(kTypeHelp), 0);

    if ((options & kPhaseOption) != 0)
    {
        phase.property.SetRange(0.0, 1.0);
        phase.property.origin = -0.0;
        // Set after the range because SetDefault validates the value it writes against the range
        // in force.
        phase.property.SetDefault(kDefaultPhase);
        phase.Setup(owner, YString::Literal("Phase"), Suffixed("syncphase", nameSuffix),
                    YTinyString::Literal(kPhaseHelp));
    }
    if ((options & kModifyOption) != 0)
    {
        modify.property.SetRange(kModifyMinimum, kModifyMaximum);
        // The origin is a fraction of the range, not a value: halfway between 0.5 and 1.5 lies
        // 1.0, which is the default and leaves the rate unchanged.
        modify.property.origin = 0.5;
        modify.property.SetDefault(1.0);
        modify.Setup(owner, YString::Literal("Modify"), Suffixed("syncmodify", nameSuffix),
                     YTinyString::Literal(kModifyHelp));
        modify.AddNumber = 110300;
    }
    if ((options & kCountOption) != 0)
    {
        count.property.SetRange(kCountMinimum, kCountMaximum);
        count.Setup(owner, YString::Literal("Count"), Suffixed("synccount", nameSuffix),
                    YTinyString::Literal(kCountHelp), 1);
        count.AddNumber = 110300;
    }
}

double YTempoSync::GetLengthRate(int32_t index) noexcept
{
    // An index outside the table takes the nearest end, so 20 gives 128.0.
    return kLengthRates[std::clamp(index, 0, kLengthCount - 1)];
}

double YTempoSync::GetTypeFactor(int32_t index) noexcept
{
    // Unlike the length, an unknown type does not go to the nearest entry but counts as straight.
    return index >= 1 && index < kTypeCount ? kTypeFactors[index] : 1.0;
}

// Length and type multiply the rate, while count and stretch divide it because they lengthen the
// period. A "1 / 4" of type "Tuplets" gives 4 * 1.25 = 5; a count of 2 makes that 2.5, and a
// stretch of 1.25 makes it 2 cycles per whole note.
void YTempoSync::UpdateLength()
{
    double rate = GetLengthRate(length.property.Get()) * GetTypeFactor(type.property.Get());
    // The lower bound of 1 keeps a count of 0 from dividing by zero.
    if ((options & kCountOption) != 0)
        rate /= double(std::max(count.property.Get(), kCountMinimum));
    if ((options & kModifyOption) != 0)
    {
        const double stretch = modify.GetApplied();
        // An unusable stretch is ignored, which keeps the rate positive and finite for the methods
        // that read it.
        if (stretch > 0.0 && std::isfinite(stretch))
            rate /= stretch;
    }
    synchronisedRate = rate;
}

double YTempoSync::GetPhaseOffset() const
{
    return (options & kPhaseOption) != 0 ? phase.GetApplied() : 0.0;
}

void YTempoSync::Synchronize(const YTransportInfo& transport, double& phaseInOut, double& increment,
                             double sampleRate) const
{
    // The negated comparisons also reject NaN. On this return both outputs keep the caller's
    // values. A tempo of 0 passes and gives an increment of 0.
    if (!IsOn() || !(transport.tempo >= 0.0) || !(sampleRate > 0.0) || !(synchronisedRate > 0.0))
        return;
    // A whole note lasts 240 / tempo seconds, being four beats of 60 / tempo. At 120 bpm, a rate
    // of 4 and 48000 Hz the increment is 480 / 11520000, one cycle in 24000 samples.
    increment = transport.tempo * synchronisedRate / (sampleRate * 240.0);
    // While the host is stopped or has no usable position, only the increment follows the tempo
    // and the caller's phase is left as it is.
    if (!transport.IsPlaying() || !(transport.musicalPosition >= 0.0))
        return;
    // The position counts quarter notes, so 0.25 turns it into whole notes: position 6 at a rate
    // of 4 with an offset of 0.25 gives 6.25. The result is not wrapped, so the caller must take
    // the fractional part if it needs one cycle.
    phaseInOut = transport.musicalPosition * 0.25 * synchronisedRate + GetPhaseOffset();
}

int32_t YTempoSync::GetPeriodSamples(double tempo, double sampleRate) const
{
    // Tempo must be above 0 here, because it is a divisor. An answer of 0 means there is no
    // synchronised period.
    if (!IsOn() || !(tempo > 0.0) || !(sampleRate > 0.0) || !(synchronisedRate > 0.0))
        return 0;
    const double period = sampleRate * 240.0 / (tempo * synchronisedRate);
    // Tested before the cast, since converting a double beyond the int32_t limits is undefined;
    // very slow tempos or long notes saturate.
    if (!(period < double(std::numeric_limits<int32_t>::max())))
        return std::numeric_limits<int32_t>::max();
    return int32_t(period);
}

void YTempoSync::Store(YStoreContext& context)
{
    if (context.node == nullptr)
        return;
    bool on = IsOn();
    StoreSparseFlag(context, "Enabled", on, false);
    // Stored as an offset from kWholeNoteIndex, so the index is rebuilt by adding it back after
    // loading.
    int32_t lengthValue = length.property.Get() - kWholeNoteIndex;
    StoreSparseInt(context, "Length", lengthValue, 0);
    int32_t typeValue = type.property.Get();
    StoreSparseInt(context, "Type", typeValue, 0);
    if ((options & kPhaseOption) != 0)
        StoreParameterDouble(context, "Phase", phase, kDefaultPhase, 0.0, 1.0);
    if ((options & kCountOption) != 0)
    {
        int32_t countValue = count.property.Get();
        StoreSparseInt(context, "Count", countValue, 1);
        if (context.IsLoading())
            count.property.Write(std::clamp(countValue, kCountMinimum, kCountMaximum));
    }
    if ((options & kModifyOption) != 0)
        StoreParameterDouble(context, "Modify", modify, 1.0, kModifyMinimum, kModifyMaximum);
    // Storing ends here; the rest moves the loaded locals into the parameters.
    if (context.IsStoring())
        return;
    synchronization.Write(on);
    // Added in 64 bits so that an extreme stored offset cannot overflow before the clamp.
    const int64_t index = int64_t(lengthValue) + kWholeNoteIndex;
    length.property.Write(int32_t(std::clamp<int64_t>(index, 0, kLengthCount - 1)));
    type.property.Write(typeValue >= 0 && typeValue < kTypeCount ? typeValue : 0);
    // Must come last, because the rate depends on the length, type, count and modify values
    // written above.
    UpdateLength();
}

} // namespace corvale
