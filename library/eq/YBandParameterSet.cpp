/*
 * Creates the parameters of every equalizer band from one constant table, then binds them to the
 * bands and registers them with the plug-in in separate steps. DefineParameters has to come first,
 * since it stores the equalizer and fills the parameter list; the other two steps return at once
 * without an equalizer. The equalizer's configuration decides in all three how many rows of a band
 * take part.
 */
#include "eq/YBandParameterSet.h"

#include "core/strings/JoinNameParts.h"
#include "eq/YBandParameter.h"
#include "eq/YIntegratedEqualizer.h"
#include "plugin/YAudioPluginBase.h"

#include <algorithm>
#include <memory>

namespace corvale
{

namespace
{

// Tags that some rows raise the set's tag to.
constexpr int32_t kDetectorTag = 120000;
constexpr int32_t kTransientTag = 150000;

// The values index the tags array in DefineParameters, so the order here and there must stay the
// same.
enum class TagKind : uint8_t
{
    Set,
    Detector,
    Transient,
};

// One row of a band: caption, label, range (none: the range the kind is built with), default,
// smoothed or immediate, and its tag.
struct RowSpec
{
    const char* caption;
    const char* label;
    // When false, minimum and maximum are ignored. The Q row's 0 and 1, for instance, are never
    // applied and the parameter keeps the range it was built with.
    bool hasRange;
    double minimum;
    double maximum;
    // Read for the number rows except Frequency, whose default is computed per band; the switch
    // and the type don't take theirs from here.
    double defaultValue;
    bool smoothed;
    TagKind tag;
};

// Row 0 is the switch; the default of "Frequency" (row 1) spreads the bands over the range.
constexpr RowSpec kRows[YBandParameter::kCount] = {
    {"Enable", "Enable", false, 0.0, 0.0, 1.0, false, TagKind::Set},
    {"Frequency", "Frequency", true, kBandXMin, kBandXMax, 0.0, true, TagKind::Set},
    {"Gain", "Gain", true, kBandYMin, kBandYMax, 0.0, true, TagKind::Set},
    {"Q", "Q", false, 0.0, 1.0, kDefaultBandWidth, true, TagKind::Set},
    {"Type", "Type", false, 0.0, 0.0, 0.0, false, TagKind::Set},
    {"Harmonics", "Harmonics", true, -1.0, 1.0, 0.0, false, TagKind::Set},
    {"Harmonics semitones", "Semitones", true, 1.0, 48.0, 12.0, false, TagKind::Set},
    {"Dynamics", "Dynamics", true, -24.0, 24.0, 0.0, true, TagKind::Set},
    {"Attack", "Attack", true, 0.0, 1.0, 0.0, false, TagKind::Set},
    {"Release", "Release", true, 0.0, 10.0, 0.0, false, TagKind::Set},
    {"RMS Length", "RMS Length", true, 0.0, 1.0, 0.002, false, TagKind::Detector},
    {"Peak hold", "Peak hold", true, 0.0, 1.0, 0.002, false, TagKind::Detector},
    {"Threshold", "Threshold", true, 0.0, 1.0, 0.0, false, TagKind::Set},
    {"Level gain", "Level gain", true, -24.0, 24.0, 0.0, false, TagKind::Detector},
    {"Link channels", "Link channels", false, 0.0, 1.0, 1.0, false, TagKind::Detector},
    {"Detector delay", "Detector delay", true, 0.0, 1.0, 0.0, false, TagKind::Detector},
    {"Transient", "Transient", true, 0.0, 1.0, 0.0, false, TagKind::Transient},
};

// What every row shares after its kind's set-up: label, tag, host visibility, timing flags and
// the equalizer.
template <typename Parameter>
void FinishRow(Parameter& parameter, const RowSpec& row, int32_t tag, bool automatable, YEqualizerModel* equalizer)
{
    parameter.HostName = YTinyString(row.label);
    parameter.AddNumber = uint32_t(tag);
    // All three bits are cleared first, so that a row ends up with exactly one of smoothed and
    // immediate and is automatable only on request, whatever its kind's Setup left there. Other
    // flags are kept. This is why FinishRow is called after Setup.
    uint32_t flags = parameter.Flags & ~uint32_t(YParameter::kSmoothed | YParameter::kImmediate | YParameter::kAutomatable);
    flags |= row.smoothed ? YParameter::kSmoothed : YParameter::kImmediate;
    if (automatable)
        flags |= YParameter::kAutomatable;
    parameter.Flags = flags;
    parameter.Equalizer = equalizer;
}

// A number row: range, default, the property parameters' set-up without owner or stored key.
template <typename Parameter>
void SetupNumberRow(Parameter& parameter, const RowSpec& row, double defaultValue, const YString& name)
{
    auto& property = parameter.property;
    // The range goes in before the default, so that the value is written under the row's own
    // limits.
    if (row.hasRange)
        property.SetRange(std::min(row.minimum, row.maximum), std::max(row.minimum, row.maximum));
    property.defaultValue = defaultValue;
    // Written only when the property holds something else, which spares a needless write.
    if (property.Get() != defaultValue)
        property.Write(defaultValue);
    parameter.Setup(nullptr, name, YString::Literal("~"), YTinyString());
}

} // namespace

YBandParameterSet::YBandParameterSet() = default;

YBandParameterSet::~YBandParameterSet() = default;

int32_t YBandParameterSet::GetRowCount() const noexcept
{
    // Without an equalizer the plain count of 7 applies.
    const bool dynamic = Equalizer != nullptr && Equalizer->GetConfiguration() == YEqualizerConfiguration::Dynamic;
    return dynamic ? YBandParameter::kCount : YBandParameter::kPlainCount;
}

// Starts over on each call: the list is emptied and filled again, so bands must be bound and
// parameters registered afterwards. An empty prefix keeps the one already set.
void YBandParameterSet::DefineParameters(YEqualizerModel& equalizer, const YString& prefix)
{
    // Stored before GetRowCount is called below, which reads the configuration through this
    // pointer and would otherwise answer for an earlier equalizer or none.
    Equalizer = &equalizer;
    if (!prefix.IsEmpty())
        Prefix = prefix;
    Parameters.SetCount(0);

    // Indexed by TagKind. The larger value wins, so a set tag of 130000 gives 130000 for plain and
    // detector rows but 150000 for the transient row.
    const int32_t tags[] = {Tag, std::max(Tag, kDetectorTag), std::max(Tag, kTransientTag)};
    const bool automatable = Automatable;
    // A negative band count yields no bands, and one above kMaxEqualizerBands is cut to it.
    const int32_t bandCount = std::clamp(equalizer.bandCount, 0, kMaxEqualizerBands);
    const int32_t rowCount = GetRowCount();
    const YNameIndexBase& typeNames = GetBandTypeNames(equalizer.GetConfiguration());
    YEqualizerModel* const owner = &equalizer;

    for (int32_t n = 1; n <= bandCount; ++n)
    {
        YString suffix(YString::Literal(" "));
        suffix.Append(YString::FromInteger(n).GetRef());
        // The parameter name carries the one-based band number, as in "Gain 3", while FinishRow
        // gives the host name from the label without it.
        auto nameOf = [&](int32_t row) {
            YString name(kRows[row].caption);
            name.Append(suffix.GetRef());
            return name;
        };
        auto tagOf = [&](int32_t row) { return tags[int32_t(kRows[row].tag)]; };

        YBandParameter& p = *Parameters.Add(new YBandParameter());

        p.Setup(nullptr, nameOf(0), YString::Literal("~"), YTinyString(), true, 0, 0);
        FinishRow(p, kRows[0], tagOf(0), automatable, owner);

        // Spreads the defaults evenly inside the range and leaves both ends free. With four bands
        // they lie at 1/5, 2/5, 3/5 and 4/5 of the way from kBandXMin to kBandXMax.
        const double frequency = kBandXMin + (kBandXMax - kBandXMin) * double(n) / double(bandCount + 1);
        SetupNumberRow(p.frequency, kRows[1], frequency, nameOf(1));
        FinishRow(p.frequency, kRows[1], tagOf(1), automatable, owner);
        SetupNumberRow(p.gain, kRows[2], kRows[2].defaultValue, nameOf(2));
        FinishRow(p.gain, kRows[2], tagOf(2), automatable, owner);
        SetupNumberRow(p.width, kRows[3], kRows[3].defaultValue, nameOf(3));
        FinishRow(p.width, kRows[3], tagOf(3), automatable, owner);

        // The options depend on the configuration and are set before Setup, which is given index 0
        // into them.
        p.type.property.SetOptions(typeNames.GetNames(), typeNames.GetCount());
        p.type.Setup(nullptr, nameOf(4), YString::Literal("~"), YTinyString(), 0);
        FinishRow(p.type, kRows[4], tagOf(4), automatable, owner);

        SetupNumberRow(p.harmonics, kRows[5], kRows[5].defaultValue, nameOf(5));
        FinishRow(p.harmonics, kRows[5], tagOf(5), automatable, owner);
        SetupNumberRow(p.harmonicsSemitones, kRows[6], kRows[6].defaultValue, nameOf(6));
        FinishRow(p.harmonicsSemitones, kRows[6], tagOf(6), automatable, owner);
        // In the plain configuration the remaining members exist but get no name, tag or equalizer
        // here, and no subscription to detector time changes. GetRowCount keeps the later steps
        // away from them too.
        if (rowCount <= YBandParameter::kPlainCount)
            continue;

        // Generic because the members have different parameter types; the row number passed must
        // be the member's place in kRows.
        auto number = [&](auto& parameter, int32_t row) {
            SetupNumberRow(parameter, kRows[row], kRows[row].defaultValue, nameOf(row));
            FinishRow(parameter, kRows[row], tagOf(row), automatable, owner);
        };
        number(p.dynamics, 7);
        number(p.attack, 8);
        number(p.release, 9);
        number(p.rmsLength, 10);
        number(p.peakHold, 11);
        number(p.threshold, 12);
        number(p.levelGain, 13);
        number(p.linkChannels, 14);
        number(p.detectorDelay, 15);
        number(p.transient, 16);
        // Longer detector times need more storage, which only the GUI thread makes.
        for (YParameterBase* timing : {static_cast<YParameterBase*>(&p.rmsLength), static_cast<YParameterBase*>(&p.peakHold),
                                       static_cast<YParameterBase*>(&p.detectorDelay)})
            timing->ChangedLater.Subscribe(owner, &YEqualizerModel::OnDetectorTimeChanged);
    }
}

void YBandParameterSet::BindBands()
{
    if (Equalizer == nullptr)
        return;
    const bool withDynamics = GetRowCount() > YBandParameter::kPlainCount;
    // The smallest of the three counts keeps every index valid: with 8 parameter sets but only 6
    // band objects, the first 6 are bound and the rest stay as they are.
    const int32_t count = std::min({Equalizer->bandCount, Parameters.Count(), Equalizer->bands.Count()});
    for (int32_t i = 0; i < count; ++i)
        Parameters[i]->BindBand(*Equalizer->bands[i], withDynamics);
}

// Adds parameters band by band and, within a band, in row order. In the plain configuration the
// gain of band 2 follows the 7 rows of band 1 and two of its own, so it is the tenth one added.
void YBandParameterSet::AddParameters(YAudioPluginBase& plugin)
{
    if (Equalizer == nullptr)
        return;
    const int32_t rowCount = GetRowCount();
    const int32_t count = std::min(Equalizer->bandCount, Parameters.Count());
    for (int32_t i = 0; i < count; ++i)
    {
        YString group(YString::Literal("EQ "));
        group.Append(YString::FromInteger(i + 1).GetRef());
        group = JoinNameParts(Prefix, group);
        YBandParameter& parameter = *Parameters[i];
        // The plug-in receives addresses of members inside this set's YBandParameter objects, not
        // separate allocations, so those objects have to outlive its use of them.
        for (int32_t row = 0; row < rowCount; ++row)
            plugin.AddParameter(&parameter.GetRow(row), group);
    }
}

} // namespace corvale
