#include "LumbrookParameterTestSupport.h"

#include "eq/YEqualizerBand.h"
#include "io/YStoreContext.h"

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
