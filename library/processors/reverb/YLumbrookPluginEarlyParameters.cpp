/*
 * Sets up the parameters of the reverb's early-reflection generators and keeps the taps graphs in
 * the editor in step with them. DefineEarlyParameters runs one shared routine per generator, which
 * defines the panel, the number parameters, the two filters and finally the taps, whose default
 * times and levels come from a seeded random sequence. The graph points hold pointers to the tap
 * parameters, so the graph and the parameters work on the same values. Later changes take two
 * paths: complexity, length and the monophonic switch lead to UpdateTapsGraphs, which works out
 * afresh which points are shown, while a changed tap only repaints the displays that exist.
 */
#include "processors/reverb/YLumbrookPlugin.h"
#include "processors/YLumbrookDefinitions.h"

#include "core/numbers/YRandomGenerator.h"
#include "plugin/configuration/YPresetManagerPluginGroupBase.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace corvale
{

namespace
{

using namespace lumbrook_definitions;

// The position in this table is the mode's index, so reordering the entries changes which mode an
// index means. The number of entries is passed by hand where the options are set and has to change
// together with the table.
const char* const kModeOptions[] = {"Direct", "Diffuser", "Room", "Reverb 1", "Reverb 2", "Canyon", "Ringer"};

// The help texts are built from adjacent string literals that the compiler joins without a
// separator, so a piece that ends in the middle of a sentence needs its own trailing space.
constexpr const char* kEarlyPanelHelp =
    "<name>Early panel</name> contains parameters of the Early reflections generator. It is based on a "
    "complex delay system, which you can access directly, or you can let the plugin generate the features "
    "automatically, analyzer an impulse response file etc. Early reflections describe the room properties "
    "and their purpose is usually to give some initial punch and width to the sound. It is often complicated "
    "to set them up manually, as the taps need to follow specific rules, otherwise strong artifacts, "
    "typically comb-filtering, may occur, therefore it is often advantageous to let the plugin generate them "
    "automatically.";
constexpr const char* kComplexityHelp =
    "<name>Complexity</name> controls the number of early reflections. The more reflections, the more CPU it "
    "requires, but the more dense the early reflections can be. With modes other than <value>Direct</value> "
    "it is often enough to have just a few reflections.";
constexpr const char* kLengthHelp =
    "<name>Length</name> controls the length of the early reflection interval, basically the time until the "
    "last early reflection arives to the listener. It generally controls the room size, which is especially "
    "advantageous since it is independent on the late reflection time, hence you can create a big room with "
    "short ambience for example.";
constexpr const char* kDecayHelp =
    "<name>Decay</name> controls the level of the reflections with increasing time. By lowering the decay "
    "you can make the reflections, which arrive later, sound less prominent, which is natural, however it "
    "also shortens them early reverberation section. By increasing the decay towards 0dB you can make all "
    "reflections similar in loudness, providing less natural sound, which can however provide some sort of "
    "tightness often useful when mixing.";
constexpr const char* kDeformHelp = "<name>Deform</name> skews the delay times, which in effect changes the "
                                    "character/shape of the virtual room.";
constexpr const char* kPredelayHelp =
    "<name>Predelay</name> defines the initial delay before the generator response, which simulates the "
    "space between the sound source and the listener. There is also a global predelay, which delays the "
    "whole output of the plugin generated signal. This one delays only the output of this early reflections "
    "generator however and can be used to control the timing of each generator.";
constexpr const char* kMonophonicHelp =
    "<name>Monophonic</name> button switches to/from single channel mode, where the reflections graph "
    "contains only one set of taps and these are used for all channels. In such mode no stereo expansion "
    "will occur and usually the stereo width is actually lowered.";
constexpr const char* kModulationPanelHelp =
    "<name>Modulation panel</name> contains the moduation parameters for this generator. When this is "
    "disabled, the processor is taking the input signal directly. If you enable it, the input signal is "
    "modulated first, which often provides a pleasing evolving character at the expense of additional CPU "
    "requirements. It also effectively diminishes the possibility of comb filtering.";

constexpr const char* kVolumeHelp = "<name>Volume</name> controls the level of the output of this generator.";
constexpr const char* kPanoramaHelp =
    "<name>Panorama</name> controls the panorama applied to the output of this generator.";
constexpr const char* kInvertHelp =
    "<name>Invert</name> inverts the phase of the signal from this module. Combined with the dry signal "
    "under "
    "<reference>Dry/Wet</reference> it may cancel parts of it, or avoid such cancellation.";
constexpr const char* kDepthHelp = "<name>Depth</name> controls the depth of the input modulation.";
constexpr const char* kRateHelp = "<name>Rate</name> controls the speed of the input modulation.";
constexpr const char* kHighPassHelp =
    "<name>High-pass panel</name> contains the optional high-pass filter on the output of this generator.";
constexpr const char* kLowPassHelp =
    "<name>Low-pass panel</name> contains the optional low-pass filter on the output of this generator.";
constexpr const char* kFrequencyHelp = "<name>Frequency</name> controls the cut-off frequency of the filter.";
constexpr const char* kQHelp = "<name>Q</name> controls the resonance of the filter.";

// The captions and identifiers of every early generator's taps ("Early 0 Channel 1 Tap 5 Time" and
// "Early0Channel1Tap5Time", with the 0-based generator, channel and tap), made once per process:
// the taps of every instance view the same texts instead of holding copies.
class YEarlyTapNames
{
public:
    static const YEarlyTapNames& Get()
    {
        // A function-local static is built by the first call, and C++ makes concurrent first
        // callers wait until it is complete. The object is const and lives until the process ends,
        // so the text pointers handed out below stay valid.
        static const YEarlyTapNames names;
        return names;
    }

    // kind 0 is the time, 1 the level.
    YString Caption(int32_t generator, int32_t channel, int32_t tap, int32_t kind) const
    {
        // The pointer leads into the string held in the table, so the tables must not be resized
        // or edited once the constructor has finished.
        return YString::Literal(captions[size_t(Position(generator, channel, tap, kind))].c_str());
    }
    YString Identifier(int32_t generator, int32_t channel, int32_t tap, int32_t kind) const
    {
        return YString::Literal(identifiers[size_t(Position(generator, channel, tap, kind))].c_str());
    }

private:
    static constexpr int32_t kKinds = 2;

    YEarlyTapNames()
    {
        const char* const suffixes[kKinds] = {"Time", "Level"};
        // With 4 generators, 2 sets of 64 taps and 2 kinds this makes 4 x 2 x 64 x 2 = 1024 names
        // in each table.
        const size_t count = size_t(YLumbrookPlugin::kEarlyGeneratorCount) * YReverbEarlyGenerator::kTapSets *
                             YReverbEarlyGenerator::kTapsPerSet * kKinds;
        // Both tables get their full size before the loops, which then write by position instead
        // of appending. That keeps the fill and the lookups on the one formula in Position.
        captions.resize(count);
        identifiers.resize(count);
        for (int32_t g = 0; g < YLumbrookPlugin::kEarlyGeneratorCount; ++g)
            for (int32_t c = 0; c < YReverbEarlyGenerator::kTapSets; ++c)
                for (int32_t t = 0; t < YReverbEarlyGenerator::kTapsPerSet; ++t)
                    for (int32_t kind = 0; kind < kKinds; ++kind)
                    {
                        const std::string stem =
                            "Early " + std::to_string(g) + " Channel " + std::to_string(c) + " Tap " + std::to_string(t);
                        const size_t position = size_t(Position(g, c, t, kind));
                        captions[position] = stem + " " + suffixes[kind];
                        // The identifier is the caption without its spaces: a character with code
                        // 32 or below is dropped. The cast to unsigned char keeps bytes above 127
                        // from comparing as negative numbers where char is signed.
                        for (const char unit : captions[position])
                            if (static_cast<unsigned char>(unit) > 32)
                                identifiers[position].push_back(unit);
                    }
    }
    // Maps the four indices to one dense position, with the kind varying fastest, then the tap,
    // the channel and the generator. Generator 0, channel 1, tap 5, level gives ((0 x 2 + 1) x 64
    // + 5) x 2 + 1 = 139. Nothing checks the arguments, so each must lie within its own range.
    static int32_t Position(int32_t generator, int32_t channel, int32_t tap, int32_t kind) noexcept
    {
        return ((generator * YReverbEarlyGenerator::kTapSets + channel) * YReverbEarlyGenerator::kTapsPerSet + tap) *
                   kKinds +
               kind;
    }

    std::vector<std::string> captions;
    std::vector<std::string> identifiers;
};

// The seed of the default taps of the first early generator; each later one adds its index. The
// taps are drawn from a sequence of their own, so that every instance starts with the same early
// reflections and a reloaded state (which rebuilds them) sounds as saved.
constexpr uint64_t kEarlyTapsSeed = 0x5DEECE66DULL;

// One draw of the taps' sequence: its upper 32 bits, as the framework's generator gives them.
uint32_t DrawEarlyTap(uint64_t& state) noexcept
{
    // The state advances before it is read, so the seed itself is never returned as a draw. The
    // shift then drops the lowest 16 bits of the new state.
    state = YRandomGenerator::Step(state);
    return static_cast<uint32_t>(state >> 16);
}

// Shared by the time and the level parameter of a tap, which differ in type, range and default but
// need the same flags.
template <typename Parameter>
void DefineTap(YLumbrookPlugin& plugin, Parameter& parameter, const YString& caption, const YString& identifier,
               double minimum, double maximum, double defaultValue, bool automateTaps)
{
    SetRange(parameter, minimum, maximum, defaultValue);
    parameter.Setup(&plugin, caption, identifier, YTinyString());
    parameter.ViewFlags |= kView01;
    // Clearing these bits after Setup makes this the last word on them. Only the listed bit can
    // come back, when automateTaps is set; the automatable and stored bits stay off either way.
    parameter.Flags &= ~uint32_t(YParameter::kListed | YParameter::kAutomatable | YParameter::kStored);
    if (automateTaps)
        parameter.Flags |= YParameter::kListed;
}

// Defines everything that belongs to one generator, in the order its parameters are set up. The
// index runs from 0 to kEarlyGeneratorCount - 1; the generator at index 0 differs in its tab, its
// view flag and the last argument of its panel's Setup.
void DefineEarlyGenerator(YLumbrookPlugin& plugin, int32_t index, bool automateTaps)
{
    YReverbEarlyGenerator& g = plugin.earlyGenerators[index];
    // Captions and identifiers of the generator's own parameters count from 1, so index 0 uses
    // \"ER 1\" and \"ComplexityE1\". The taps further down are named with the 0-based index
    // instead.
    const int32_t n = index + 1;

    // The tab: the first generator's is stored under "Tab", the others are not stored.
    if (index == 0)
    {
        g.tab.Initialize(&plugin, Numbered("ER ", n), Text("Tab"), YTinyString());
        g.tab.Flags |= YParameter::kNotListed;
        // Keeps the top two bits that Initialize left and replaces the lower six with 0x3A.
        g.tab.tabFlags = uint8_t((g.tab.tabFlags & 0xC0) | 0x3A);
        g.tab.tabSetting = 0;
        g.tab.tabIndex = 0;
    }
    else
    {
        g.tab.Setup(&plugin, Numbered("ER ", n));
    }
    // Applies to all tabs: bit 0x10 goes off and bit 0x01 goes on. For the first tab the lower six
    // bits thus change from 0x3A to 0x2B, so this step has to come after the branch above.
    g.tab.tabFlags = uint8_t((g.tab.tabFlags & ~0x11) | 0x01);
    // A pointer to a member of the same generator. It stays valid because the plug-in holds its
    // generators by value.
    g.tab.panelSwitch = &g.early;

    // The generator's panel and its preset group.
    g.early.Setup(&plugin, Numbered("Early reflections ", n), Numbered("Early", n), Help(kEarlyPanelHelp),
                  false, index == 0);
    g.early.Flags &= ~uint32_t(YParameter::kMarksOwnerChanged);
    g.early.switchFlags |= 0x02;
    // The bit is set or cleared explicitly in both cases, so the result does not depend on what
    // Setup left in ViewFlags.
    if (index == 0)
        g.early.ViewFlags |= kView40;
    else
        g.early.ViewFlags &= uint8_t(~kView40);
    // The group name carries no generator number, unlike the identifiers above, so all the early
    // panels attach under the same name.
    YPresetManagerPluginGroupBase::Attach(g.early, Text("YLumbrookEarly"), kPresetGroupNumber);

    constexpr uint32_t deferred = YParameter::kMarksOwnerChanged;
    constexpr uint32_t smoothed = YParameter::kSmoothed;

    g.mode.property.SetOptions(kModeOptions, 7);
    g.mode.Setup(&plugin, Text("Mode"), Numbered("ModeE", n), SharedHelp("Reverb_ER_Mode"), 0);
    g.mode.Flags &= ~deferred;
    g.mode.property.listFlags |= 0x02;

    DefineNumber(g.complexity, &plugin, "Complexity", Numbered("ComplexityE", n), Help(kComplexityHelp), 1.0,
                 64.0, 30.0, smoothed, deferred);
    // Complexity, length and the monophonic switch are the parameters that UpdateTapsGraphs reads,
    // so these three subscribe to the callback. A further parameter that should affect the graph
    // needs both a subscription and a use there.
    g.complexity.ChangedLater.Subscribe(&plugin, &YLumbrookPlugin::OnEarlyTapsChanged);
    DefineNumber(g.length, &plugin, "Length", Numbered("LengthE", n), Help(kLengthHelp), 0.001, 1.0, 0.1,
                 kFlag4000 | YParameter::kImmediate, deferred);
    g.length.ChangedLater.Subscribe(&plugin, &YLumbrookPlugin::OnEarlyTapsChanged);
    DefineNumber(g.decay, &plugin, "Decay", Numbered("DecayE", n), Help(kDecayHelp), -60.0, 60.0, -10.0,
                 smoothed, deferred);
    DefineNumber(g.deform, &plugin, "Deform", Numbered("DeformE", n), Help(kDeformHelp), -1.0, 1.0, 0.0,
                 smoothed, deferred);
    DefineNumber(g.predelay, &plugin, "Predelay", Numbered("PredelayE", n), Help(kPredelayHelp), 0.0, 1.0,
                 0.0, kFlag4000, deferred);
    DefineNumber(g.volume, &plugin, "Volume", Numbered("VolumeE", n), Help(kVolumeHelp), 0.0, 2.0, 1.0, 0,
                 deferred);
    DefineNumber(g.panorama, &plugin, "Panorama", Numbered("PanoramaE", n), Help(kPanoramaHelp), -1.0, 1.0,
                 0.0, 0, deferred | kFlag0080);
    // The origin is a fraction of the range and marks the neutral value 0: in a range from -1 to 2
    // that is (0 - (-1)) / (2 - (-1)) = 1/3. It has to be worked out again if the limits change.
    g.widening.property.origin = 1.0 / 3.0;
    DefineNumber(g.widening, &plugin, "Widening", Numbered("WideningE", n), SharedHelp("P_Widening"), -1.0,
                 2.0, 0.0, 0, deferred);
    DefineNumber(g.cross, &plugin, "Cross", Numbered("CrossE", n), SharedHelp("Reverb_Cross"), 0.0, 2.0, 0.0,
                 0, deferred);
    DefineNumber(g.input, &plugin, "Input", Numbered("InputE", n), SharedHelp("Reverb_Input"), 0.0, 2.0, 0.0,
                 0, deferred);
    DefineNumber(g.output, &plugin, "Output", Numbered("OutputE", n), SharedHelp("Reverb_Output"), 0.0, 2.0,
                 1.0, 0, deferred);

    g.monophonic.Setup(&plugin, Text("Monophonic"), Numbered("MonophonicE", n), Help(kMonophonicHelp), false,
                       1, 0);
    g.monophonic.Flags &= ~deferred;
    g.monophonic.ChangedLater.Subscribe(&plugin, &YLumbrookPlugin::OnEarlyTapsChanged);
    g.invert.Setup(&plugin, Text("Invert"), Numbered("InvertE", n), Help(kInvertHelp), false, 1, 0);
    g.invert.Flags &= ~deferred;

    g.modulationSwitch.Setup(&plugin, Text("Modulation"), Numbered("ModulationE", n),
                             Help(kModulationPanelHelp), false, false);
    g.modulationSwitch.Flags &= ~deferred;
    MakeSubPanel(g.modulationSwitch, kModulationColour);
    DefineNumber(g.modulationDepth, &plugin, "Depth", Numbered("ModulationDepthE", n), Help(kDepthHelp), 0.0,
                 1.0, 0.5, smoothed, deferred);
    DefineNumber(g.modulationRate, &plugin, "Rate", Numbered("ModulationRateE", n), Help(kRateHelp), 0.01,
                 10.0, 0.2, 0, deferred);

    g.highPass.Setup(&plugin, Text("High-pass"), Numbered("HPE", n), Help(kHighPassHelp), true, false);
    g.highPass.Flags &= ~deferred;
    MakeSubPanel(g.highPass, kFilterColour);
    // The limits are logarithms of the frequency, not hertz. The high-pass starts at the bottom of
    // the range and the low-pass below at the top, so with default settings each filter cuts at
    // the outer edge of the range.
    DefineNumber(g.highPassFrequency, &plugin, "Frequency", Numbered("HPEF", n), Help(kFrequencyHelp),
                 kLog20Hz, kLog20kHz, kLog20Hz, 0, deferred);
    DefineNumber(g.highPassQ, &plugin, "Q", Numbered("HPEQ", n), Help(kQHelp), 0.05, 100.0, kDefaultQ, 0, 0);

    g.lowPass.Setup(&plugin, Text("Low-pass"), Numbered("LPE", n), Help(kLowPassHelp), true, false);
    g.lowPass.Flags &= ~deferred;
    MakeSubPanel(g.lowPass, kFilterColour);
    DefineNumber(g.lowPassFrequency, &plugin, "Frequency", Numbered("LPEF", n), Help(kFrequencyHelp),
                 kLog20Hz, kLog20kHz, kLog20kHz, 0, deferred);
    // Puts the origin at the upper end of the range, where the low-pass has its default.
    g.lowPassFrequency.property.origin = 1.0;
    DefineNumber(g.lowPassQ, &plugin, "Q", Numbered("LPEQ", n), Help(kQHelp), 0.05, 100.0, kDefaultQ, 0, 0);

    // The taps' panel head: not listed, no group boundary.
    g.tapsSwitch.Setup(&plugin, Text("Taps"), YString(), YTinyString(), false);
    g.tapsSwitch.ViewFlags = uint8_t((g.tapsSwitch.ViewFlags & ~YParameter::kGroupHead) | kView01);
    g.tapsGraph.radiusSetting = 5;

    // The taps, channel 0's then channel 1's, each time before its level. They are stored by the
    // generator's own taps store, not as parameters; the host sees them only when the product
    // asks for it, and never automates them.
    uint64_t tapState = (kEarlyTapsSeed + uint64_t(index)) & YRandomGenerator::kStateMask;
    // One random state runs through both loops, two draws per tap, so channel 0 uses the first 128
    // draws and channel 1 starts with the 129th. An added, removed or reordered draw changes the
    // default of every tap after it.
    for (int32_t c = 0; c < YReverbEarlyGenerator::kTapSets; ++c)
    {
        for (int32_t t = 0; t < YReverbEarlyGenerator::kTapsPerSet; ++t)
        {
            // The points of both sets lie in one array, set 0 first: channel 1, tap 5 is point 1 x
            // 64 + 5 = 69. UpdateTapsGraphs relies on the same layout.
            YTapPoint& point = g.tapsGraph.points[c * YReverbEarlyGenerator::kTapsPerSet + t];
            point.owner = &plugin;
            point.x = &g.Time(c, t);
            point.y = &g.Level(c, t);
            point.colour = YTapRecords::kSetColours[c];

            const YEarlyTapNames& names = YEarlyTapNames::Get();
            // Time and level are drawn in two separate statements, which fixes their order. Within
            // a single call the order in which arguments are evaluated would be up to the
            // compiler, and the defaults could differ between builds.
            DefineTap(plugin, g.Time(c, t), names.Caption(index, c, t, 0), names.Identifier(index, c, t, 0), 0.0, 1.0,
                      YEarlyTapParameters::TimeFromDraw(DrawEarlyTap(tapState)), automateTaps);
            DefineTap(plugin, g.Level(c, t), names.Caption(index, c, t, 1), names.Identifier(index, c, t, 1), -1.0,
                      1.0, YEarlyTapParameters::LevelFromDraw(DrawEarlyTap(tapState)), automateTaps);
        }
    }
    g.tapsGraph.firstOptions |= 0x80;
}

} // namespace

void YLumbrookPlugin::DefineEarlyParameters()
{
    // Only the lowest bit of the switch counts. The options have to be filled in before this runs,
    // because the taps' listed flag is decided here, once, for all generators.
    const bool automateTaps = (options.featureSwitches.lumbrookAutomateTaps & 1) != 0;
    for (int32_t i = 0; i < kEarlyGeneratorCount; ++i)
        DefineEarlyGenerator(*this, i, automateTaps);
}

// Recomputes every generator, whichever one changed, and can be repeated freely: the flags are
// simply written again and an existing display is kept.
void YLumbrookPlugin::UpdateTapsGraphs()
{
    for (YReverbEarlyGenerator& g : earlyGenerators)
    {
        const double complexity = std::ceil(g.complexity.property.Get());
        // Converting a double that does not fit into int32_t is undefined, so the range is tested
        // first. NaN fails both comparisons and becomes INT32_MIN, which shows no taps. A
        // complexity of 12.3 is rounded up to 13 and shows taps 0 to 12.
        int32_t shown =
            complexity >= -2147483648.0 && complexity <= 2147483647.0 ? int32_t(complexity) : INT32_MIN;
        // Only the upper end needs a limit, since it keeps the count within a set. A zero or
        // negative count enables nothing, because t starts at 0.
        shown = shown < YReverbEarlyGenerator::kTapsPerSet ? shown : YReverbEarlyGenerator::kTapsPerSet;
        const bool monophonic = g.monophonic.IsOn();
        for (int32_t t = 0; t < YReverbEarlyGenerator::kTapsPerSet; ++t)
        {
            g.tapsGraph.points[t].enabled = t < shown ? 1 : 0;
            g.tapsGraph.points[YReverbEarlyGenerator::kTapsPerSet + t].enabled =
                t < shown && !monophonic ? 1 : 0;
        }
        // The display is made on the first pass that finds a factory. Without one the pointer
        // stays null, the point flags are still kept up to date, and the next call tries again.
        if (g.tapsDisplay == nullptr)
        {
            if (const YTapsGraphDisplayFactory factory = GetTapsGraphDisplayFactory())
            {
                g.tapsDisplay.reset(factory(g.tapsGraph.points, YTapRecords::kPoints, g.tapsGraph.radiusSetting));
                // A moved tap repaints the graphs; with no graph there is nothing to tell.
                for (int32_t c = 0; c < YReverbEarlyGenerator::kTapSets; ++c)
                    for (int32_t t = 0; t < YReverbEarlyGenerator::kTapsPerSet; ++t)
                    {
                        g.Time(c, t).ChangedLater.SubscribeOnce(this, &YLumbrookPlugin::InvalidateEarlyGraphs);
                        g.Level(c, t).ChangedLater.SubscribeOnce(this, &YLumbrookPlugin::InvalidateEarlyGraphs);
                    }
            }
        }
        // Comes after the creation step so that a new display gets its time range in the same
        // pass. It also runs for an existing display, which is how a changed length reaches the
        // graph.
        if (g.tapsDisplay != nullptr)
            g.tapsDisplay->SetTimeRange(g.length.GetApplied());
    }
}

void YLumbrookPlugin::OnEarlyTapsChanged(const YParameterEventPayload&)
{
    // The payload is not needed to find the generator concerned, because the update covers all of
    // them.
    UpdateTapsGraphs();
}

// A moved tap changes neither the number of points shown nor the time range, so a repaint is
// enough and the flags are left alone. The payload is ignored, so every existing display repaints,
// and generators without one are skipped.
void YLumbrookPlugin::InvalidateEarlyGraphs(const YParameterEventPayload&)
{
    for (YReverbEarlyGenerator& g : earlyGenerators)
        if (g.tapsDisplay != nullptr)
            g.tapsDisplay->Invalidate();
}

} // namespace corvale
