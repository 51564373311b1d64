// The modulator's shape set, envelope parameter group and pitch shift: their place in the
// plug-in's table, their version numbers, the shape set's optional block, the stored shift keys and
// the shift of the detected pitch.
#include "ModulatorPluginSupport.h"
#include "ModulatorsTestSupport.h"

#include "core/maps/YHashedName.h"
#include "io/store/YStoreContext.h"
#include "io/store/YStoreKeys.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace corvale
{
namespace lfo_parameter_sets_test
{
namespace
{

using test::ModulatorPlugin;
using Modulator = YAudioPlugin::YLFO;

// The enum's value is the bit's position, so several switches combine with | into one
// productSwitches mask. The shift is defined only for values below 32.
constexpr uint32_t Switch(YProductSwitch which) { return 1u << uint32_t(which); }

// The table's names below "Modulators - Mod n - ", in table order, without that prefix.
std::vector<std::string> ModulatorNames(ModulatorPlugin& plugin, int32_t n)
{
    // The closing " - " belongs to the prefix: without it the search for modulator 1 would also
    // take the names of "Mod 10" and up.
    const std::string prefix = "Modulators - Mod " + std::to_string(n) + " - ";
    std::vector<std::string> names;
    for (int32_t i = 0; i < plugin.GetParameterCount(); ++i)
    {
        const std::string name(plugin.GetRecord(i).name);
        // Searching backwards from position 0 can match only at index 0, so this is a test for a
        // prefix and not for the text anywhere in the name.
        if (name.rfind(prefix, 0) == 0)
            names.push_back(name.substr(prefix.size()));
    }
    return names;
}

// The names that follow `after` directly, as many as expected holds.
std::vector<std::string> NamesAfter(const std::vector<std::string>& names, const std::string& after, size_t count)
{
    // The first match decides. A name in last place gives an empty list, because the begin and end
    // of the copied range then coincide.
    for (size_t i = 0; i < names.size(); ++i)
    {
        // The end is clamped to the table: with 10 names, a match at index 7 and a count of 5, the
        // range runs from 8 to min(10, 13) = 10 and holds two names. A list that is too short then
        // fails the comparison instead of being read past its end.
        if (names[i] == after)
            return std::vector<std::string>(names.begin() + std::ptrdiff_t(i + 1),
                                            names.begin() + std::ptrdiff_t(std::min(names.size(), i + 1 + count)));
    }
    // A missing anchor name also gives an empty list, which no caller's expectation equals, so the
    // comparison fails there.
    return {};
}

// A missing name comes back as a negative index. EXPECT_GE records that failure and lets the test
// go on, so the index is raised to 0 and the returned reference is to the table's first parameter.
// The plug-in must have been started, so that there is a table to look in.
YParameter& Parameter(ModulatorPlugin& plugin, const std::string& name)
{
    const int32_t index = plugin.FindParameter(YString(name.c_str()));
    EXPECT_GE(index, 0) << name;
    return *plugin.GetParameter(std::max(index, 0));
}

TEST(YLFOParameterSetsTest, ShapeEnvelopeGroupAndShiftJoinTheTableInOrderWithTheirVersions)
{
    // Fourteen envelope names and then the first name of the group behind them, so that a
    // parameter added at the end of the envelope group is noticed as well as a missing or moved
    // one.
    const std::vector<std::string> group = {
        "Envelope - Delay",        "Envelope - Attack",       "Envelope - Hold",         "Envelope - Decay",
        "Envelope - Release",      "Envelope - Tremolo fade-in", "Envelope - Sustain",   "Envelope - Smoothing",
        "Envelope - Hold level",   "Envelope - Tremolo",      "Envelope - Attack shape", "Envelope - Decay shape",
        "Envelope - Release shape", "Envelope - Tremolo rate", "Randomizer - LFO modulation"};
    // The table depends on the audio inputs: with none there is no side-chain and no pitch group,
    // so both layouts are walked.
    for (const int32_t buses : {0, 2})
    {
        SCOPED_TRACE(buses);
        ModulatorPlugin plugin(buses);
        plugin.Start();
        const std::vector<std::string> names = ModulatorNames(plugin, 1);
        const bool audio = buses != 0;
        // Five names are asked for although the shape set has four here: the fifth pins what comes
        // directly after the set, and that differs with the audio inputs.
        EXPECT_EQ(NamesAfter(names, "MIDI reset parameter", 5),
                  (std::vector<std::string>{"Shape - Shape", "Shape - Custom morph", "Shape - Step sequencer",
                                            "Shape - Smoothness", audio ? "Side-chain" : "Envelope - LFO modulation"}));
        EXPECT_EQ(NamesAfter(names, "Envelope - Interval size", group.size()), group);
        if (audio)
        {
            EXPECT_EQ(NamesAfter(names, "Pitch - LFO modulation", 4),
                      (std::vector<std::string>{"Pitch - Shift octaves", "Pitch - Shift semitones", "Pitch - Shift cents",
                                                "Pitch - Min frequency"}));
        }
        else
        {
            EXPECT_LT(plugin.FindParameter(YString("Modulators - Mod 1 - Pitch - Shift octaves")), 0);
        }
        // Without the assignable block the shape set adds its four parameters only.
        EXPECT_EQ(plugin.Modulator().shape.GetAssignableBlock(), nullptr);
        EXPECT_LT(plugin.FindParameter(YString("Modulators - Mod 1 - Shape - Transformations - Skew")), 0);
    }

    // Version numbers: the shape set at least 5, the shifts at least 50, the envelope group its
    // own 0; a late modulator gives its 90000 to the shape set too.
    ModulatorPlugin plugin(1, 2);
    // The option counts from 0 while the table's names count from 1: index 1 is "Mod 2", so "Mod
    // 1" stays early. It is set ahead of Start, which the numbers read below depend on.
    plugin.options.firstLateModulator = 1;
    plugin.Start();
    struct Case
    {
        const char* name;
        uint32_t early;
        uint32_t late;
    };
    // The envelope rows expect 0 in both columns: being late raises the numbers of the shape set
    // and of the shifts but does not reach the envelope group.
    for (const Case c : {Case{"Shape - Shape", 5, 90000}, Case{"Shape - Smoothness", 5, 90000},
                         Case{"Pitch - Shift octaves", 50, 90000}, Case{"Pitch - Shift cents", 50, 90000},
                         Case{"Envelope - Attack", 0, 0}, Case{"Envelope - Tremolo rate", 0, 0}})
    {
        EXPECT_EQ(Parameter(plugin, std::string("Modulators - Mod 1 - ") + c.name).AddNumber, c.early) << c.name;
        EXPECT_EQ(Parameter(plugin, std::string("Modulators - Mod 2 - ") + c.name).AddNumber, c.late) << c.name;
    }
    // The set's own number is the lower bound its parameters were given, so it has to agree with
    // the "Shape - ..." rows above.
    EXPECT_EQ(plugin.Modulator(0).shape.versionNumber, 5u);
    EXPECT_EQ(plugin.Modulator(1).shape.versionNumber, 90000u);
}

TEST(YLFOParameterSetsTest, TheEnvelopeGroupEditsTheModulatorsEnvelope)
{
    ModulatorPlugin plugin(1);
    plugin.Start();
    Modulator& m = plugin.Modulator();
    YADSRParameterGroup& g = m.envelope.adsrParameters;
    YADSR& adsr = m.envelope.adsr;
    EXPECT_EQ(g.owner, &adsr);
    struct Case
    {
        YParameter* parameter;
        const char* identifier;
        double minimum;
        double maximum;
        double defaultValue;
        // The address the parameter's property works on, to be compared with the address of the
        // envelope's field. Equal addresses show that there is one value and no copy that could
        // fall out of step.
        const double* bound;
        double* field;
    };
    // Generic, because the group's parameters differ in type and their property is read through
    // the concrete type. The parameter is taken by reference since its address is kept in the row;
    // the address of a by-value copy would dangle as soon as the lambda returned.
    const auto row = [](auto& parameter, const char* identifier, double* field) {
        return Case{&parameter,
                    identifier,
                    parameter.property.minimum,
                    parameter.property.maximum,
                    parameter.property.defaultValue,
                    parameter.property.holder.pointer,
                    field};
    };
    struct Expected
    {
        double minimum;
        double maximum;
        double defaultValue;
    };
    // The times run from 0 to 10, the levels from 0 to 1 and the shapes from -1 to 1. The tremolo
    // rate is held as a base-ten logarithm: its default log10(6) is about 0.778 and stands for 6,
    // and the range -2 to 2 spans 0.01 to 100.
    const std::pair<Case, Expected> cases[] = {
        {row(g.delay, "Delay", &adsr.stored.Delay), {0.0, 10.0, 0.0}},
        {row(g.attack, "Attack", &adsr.stored.Attack), {0.0, 10.0, 0.02}},
        {row(g.hold, "Hold", &adsr.stored.Hold), {0.0, 10.0, 0.0}},
        {row(g.decay, "Decay", &adsr.stored.Decay), {0.0, 10.0, 0.01}},
        {row(g.release, "Release", &adsr.stored.Release), {0.0, 10.0, 0.2}},
        {row(g.tremoloFadeIn, "TremoloFadeIn", &adsr.stored.TremoloFadeIn), {0.0, 10.0, 0.0}},
        {row(g.sustain, "Sustain", &adsr.stored.Sustain), {0.0, 1.0, 1.0}},
        {row(g.smoothing, "Smoothing", &adsr.stored.Smoothing), {0.0, 1.0, 0.0}},
        {row(g.holdLevel, "HoldLevel", &adsr.stored.HoldLevel), {0.0, 1.0, 1.0}},
        {row(g.tremolo, "Tremolo", &adsr.stored.Tremolo), {0.0, 1.0, 0.0}},
        {row(g.attackShape, "AttackShape", &adsr.stored.AttackShape), {-1.0, 1.0, 0.0}},
        {row(g.decayShape, "DecayShape", &adsr.stored.DecayShape), {-1.0, 1.0, 0.0}},
        {row(g.releaseShape, "ReleaseShape", &adsr.stored.ReleaseShape), {-1.0, 1.0, 0.0}},
        {row(g.tremoloRate, "TremoloRate", &adsr.stored.TremoloRate), {-2.0, 2.0, std::log10(6.0)}},
    };
    for (const auto& [c, e] : cases)
    {
        SCOPED_TRACE(c.identifier);
        // Both sides are wrapped in a YString so that the text is compared and not the two
        // pointers.
        EXPECT_EQ(YString(c.parameter->ShortName), YString(c.identifier));
        EXPECT_DOUBLE_EQ(c.minimum, e.minimum);
        EXPECT_DOUBLE_EQ(c.maximum, e.maximum);
        EXPECT_DOUBLE_EQ(c.defaultValue, e.defaultValue);
        // The parameter edits the envelope's field in place and has no modulator of its own.
        EXPECT_EQ(c.bound, c.field);
        EXPECT_EQ(c.parameter->GetModulator(), nullptr);
        // No row has its default at the normalized value 0.75, so a field that still equals its
        // default afterwards was not written.
        c.parameter->SetNormalizedValue(0.75);
        EXPECT_NE(*c.field, e.defaultValue);
        // The way back goes through the normalized value and may round, hence the tolerance. It
        // also leaves the envelope at its defaults, which the value texts after the loop rely on.
        c.parameter->SetNormalizedValue(c.parameter->GetDefaultNormalizedValue());
        EXPECT_NEAR(*c.field, e.defaultValue, 1e-12);
    }
    // The texts show the defaults restored above: 0.02 reads as 20 ms, 0.2 as 200 ms, and a
    // sustain of 1.0 as 0.00 dB, since 20 log10(1) is 0.
    EXPECT_EQ(g.attack.GetValueText(), YString("20 ms"));
    EXPECT_EQ(g.release.GetValueText(), YString("200 ms"));
    EXPECT_EQ(g.sustain.GetValueText(), YString("0.00 dB"));

    // The group's switch decides whether the parameters it binds are automatable.
    for (const bool automatable : {true, false})
    {
        // Declared before the group, so it is destroyed after it: the group keeps a pointer to
        // this envelope as its owner.
        YADSR envelope;
        YADSRParameterGroup own;
        // Only the one bit is set or cleared and the group's other flags stay. Both operators
        // promote to int, so the result is cast back to the field's eight bits. The switch has to
        // be in place before Setup binds the parameters.
        own.flags = automatable ? uint8_t(own.flags | YADSRParameterGroup::kAutomatable)
                                : uint8_t(own.flags & ~YADSRParameterGroup::kAutomatable);
        own.Setup(&envelope, YString());
        for (const YParameter* parameter : {static_cast<YParameter*>(&own.delay), static_cast<YParameter*>(&own.sustain),
                                            static_cast<YParameter*>(&own.tremoloRate)})
            EXPECT_EQ((parameter->Flags & YParameter::kAutomatable) != 0, automatable);
    }

    // An edit applied on the audio thread rebuilds the curve within the block, clean.
    m.SetMode(Modulator::kMIDIEnvelope);
    // Mode, switch, link and deferred set-up all come before the checker's scope, so that only the
    // two edits and the processing are held to the realtime rules.
    m.enabled.SetNormalizedValue(1.0);
    plugin.Link(m, 0);
    m.ServeDeferredSetup();
    {
        test::YRealtimeChecker checker;
        // Both edits go through ApplyNormalizedValue, the audio thread's way in, and arrive before
        // the first block, so one rebuild request can cover them.
        g.attack.ApplyNormalizedValue(0.5);
        g.sustain.ApplyNormalizedValue(0.25);
        for (int32_t block = 0; block < 8; ++block)
            m.Process(nullptr, 256, 2);
        EXPECT_REALTIME_CLEAN(checker);
    }
    // A cleared request shows that processing has consumed it. The sustain's range is 0 to 1, so
    // the normalized 0.25 must appear unchanged in the working copy and not only in the stored
    // one.
    EXPECT_FALSE(adsr.rebuildRequest.load());
    EXPECT_DOUBLE_EQ(adsr.working.Sustain, 0.25);
}

TEST(YLFOParameterSetsTest, TheEnvelopeGroupFollowsALoadedEnvelope)
{
    ModulatorPlugin source(0);
    source.Start();
    Modulator& a = source.Modulator();
    a.SetMode(Modulator::kMIDIEnvelope);
    a.envelope.adsrParameters.attack.SetNormalizedValue(0.3);
    a.envelope.adsrParameters.tremoloRate.SetNormalizedValue(0.8);
    // The expected values are read back from the envelope instead of being worked out from 0.3 and
    // 0.8, so the test does not depend on how the parameters map their range.
    const double attack = a.envelope.adsr.stored.Attack;
    const double rate = a.envelope.adsr.stored.TremoloRate;
    source.Link(a, 0);
    YXMLNode saved("Modulatedsettings");
    // With kStoring the context writes into the node; the load further down passes 0 and reads the
    // same node back.
    YStoreContext save(YStoreContext::kStoring, &saved);
    ASSERT_TRUE(StoreLock(source, save));

    ModulatorPlugin target(0);
    target.Start();
    YStoreContext load(0, &saved);
    ASSERT_TRUE(StoreLock(target, load));
    Modulator& b = target.Modulator();
    // The parameter and the envelope's field are both looked at: the load writes to the envelope,
    // and the group has to show the new value without being set itself.
    EXPECT_NEAR(b.envelope.adsrParameters.attack.property.Get(), attack, 1e-9);
    EXPECT_NEAR(b.envelope.adsrParameters.tremoloRate.property.Get(), rate, 1e-9);
    EXPECT_NEAR(b.envelope.adsr.stored.Attack, attack, 1e-9);
}

TEST(YLFOParameterSetsTest, TheShapeSetsBlockLivesWhileAssignableAndLinked)
{
    const std::string skew = "Modulators - Mod 1 - Shape - Transformations - Skew";
    // Declared outside the block because the state must outlive the source plug-in. "ACM" ends
    // with that block, so in the target only the loaded "Assignable" can bring the parameters
    // back.
    YXMLNode saved("Modulatedsettings");
    {
        // The block exists while "ACM" is on; a second modulator drives "Skew" of the first.
        test::ScopedACM acm(true);
        ModulatorPlugin source(0, 2);
        source.Start();
        ASSERT_NE(source.Modulator(0).shape.GetAssignableBlock(), nullptr);
        // "ACM" has already made the block here. "Assignable" is switched on for the saved state,
        // because that is what the load builds the block from.
        source.Modulator(0).generator.Assignable = true;
        source.Link(source.Modulator(0), 0);
        const int32_t index = source.FindParameter(YString(skew.c_str()));
        ASSERT_GE(index, 0);
        // The larger of the table's number and the set's applies: the set of an early modulator
        // has 5, so 78 stands.
        EXPECT_EQ(source.GetParameter(index)->AddNumber, 78u);
        source.LinkParameter(source.Modulator(1), index);
        YStoreContext save(YStoreContext::kStoring, &saved);
        ASSERT_TRUE(StoreLock(source, save));
    }

    // Loading an assignable generator builds the block before the links are read, so the link
    // finds "Skew" by its name.
    ModulatorPlugin target(0, 2);
    target.Start();
    Modulator& m = target.Modulator(0);
    EXPECT_EQ(m.shape.GetAssignableBlock(), nullptr);
    YStoreContext load(0, &saved);
    ASSERT_TRUE(StoreLock(target, load));
    ASSERT_NE(m.shape.GetAssignableBlock(), nullptr);
    const int32_t index = target.FindParameter(YString(skew.c_str()));
    ASSERT_GE(index, 0);
    ASSERT_EQ(target.Modulator(1).GetLinkCount(), 1);
    // The index is looked up anew in the target's own table, as the link is resolved by name and
    // need not keep the index it had in the source.
    EXPECT_EQ(target.Modulator(1).GetLinks()[0]->targetIndex, index);

    // A rebuild keeps the block while something drives one of its parameters.
    target.RebuildParameters(false);
    EXPECT_TRUE(m.generator.Assignable);
    EXPECT_NE(m.shape.GetAssignableBlock(), nullptr);
    EXPECT_TRUE(m.RegisterRangeParameters()) << "a parameter of the block is driven";

    // Driven by nothing: "Assignable" goes off and the block with it.
    target.Modulator(1).ClearLinks();
    target.RebuildParameters(false);
    EXPECT_FALSE(m.generator.Assignable);
    EXPECT_EQ(m.shape.GetAssignableBlock(), nullptr);
    EXPECT_LT(target.FindParameter(YString(skew.c_str())), 0);
    EXPECT_FALSE(m.UpdateRangeParameters()) << "nothing left to change";

    // The shape set alone reports a change: the block is made, kept, then deleted.
    m.generator.Assignable = true;
    // The result tells whether a block existed before or after the call, not whether this call
    // changed something: made, kept and deleted all give true, and only a call that starts and
    // ends without a block gives false.
    EXPECT_TRUE(m.UpdateRangeParameters());
    EXPECT_TRUE(m.UpdateRangeParameters()) << "the block exists";
    m.generator.Assignable = false;
    EXPECT_TRUE(m.UpdateRangeParameters());
    EXPECT_EQ(m.shape.GetAssignableBlock(), nullptr);
    EXPECT_FALSE(m.UpdateRangeParameters());
}

TEST(YLFOParameterSetsTest, ThePointListsAreRegisteredWhereTheProductAutomatesTheShape)
{
    test::ScopedACM acm(true);
    // These four switches are on in both passes, so any difference between the passes comes from
    // ModulatorAutomateShape alone.
    const uint32_t shapeSwitches = Switch(YProductSwitch::OscAutomateStepSequencer) |
                                   Switch(YProductSwitch::OscAutomateCustomShape) |
                                   Switch(YProductSwitch::OscAutomateTransform) |
                                   Switch(YProductSwitch::OscAutomateShapeHarmonics);
    for (const bool automateShape : {false, true})
    {
        SCOPED_TRACE(automateShape);
        ModulatorPlugin plugin(0);
        plugin.productSwitches = shapeSwitches | (automateShape ? Switch(YProductSwitch::ModulatorAutomateShape) : 0u);
        plugin.Start();
        Modulator& m = plugin.Modulator();
        EXPECT_TRUE(m.shape.registerPointLists == (automateShape ? 1 : 0));
        auto has = [&](const char* name) {
            return plugin.FindParameter(YString((std::string("Modulators - Mod 1 - Shape - ") + name).c_str())) >= 0;
        };
        // Asking for the last step value and the last harmonic phase shows that these groups reach
        // their end in both passes. Only the point lists asked for below follow the switch.
        EXPECT_TRUE(has("Step sequencer - Value 32"));
        EXPECT_TRUE(has("Shape harmonics - Phase 7"));
        EXPECT_TRUE(has("Shape post-processing - Offset"));
        EXPECT_EQ(has("Custom shape - Point 1 X"), automateShape);
        EXPECT_EQ(has("Shape amplitude transformation - Point 32 smoothness"), automateShape);
    }
}

TEST(YLFOParameterSetsTest, TheShiftMovesTheDetectedPitch)
{
    struct Case
    {
        int32_t octaves;
        int32_t semitones;
        double cents;
    };
    // The first three rows are the same octave written in each of the units. The fourth mixes
    // signs: -12 + 5 - 0.5 = -7.5 semitones, which is -0.625 octaves and a ratio of about 0.648.
    const Case cases[] = {{1, 0, 0.0}, {0, 12, 0.0}, {0, 0, 1200.0}, {-1, 5, -50.0}, {0, -7, 33.0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Modulator::ShiftRatio(c.octaves, c.semitones, c.cents),
                         std::exp2(c.octaves + c.semitones / 12.0 + c.cents / 1200.0));
    EXPECT_DOUBLE_EQ(Modulator::ShiftRatio(1, 0, 0.0), Modulator::ShiftRatio(0, 0, 1200.0));

    // One unshifted and one shifted modulator per case hear the same 440 Hz tone; in the
    // logarithmic mapping over 20 Hz .. 20 kHz the shift moves the value by 2 log10(ratio) / 3.
    constexpr int32_t kBlock = 512;
    // One modulator more than there are cases: index 0 stays unshifted as the reference, and index
    // i takes cases[i - 1].
    ModulatorPlugin plugin(1, 1 + int32_t(std::size(cases)));
    plugin.Start(48000.0, kBlock);
    for (int32_t i = 0; i < plugin.GetModulatorCount(); ++i)
    {
        Modulator& m = plugin.Modulator(i);
        m.SetMode(Modulator::kPitch);
        if (i > 0)
        {
            const Case& c = cases[i - 1];
            m.pitch.shift.octaves.property.Write(c.octaves);
            m.pitch.shift.semitones.property.Write(c.semitones);
            m.pitch.shift.cents.property.Write(c.cents);
        }
        // Served for each modulator after its mode and shift are set and before the first block
        // reaches it.
        m.ServeDeferredSetup();
    }
    // Rendered offline: every block reads its own block's analysis, so the modulators compare
    // exactly whatever their workers' speed (the realtime path is checked where the worker is).
    plugin.SetRenderingOffline(true);
    std::vector<float> tone(kBlock);
    const float* channels[1] = {tone.data()};
    std::vector<double> results(size_t(plugin.GetModulatorCount()));
    for (int32_t block = 0; block < 120; ++block)
    {
        // The sample index runs on across the blocks, so the sine has no phase jump at a block's
        // start that could disturb the detection. The 120 blocks of 512 samples make 61440
        // samples, or 1.28 seconds.
        for (int32_t s = 0; s < kBlock; ++s)
            tone[size_t(s)] = float(0.5 * std::sin(2.0 * std::numbers::pi * 440.0 * double(block * kBlock + s) / 48000.0));
        // Every modulator hears the block before the next one is made. Each result overwrites the
        // previous one, so the values of the last block are the ones compared.
        for (int32_t i = 0; i < plugin.GetModulatorCount(); ++i)
            results[size_t(i)] = plugin.Modulator(i).DetectPitch(channels, kBlock, false);
    }
    // The mapping gives 2 log10(440 / 20) / 3 - 1, about -0.10505. The test stops here if the tone
    // was missed, because every later expectation is relative to this value.
    ASSERT_NEAR(results[0], -0.10505, 0.01) << "the tone is found";
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        // For one octave up the expected step is 2 log10(2) / 3, about 0.2007, which takes the
        // value from about -0.105 to 0.096. All the cases stay well inside -1 to 1, so no limit of
        // the mapping comes into play, and the tolerance can be far tighter than the one for
        // finding the tone.
        const Case& c = cases[i];
        const double expected =
            results[0] + 2.0 * std::log10(Modulator::ShiftRatio(c.octaves, c.semitones, c.cents)) / 3.0;
        EXPECT_NEAR(results[i + 1], expected, 1e-9) << c.octaves << " " << c.semitones << " " << c.cents;
    }
}

TEST(YLFOParameterSetsTest, TheShiftKeysRoundTripAndLoadWithinTheirRanges)
{
    ModulatorPlugin plugin(1, 2);
    plugin.Start();
    Modulator& a = plugin.Modulator(0);
    a.SetMode(Modulator::kPitch);
    a.pitch.shift.octaves.property.Write(-3);
    a.pitch.shift.semitones.property.Write(7);
    a.pitch.shift.cents.property.Write(25.5);
    YXMLNode element("LFO0");
    YStoreContext save(YStoreContext::kStoring, &element);
    a.Store(save);
    YXMLNode* pitch = element.GetOrAddSubItem(YString::Literal("Pitch").GetRef());
    EXPECT_EQ(FindStoredValue(pitch, "ShiftOctaves")->GetInt(), -3);
    EXPECT_EQ(FindStoredValue(pitch, "ShiftSemitones")->GetInt(), 7);
    EXPECT_DOUBLE_EQ(FindStoredValue(pitch, "ShiftCents")->GetDouble(), 25.5);

    // The second modulator is not put into the pitch mode by hand: the mode comes from the loaded
    // element together with the shift.
    Modulator& b = plugin.Modulator(1);
    YStoreContext load(0, &element);
    b.Store(load);
    EXPECT_EQ(b.pitch.shift.octaves.property.Get(), -3);
    EXPECT_EQ(b.pitch.shift.semitones.property.Get(), 7);
    EXPECT_DOUBLE_EQ(b.pitch.shift.cents.property.Get(), 25.5);

    // Unshifted: no key is written.
    a.pitch.shift.octaves.property.Write(0);
    a.pitch.shift.semitones.property.Write(0);
    a.pitch.shift.cents.property.Write(0.0);
    YXMLNode plain("LFO0");
    YStoreContext savePlain(YStoreContext::kStoring, &plain);
    a.Store(savePlain);
    // The sub-item is added if storing left none, so the lookups below have a node to search
    // whether or not "Pitch" was written.
    YXMLNode* plainPitch = plain.GetOrAddSubItem(YString::Literal("Pitch").GetRef());
    for (const char* key : {"ShiftOctaves", "ShiftSemitones", "ShiftCents"})
        EXPECT_EQ(FindStoredValue(plainPitch, key), nullptr) << key;

    // Stored values outside the ranges load at the nearest end.
    struct Case
    {
        int32_t octaves;
        int32_t semitones;
        double cents;
        int32_t loadedOctaves;
        int32_t loadedSemitones;
        double loadedCents;
    };
    // The ranges are -10 to 10 octaves, -24 to 24 semitones and -100 to 100 cents. 40, 99 and 500
    // therefore load as 10, 24 and 100, while the third row holds the ends themselves, which must
    // pass unchanged.
    for (const Case c : {Case{40, 99, 500.0, 10, 24, 100.0}, Case{-40, -99, -500.0, -10, -24, -100.0},
                         Case{10, -24, 100.0, 10, -24, 100.0}})
    {
        YXMLNode state("LFO0");
        // The state is built by hand, so it has to name the pitch as its source; under another
        // source the shift would come back as none, as the end of this test shows.
        state.SetAttribute(YHashedName("Mode"), YVariant(YString("Pitch")));
        YXMLNode* stored = state.GetOrAddSubItem(YString::Literal("Pitch").GetRef());
        stored->SetAttribute(YHashedName("ShiftOctaves"), YVariant(c.octaves));
        stored->SetAttribute(YHashedName("ShiftSemitones"), YVariant(c.semitones));
        stored->SetAttribute(YHashedName("ShiftCents"), YVariant(c.cents));
        YStoreContext context(0, &state);
        b.Store(context);
        EXPECT_EQ(b.pitch.shift.octaves.property.Get(), c.loadedOctaves) << c.octaves;
        EXPECT_EQ(b.pitch.shift.semitones.property.Get(), c.loadedSemitones) << c.semitones;
        EXPECT_DOUBLE_EQ(b.pitch.shift.cents.property.Get(), c.loadedCents) << c.cents;
    }

    // A state whose source is not the pitch returns the shift to none.
    YXMLNode random("LFO0");
    random.SetAttribute(YHashedName("Mode"), YVariant(YString("Random")));
    YStoreContext randomContext(0, &random);
    b.Store(randomContext);
    EXPECT_EQ(b.pitch.shift.octaves.property.Get(), 0);
    EXPECT_EQ(b.pitch.shift.semitones.property.Get(), 0);
    EXPECT_DOUBLE_EQ(b.pitch.shift.cents.property.Get(), 0.0);
}

} // namespace
} // namespace lfo_parameter_sets_test
} // namespace corvale
