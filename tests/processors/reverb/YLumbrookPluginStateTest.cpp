#include "processors/LumbrookParameterTestSupport.h"

#include "eq/YBandParameter.h"
#include "eq/YBandParameterSet.h"
#include "eq/YEqualizerBand.h"
#include "io/store/YStoreContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace corvale
{
namespace lumbrook_plugin_state_test
{
namespace
{

using test::lumbrook::Reverb;
using test::lumbrook::Text;

// Tap values that differ per generator, set and tap, with bits far below the stored decimals.
double TimeValue(int32_t g, int32_t set, int32_t tap) { return std::fmod(0.1 + 0.0137 * tap + 0.211 * g + 0.05 * set + 1e-13 * tap, 1.0); }
double LevelValue(int32_t g, int32_t set, int32_t tap) { return std::sin(1.0 + tap + 7.0 * g + 3.0 * set) / 3.0; }

void SetTaps(YLumbrookPlugin& plugin, double offset)
{
    for (int32_t g = 0; g < YLumbrookPlugin::kEarlyGeneratorCount; ++g)
        for (int32_t set = 0; set < 2; ++set)
            for (int32_t tap = 0; tap < 64; ++tap)
            {
                YReverbEarlyGenerator& generator = plugin.earlyGenerators[g];
                generator.Time(set, tap).property.Write(std::fmod(TimeValue(g, set, tap) + offset, 1.0));
                generator.Level(set, tap).property.Write(LevelValue(g, set, tap) * (1.0 - offset));
            }
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Whether generator g's taps are those SetTaps(offset) wrote, bit for bit.
bool TapsAre(YLumbrookPlugin& plugin, int32_t g, double offset)
{
    YReverbEarlyGenerator& generator = plugin.earlyGenerators[g];
    for (int32_t set = 0; set < 2; ++set)
        for (int32_t tap = 0; tap < 64; ++tap)
        {
            if (!SameBits(generator.Time(set, tap).property.Get(), std::fmod(TimeValue(g, set, tap) + offset, 1.0)) ||
                !SameBits(generator.Level(set, tap).property.Get(), LevelValue(g, set, tap) * (1.0 - offset)))
                return false;
        }
    return true;
}

// Five bands in each equalizer.
void MakeBands(YLumbrookPlugin& plugin)
{
    for (YReverbEqualizer& stage : plugin.equalizers)
    {
        stage.equalizer.bandCount = 5;
        stage.equalizer.SetBandCount(false);
    }
}

std::vector<std::string> ChildNames(const YXMLNode& element)
{
    std::vector<std::string> names;
    for (const YXMLNode* child = element.GetFirstSubItem(); child != nullptr; child = child->GetNext())
        names.push_back(Text(child->GetName()));
    return names;
}

// The reverb's state with the taps of SetTaps(0), equalizer 0's first band at 300 Hz and the
// mid/side one's at 5 kHz.
struct Stored
{
    Stored() : document(YTextRef::FromBytes("Lumbrooksettings"))
    {
        YLumbrookPlugin& plugin = *source.plugin;
        SetTaps(plugin, 0.0);
        MakeBands(plugin);
        plugin.equalizers[0].equalizer.bands[0]->X = std::log10(300.0);
        plugin.equalizers[1].equalizer.bands[0]->X = std::log10(5000.0);
        plugin.Store(document);
    }
    YXMLNode& Root() { return *document.node; }

    Reverb source;
    YStoreContext document;
};

TEST(YLumbrookPluginStateTest, StateRoundTripsTheTapsBitForBitAndFindsNamesInAnyCase)
{
    Stored stored;
    // The reverb's children follow the parameters, in their order.
    const std::vector<std::string> names = ChildNames(stored.Root());
    const std::vector<std::string> expected = {"ERTaps0", "ERTaps1", "ERTaps2",   "ERTaps3",
                                               "Eq",      "Analyzer", "EqMS", "AnalyzerMS", "DynamicMeters2"};
    ASSERT_GE(names.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(names.end() - ptrdiff_t(expected.size()), names.end()), expected);

    // Another spelling of the names loads the same.
    stored.Root().FindSubItem(YTextRef::FromBytes("ERTaps0"))->SetName(YTextRef::FromBytes("ertaps0"));
    stored.Root().FindSubItem(YTextRef::FromBytes("EqMS"))->SetName(YTextRef::FromBytes("EQMS"));

    Reverb target;
    YLumbrookPlugin& plugin = *target.plugin;
    MakeBands(plugin);
    YStoreContext loading(0, &stored.Root());
    plugin.Store(loading);
    EXPECT_FALSE(plugin.HasStoreFailure()) << Text(plugin.GetStoreFailure());
    for (int32_t g = 0; g < YLumbrookPlugin::kEarlyGeneratorCount; ++g)
        EXPECT_TRUE(TapsAre(plugin, g, 0.0)) << g;
    EXPECT_DOUBLE_EQ(plugin.equalizers[0].equalizer.bands[0]->X, std::log10(300.0));
    EXPECT_DOUBLE_EQ(plugin.equalizers[1].equalizer.bands[0]->X, std::log10(5000.0));
}

// The band parameters of both equalizers are in the table under their group names, none offered
// to hosts, the detector and transient rows with their tags.
TEST(YLumbrookPluginStateTest, BandParametersAreInTheTableUnderTheEqualizersNames)
{
    Reverb reverb;
    YLumbrookPlugin& plugin = *reverb.plugin;
    for (int32_t index = 0; index < 2; ++index)
    {
        const std::string group = index == 0 ? "Equalizer - EQ " : "Equalizer M/S - EQ ";
        YBandParameterSet& set = plugin.equalizers[index].equalizer.bandParameters;
        ASSERT_EQ(set.Count(), 5);
        ASSERT_EQ(set.GetRowCount(), 17);
        int32_t entries = 0;
        for (int32_t i = 0; i < plugin.GetParameterCount(); ++i)
        {
            const YParameterRecord& record = plugin.GetRecord(i);
            if (std::string(record.name).rfind(group, 0) != 0)
                continue;
            ++entries;
            EXPECT_EQ(record.parameter->Flags & YParameter::kAutomatable, 0u) << record.name;
        }
        EXPECT_EQ(entries, 85);
        for (const char* row : {"1 - Enable 1", "1 - RMS Length 1", "1 - Transient 1", "5 - Transient 5",
                                "3 - Frequency 3"})
        {
            const std::string name = group + row;
            EXPECT_GE(plugin.FindParameter(YString(name.c_str())), 0) << name;
        }
        YBandParameter& first = *set[0];
        EXPECT_EQ(first.AddNumber, 0u);
        EXPECT_EQ(first.rmsLength.AddNumber, 120000u);
        EXPECT_EQ(first.transient.AddNumber, 150000u);
        EXPECT_NE(first.frequency.Flags & YParameter::kSmoothed, 0u);
        EXPECT_NE(first.type.Flags & YParameter::kImmediate, 0u);
    }
}

// Bands set through their parameters come back from "Eq" and "EqMS" into a reverb that only
// defined its parameters: the bands, and the parameters that show them.
TEST(YLumbrookPluginStateTest, BandsSetThroughTheirParametersRoundTrip)
{
    YStoreContext document(YTextRef::FromBytes("Lumbrooksettings"));
    Reverb source;
    {
        YLumbrookPlugin& plugin = *source.plugin;
        YBandParameterSet& plain = plugin.equalizers[0].equalizer.bandParameters;
        plain[1]->gain.SetNormalizedValue(0.625); // +6 dB
        plain[4]->SetNormalizedValue(1.0); // on
        YBandParameterSet& midSide = plugin.equalizers[1].equalizer.bandParameters;
        midSide[0]->frequency.SetNormalizedValue(0.5);
        midSide[2]->SetNormalizedValue(0.0); // off
        plugin.Store(document);
    }
    Reverb target;
    YLumbrookPlugin& plugin = *target.plugin;
    YStoreContext loading(0, document.node);
    plugin.Store(loading);
    EXPECT_FALSE(plugin.HasStoreFailure()) << Text(plugin.GetStoreFailure());
    YIntegratedEqualizer& plain = plugin.equalizers[0].equalizer;
    YIntegratedEqualizer& midSide = plugin.equalizers[1].equalizer;
    ASSERT_EQ(plain.bands.Count(), 5);
    ASSERT_EQ(midSide.bands.Count(), 5);
    EXPECT_DOUBLE_EQ(plain.bands[1]->Y, 6.0);
    EXPECT_DOUBLE_EQ(plain.bandParameters[1]->gain.property.Get(), 6.0);
    EXPECT_TRUE(plain.bands[4]->Enabled);
    EXPECT_TRUE(plain.bandParameters[4]->IsOn());
    EXPECT_NEAR(midSide.bands[0]->X, 1.3010299956639813 + 1.5, 1e-9);
    EXPECT_NEAR(midSide.bandParameters[0]->frequency.property.Get(), 1.3010299956639813 + 1.5, 1e-9);
    EXPECT_FALSE(midSide.bands[2]->Enabled);
    EXPECT_FALSE(midSide.bandParameters[2]->IsOn());
    // The rest kept the default layout: the middle band on, the outer ones off.
    EXPECT_TRUE(plain.bands[2]->Enabled);
    EXPECT_FALSE(midSide.bands[4]->Enabled);
}

// A load whose document lacks a child keeps that part as it was (the other parts load) and adds
// nothing to the document.
TEST(YLumbrookPluginStateTest, AMissingChildKeepsItsPartAndTheDocument)
{
    Stored stored;
    YXMLNode& root = stored.Root();
    for (const char* name : {"ERTaps3", "EqMS", "Analyzer"})
        root.RemoveSubItem(root.FindSubItem(YTextRef::FromBytes(name)));
    const std::vector<std::string> before = ChildNames(root);

    Reverb target;
    YLumbrookPlugin& plugin = *target.plugin;
    SetTaps(plugin, 0.5);
    MakeBands(plugin);
    plugin.equalizers[1].equalizer.bands[0]->X = std::log10(700.0);
    YStoreContext loading(0, &root);
    plugin.Store(loading);
    EXPECT_FALSE(plugin.HasStoreFailure());
    for (int32_t g = 0; g < 3; ++g)
        EXPECT_TRUE(TapsAre(plugin, g, 0.0)) << g;
    EXPECT_TRUE(TapsAre(plugin, 3, 0.5));
    EXPECT_DOUBLE_EQ(plugin.equalizers[0].equalizer.bands[0]->X, std::log10(300.0));
    EXPECT_DOUBLE_EQ(plugin.equalizers[1].equalizer.bands[0]->X, std::log10(700.0));
    EXPECT_EQ(ChildNames(root), before);
}

// A section preset of an early generator carries its taps beside its parameters and brings them
// back; one of a late generator has none.
TEST(YLumbrookPluginStateTest, EarlySectionPresetsCarryTheirTaps)
{
    Reverb reverb;
    YLumbrookPlugin& plugin = *reverb.plugin;
    SetTaps(plugin, 0.0);
    YXMLNode preset("Preset");
    YStoreContext storing(YStoreContext::kStoring, &preset);
    ASSERT_TRUE(plugin.StoreParameter(&plugin.earlyGenerators[2].early, storing));
    for (const char* name : {"c0Time", "c0Level", "c1Time", "c1Level"})
        EXPECT_NE(preset.FindSubItem(YTextRef::FromBytes(name)), nullptr) << name;
    EXPECT_GT(preset.GetAttributeCount(), 0);

    SetTaps(plugin, 0.25);
    YStoreContext loading(YStoreContext::kNewFormat, &preset);
    ASSERT_TRUE(plugin.StoreParameter(&plugin.earlyGenerators[2].early, loading));
    EXPECT_TRUE(TapsAre(plugin, 2, 0.0));
    EXPECT_TRUE(TapsAre(plugin, 1, 0.25));

    YXMLNode late("Preset");
    YStoreContext storingLate(YStoreContext::kStoring, &late);
    ASSERT_TRUE(plugin.StoreParameter(&plugin.lateGenerators[1].lateSwitch, storingLate));
    EXPECT_EQ(late.GetSubItemCount(), 0);
    EXPECT_GT(late.GetAttributeCount(), 0);
}

} // namespace
} // namespace lumbrook_plugin_state_test
} // namespace corvale
