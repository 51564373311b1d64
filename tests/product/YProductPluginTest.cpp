#include "ProductTestSupport.h"

#include "core/YErrorReporting.h"
#include "core/YException.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"
#include "processors/reverb/YLumbrookPlugin.h"
#include "plugin/modular/YAudioPluginModularProcessor.h"
#include "plugin/multiparameters/YParameterLink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace corvale
{

using test::Plain;
using test::ProductRig;

namespace
{

using test::kChain;

bool KindExists(YAudioPluginModular& host, const char* processor)
{
    const YString name(processor);
    for (const char* kind : {"Saturator"})
    {
        if (name.CompareNoCase(0, YTextRef(kind), 0, int32_t(std::strlen(kind))) == 0)
            return host.FindModuleTypeWithAliases(YString(kind))->HasFactory();
    }
    return true;
}

// The targets whose values move when every multiparameter of the reverbs and then of the product
// pushes its value through its links again, as a load does (inner ones first; a macro that drives
// a reverb's multiparameter moves its targets in turn): none where every target agrees with what
// its multiparameter shows.
std::vector<std::string> TargetsThatDisagree(YProductPlugin& product)
{
    std::vector<YAudioPlugin*> owners;
    std::vector<std::string> labels;
    for (const char* voice : {"Lumbrook 1", "Lumbrook 2", "Lumbrook 3"})
    {
        owners.push_back(product.FindModule(YString(voice)).GetPlugin());
        labels.push_back(voice);
    }
    owners.push_back(&product);
    labels.push_back("Corvale");
    std::vector<std::pair<std::string, YParameter*>> targets;
    for (size_t o = 0; o < owners.size(); ++o)
    {
        for (int32_t m = 0; m < owners[o]->GetMultiParameterCount(); ++m)
        {
            for (YParameterLink* link : owners[o]->GetMultiParameter(m)->GetLinks())
            {
                if (link->assigned && link->GetTarget() != nullptr)
                    targets.emplace_back(labels[o] + ": " + Plain(link->targetName), link->GetTarget());
            }
        }
    }
    std::vector<double> before;
    for (const auto& target : targets)
        before.push_back(target.second->GetNormalizedValue());
    for (int32_t round = 0; round < 2; ++round)
    {
        for (YAudioPlugin* owner : owners)
        {
            for (int32_t m = 0; m < owner->GetMultiParameterCount(); ++m)
            {
                YMultiParameter& multiParameter = *owner->GetMultiParameter(m);
                if (multiParameter.mode != YMultiParameter::kTrigger)
                    multiParameter.PropagateValue(false, true);
            }
        }
    }
    std::vector<std::string> moved;
    for (size_t i = 0; i < targets.size(); ++i)
    {
        const double after = targets[i].second->GetNormalizedValue();
        if (std::fabs(after - before[i]) > 1e-9)
            moved.push_back(targets[i].first + ": " + std::to_string(before[i]) + " -> " + std::to_string(after));
    }
    return moved;
}

// Loads the element into the product's own keys, as the chunk load does.
void LoadKeys(YProductPlugin& product, YXMLNode& element)
{
    YStoreContext context(0, &element);
    product.Store(context);
}

} // namespace

TEST(YProductPluginTest, InitialisedProductHoldsItsChainMultiParametersAndVoices)
{
    ProductRig rig;
    YProductPlugin& product = *rig.product;
    EXPECT_EQ(product.GetTypeName(), "Corvale");
    EXPECT_EQ(product.GetInputBusCount(), 1);
    EXPECT_EQ(product.options.minChannelCount, 1);
    EXPECT_EQ(product.options.maxChannelCount, 2);
    EXPECT_FALSE(product.IsBypassed());
    EXPECT_TRUE(product.MayOpenEditor());

    // The chain in the stored order, voices 2 and 3 switched off.
    for (const char* name : kChain)
    {
        SCOPED_TRACE(name);
        if (!KindExists(product, name))
        {
            EXPECT_THROW(product.FindModule(YString(name)), YException);
            continue;
        }
        const YSubPluginSlot& slot = product.FindModule(YString(name));
        ASSERT_NE(slot.GetPlugin(), nullptr);
        const std::string text(name);
        const bool laterVoice = text.ends_with(" 2") || text.ends_with(" 3");
        EXPECT_EQ(slot.enabled.IsOn(), !laterVoice);
    }

    // 25 multiparameters; the first 21 are what hosts automate, in index order at the front, and
    // the other four follow them in their order: the table keeps the order it was defined in.
    ASSERT_EQ(product.GetMultiParameterCount(), 25);
    EXPECT_EQ(product.GetAutomatableCount(), 21);
    for (int32_t i = 0; i < 25; ++i)
    {
        SCOPED_TRACE(i);
        const YMultiParameter& multiParameter = *product.GetMultiParameter(i);
        EXPECT_EQ((multiParameter.value.Flags & YParameter::kAutomatable) != 0, i < 21);
        EXPECT_EQ(product.GetParameter(i), &multiParameter.value);
        EXPECT_EQ(Plain(product.GetParameterName(i)), "Param " + std::to_string(i + 1));
    }
    EXPECT_EQ(Plain(product.GetMultiParameter(0)->name), "Predelay");
    EXPECT_EQ(Plain(product.GetMultiParameter(16)->name), "Mode");
    EXPECT_EQ(product.GetMultiParameter(16)->bankCount, 3);
    EXPECT_EQ(Plain(product.GetMultiParameter(24)->name), "OUT");
    EXPECT_EQ(product.GetDefinition().abSlots[0].size(), 21u);
    EXPECT_EQ(product.GetDefinition().abSlots[1].size(), 21u);

    // Three reverb voices, fully wet (the ratio processor mixes dry and wet), each with the
    // multiparameters the macros drive.
    for (const char* voice : {"Lumbrook 1", "Lumbrook 2", "Lumbrook 3"})
    {
        SCOPED_TRACE(voice);
        EXPECT_DOUBLE_EQ(rig.Value((std::string(voice) + " - Globals - Dry/Wet").c_str()), 1.0);
        YAudioPlugin& reverb = *product.FindModule(YString(voice)).GetPlugin();
        EXPECT_EQ(Plain(reverb.GetMultiParameter(2)->name), "Length");
        EXPECT_EQ(reverb.GetMultiParameter(2)->GetLinks().Count(), 3);
        EXPECT_EQ(Plain(reverb.GetMultiParameter(46)->name), "Modulation");
    }
    // "DRY/WET" at 0.3 stands for the ratio processor's 0.7 (inverted link).
    EXPECT_NEAR(product.GetMultiParameter(2)->GetCurrentValue(), 0.3, 1e-12);
    EXPECT_NEAR(rig.Value("Ratio 1 - Ratio"), 0.7, 1e-9);
}

TEST(YProductPluginTest, EveryTargetAgreesWithItsMacroAfterCreationAndAfterALoad)
{
    {
        ProductRig fresh;
        EXPECT_EQ(TargetsThatDisagree(*fresh.product), std::vector<std::string>{});
    }
    std::vector<uint8_t> chunk;
    {
        ProductRig source;
        source.SetMacro(0, 0.2);
        source.SetMacro(1, 0.8);
        source.SetMacro(15, 1.0);
        source.SetMacro(16, 0.5);
        chunk = source.SaveChunk();
    }
    ProductRig loaded;
    ASSERT_TRUE(loaded.LoadChunk(chunk));
    EXPECT_NEAR(loaded.product->GetMultiParameter(1)->GetCurrentValue(), 0.8, 1e-12);
    EXPECT_EQ(TargetsThatDisagree(*loaded.product), std::vector<std::string>{});
}

// The early reflections' taps of every reverb voice: time and level of each tap.
std::vector<double> EarlyTaps(YProductPlugin& product)
{
    std::vector<double> taps;
    for (const char* voice : {"Lumbrook 1", "Lumbrook 2", "Lumbrook 3"})
    {
        auto* reverb = dynamic_cast<YLumbrookPlugin*>(product.FindModule(YString(voice)).GetPlugin());
        if (reverb == nullptr)
            return {};
        for (YReverbEarlyGenerator& generator : reverb->earlyGenerators)
        {
            for (int32_t c = 0; c < YReverbEarlyGenerator::kTapSets; ++c)
            {
                for (int32_t t = 0; t < YReverbEarlyGenerator::kTapsPerSet; ++t)
                {
                    taps.push_back(generator.Time(c, t).GetNormalizedValue());
                    taps.push_back(generator.Level(c, t).GetNormalizedValue());
                }
            }
        }
    }
    return taps;
}

// The taps are not in the product's state: every instance draws the same ones, so two instances
// and a reloaded state have the same early reflections.
TEST(YProductPluginTest, EveryInstanceHasTheSameEarlyTapsAndALoadKeepsThem)
{
    ProductRig first;
    const std::vector<double> taps = EarlyTaps(*first.product);
    ASSERT_FALSE(taps.empty());
    // Not all alike: they are drawn.
    EXPECT_NE(std::count(taps.begin(), taps.end(), taps[0]), std::ptrdiff_t(taps.size()));
    ProductRig second;
    EXPECT_EQ(EarlyTaps(*second.product), taps);
    first.SetMacro(1, 0.9);
    ASSERT_TRUE(second.LoadChunk(first.SaveChunk()));
    EXPECT_EQ(EarlyTaps(*second.product), taps);
}

// "12 bit" is stored off: every crusher and saturator is bypassed as its switch shows.
TEST(YProductPluginTest, TheCrushersAreBypassedWhileTwelveBitShowsOff)
{
    ProductRig rig;
    ASSERT_LT(rig.product->GetMultiParameter(15)->GetCurrentValue(), 0.5);
    for (const char* kind : {"Crumblet ", "Saturator "})
    {
        if (!KindExists(*rig.product, kind))
            continue;
        for (const char* voice : {"1", "2", "3"})
        {
            const std::string name = std::string(kind) + voice + " - Bypass";
            EXPECT_TRUE(rig.IsOn(name.c_str())) << name;
        }
    }
}

// The host's text of "12 bit" says the effect's state, not its bypass's: "On" where the
// crushers and saturators run, "Off" where they are bypassed; and a typed "On" or "Off" reads as
// that state.
TEST(YProductPluginTest, TwelveBitsHostTextSaysOnWhileTheEffectRuns)
{
    ProductRig rig;
    YMultiParameter& twelveBit = *rig.product->GetMultiParameter(15);
    ASSERT_EQ(Plain(YString(twelveBit.name)), "12 bit");
    for (const double value : {0.0, 1.0})
    {
        SCOPED_TRACE(value);
        rig.SetMacro(15, value);
        const bool running = !rig.IsOn("Saturator 1 - Bypass");
        EXPECT_EQ(running, value > 0.5);
        EXPECT_EQ(Plain(twelveBit.value.NormalizedToText(value)), running ? "On" : "Off");
        EXPECT_EQ(Plain(twelveBit.value.GetValueText()), running ? "On" : "Off");
    }
    EXPECT_DOUBLE_EQ(twelveBit.value.TextToNormalized(YString("On")), 1.0);
    EXPECT_DOUBLE_EQ(twelveBit.value.TextToNormalized(YString("off")), 0.0);
    EXPECT_TRUE(std::isnan(twelveBit.value.TextToNormalized(YString("abc"))));
}

// A frequency typed into "Hipass" or "Lowpass" below the range the macro covers, 0 and negative
// ones included, gives the lower end (284.4 Hz for the low-pass, whose range starts above its
// filter's; "Off" for the high-pass); above it the upper end; a text without a number is refused.
// The macro's text and the editor's value entry read alike, and the top of "Lowpass" shows "Off"
// whichever way it was set.
TEST(YProductPluginTest, TypedFilterFrequenciesBeyondTheMacrosRangeGiveItsEnds)
{
    constexpr int32_t kHipass = 13, kLowpass = 14;
    ProductRig rig;
    ASSERT_EQ(Plain(YString(rig.product->GetMultiParameter(kHipass)->name)), "Hipass");
    ASSERT_EQ(Plain(YString(rig.product->GetMultiParameter(kLowpass)->name)), "Lowpass");
    struct Case
    {
        int32_t macro;
        const char* typed;
        const char* shown; // null: refused
    };
    const Case cases[] = {
        {kLowpass, "0", "284.4 Hz"},     {kLowpass, "10", "284.4 Hz"},     {kLowpass, "100", "284.4 Hz"},
        {kLowpass, "0.001", "284.4 Hz"}, {kLowpass, "1e-9", "284.4 Hz"},   {kLowpass, "-3", "284.4 Hz"},
        {kLowpass, "-0.5", "284.4 Hz"},  {kLowpass, "1 kHz", "1000.0 Hz"}, {kLowpass, "20 kHz", "Off"},
        {kLowpass, "30000", "Off"},      {kLowpass, "Off", "Off"},         {kLowpass, "abc", nullptr},
        {kHipass, "-3", "Off"},          {kHipass, "-0.5", "Off"},         {kHipass, "0", "Off"},
        {kHipass, "100", "100.00 Hz"},   {kHipass, "19.9 kHz", "1122 Hz"}, {kHipass, "", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.macro) + " \"" + c.typed + "\"");
        YMultiParameter& macro = *rig.product->GetMultiParameter(c.macro);
        const double parsed = macro.ParseValueText(YString(c.typed));
        rig.SetMacro(c.macro, 0.5);
        const bool entered = macro.value.property.SetText(YString(c.typed));
        if (c.shown == nullptr)
        {
            EXPECT_TRUE(std::isnan(parsed));
            EXPECT_FALSE(entered);
            EXPECT_EQ(macro.value.property.Get(), 0.5);
            continue;
        }
        EXPECT_EQ(Plain(macro.GetValueText(parsed)), c.shown);
        EXPECT_TRUE(entered);
        EXPECT_EQ(macro.value.property.Get(), parsed);
        EXPECT_EQ(Plain(macro.value.property.FormatValue()), c.shown);
    }

    // The control moved to the top and the host's top value.
    YMultiParameter& lowpass = *rig.product->GetMultiParameter(kLowpass);
    rig.SetMacro(kLowpass, 1.0);
    EXPECT_EQ(Plain(lowpass.value.property.FormatValue()), "Off");
    rig.SetMacro(kLowpass, 0.5);
    rig.driver.Automate(0, kLowpass, 1.0);
    EXPECT_EQ(lowpass.value.GetNormalizedValue(), 1.0);
    EXPECT_EQ(Plain(lowpass.value.NormalizedToText(lowpass.value.GetNormalizedValue())), "Off");
}

TEST(YProductPluginTest, EveryLinkReachesTheParameterItNames)
{
    ProductRig rig;
    YProductPlugin& product = *rig.product;
    std::vector<YAudioPlugin*> owners = {&product};
    for (const char* voice : {"Lumbrook 1", "Lumbrook 2", "Lumbrook 3"})
        owners.push_back(product.FindModule(YString(voice)).GetPlugin());
    int32_t links = 0;
    for (YAudioPlugin* owner : owners)
    {
        for (int32_t m = 0; m < owner->GetMultiParameterCount(); ++m)
        {
            for (YParameterLink* link : owner->GetMultiParameter(m)->GetLinks())
            {
                SCOPED_TRACE(Plain(link->targetName));
                ++links;
                ASSERT_TRUE(link->HasValidTarget());
                // Reached by its own name, never by a look-alike.
                EXPECT_EQ(Plain(owner->GetParameterName(link->GetTargetIndex())), Plain(link->targetName));
            }
        }
    }
    // The macros' links (those of the saturators only once that kind exists) and the reverbs'
    // ("Mod speed" reaches all three late generators, "Mod range" their modulation depth and switch).
    const bool saturators = product.FindModuleTypeWithAliases(YString("Saturator"))->HasFactory();
    EXPECT_EQ(links, (saturators ? 84 : 78) + 3 * 40);
}

std::vector<std::string>& UnresolvedNames()
{
    static std::vector<std::string> names;
    return names;
}

void CollectUnresolvedName(const YString& text)
{
    const std::string line = Plain(text);
    if (line.rfind("Parameter doesn't exist!", 0) == 0)
        UnresolvedNames().push_back(line);
}

// Building an instance looks up every name its built-in configuration gives: each one resolves,
// none is logged as missing.
TEST(YProductPluginTest, CreationLooksUpNoNameThatDoesNotExist)
{
    UnresolvedNames().clear();
    const YLogObserver previous = SetLogObserver(&CollectUnresolvedName);
    {
        ProductRig rig;
    }
    SetLogObserver(previous);
    std::string listed;
    for (const std::string& name : UnresolvedNames())
        listed += name + "\n";
    EXPECT_EQ(UnresolvedNames().size(), 0u) << listed;
}

TEST(YProductPluginTest, ModeEnablesOneVoiceAndUnmutesItsMixerInput)
{
    ProductRig rig;
    YProductPlugin& product = *rig.product;
    struct Case
    {
        double value;
        int voice;
    };
    const Case cases[] = {{0.5, 2}, {1.0, 3}, {0.0, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.voice);
        rig.SetMacro(16, c.value);
        for (int voice = 1; voice <= 3; ++voice)
        {
            const std::string n = std::to_string(voice);
            for (const char* kind : {"Lumbrook ", "Crumblet ", "Dynamics ", "Saturator "})
                if (KindExists(product, kind))
                {
                    EXPECT_EQ(rig.IsOn((kind + n + " - Enabled").c_str()), voice == c.voice) << kind << n;
                }
            EXPECT_EQ(rig.IsOn(("Mixer 1 - Input " + n + " - Mute").c_str()), voice != c.voice);
        }
        // The full-size background of bank 2 and of bank 3.
        EXPECT_EQ(rig.IsOn("MultiParameters - Param 22 - Enabled"), c.voice == 2);
        EXPECT_EQ(rig.IsOn("MultiParameters - Param 23 - Enabled"), c.voice == 3);
    }
}

TEST(YProductPluginTest, TwelveBitTakesTheCrushersAndSaturatorsOutOfBypassAtOnce)
{
    ProductRig rig;
    std::vector<std::string> switches;
    for (const char* kind : {"Crumblet ", "Saturator "})
    {
        if (!KindExists(*rig.product, kind))
            continue;
        for (const char* voice : {"1", "2", "3"})
            switches.push_back(std::string(kind) + voice + " - Bypass");
    }
    EXPECT_GE(switches.size(), 3u);
    rig.SetMacro(15, 1.0);
    for (const std::string& name : switches)
        EXPECT_FALSE(rig.IsOn(name.c_str())) << name;
    rig.SetMacro(15, 0.0);
    for (const std::string& name : switches)
        EXPECT_TRUE(rig.IsOn(name.c_str())) << name;
}

TEST(YProductPluginTest, OwnKeysRoundTripThroughTheHostChunkWithoutTheChain)
{
    std::vector<uint8_t> chunk;
    {
        ProductRig rig;
        YProductPlugin& product = *rig.product;
        rig.SetMacro(0, 0.25);
        rig.SetMacro(2, 0.6);
        rig.SetMacro(16, 1.0);
        YPluginDefinition& definition = product.GetDefinition();
        definition.presetNames[0][0] = YString("Cathedral");
        definition.presetFolders[1][0] = YString("Halls");
        product.storedEditorWidth = 1200;
        product.storedEditorHeight = 700;
        product.SetBypass(true);
        chunk = rig.SaveChunk();
        ASSERT_FALSE(chunk.empty());

        // The stored element holds the product's keys and the two slots, not the processors.
        YXMLNode element("Corvalesettings");
        YStoreContext storing(YStoreContext::kStoring, &element);
        product.Store(storing);
        EXPECT_EQ(element.FindSubItem(YTextRef("Plugins")), nullptr);
        EXPECT_EQ(element.FindSubItem(YTextRef("MultiParameters")), nullptr);
        ASSERT_NE(element.FindSubItem(YTextRef("a")), nullptr);
        EXPECT_EQ(element.GetAttributeString(YHashedName("EditorSize2"), YString()), "1200.000000,700.000000");
        EXPECT_EQ(element.GetAttributeString(YHashedName("Bypass"), YString()), "1");
    }

    ProductRig rig;
    YProductPlugin& product = *rig.product;
    ASSERT_TRUE(rig.LoadChunk(chunk));
    EXPECT_NEAR(product.GetMultiParameter(0)->GetCurrentValue(), 0.25, 1e-12);
    EXPECT_NEAR(product.GetMultiParameter(2)->GetCurrentValue(), 0.6, 1e-12);
    EXPECT_NEAR(rig.Value("Ratio 1 - Ratio"), 0.4, 1e-9);
    EXPECT_TRUE(rig.IsOn("Lumbrook 3 - Enabled"));
    EXPECT_FALSE(rig.IsOn("Lumbrook 1 - Enabled"));
    EXPECT_TRUE(product.IsBypassed());
    EXPECT_EQ(product.storedEditorWidth, 1200);
    EXPECT_EQ(product.storedEditorHeight, 700);
    const YPluginDefinition& definition = product.GetDefinition();
    EXPECT_EQ(definition.presetNames[0][0], "Cathedral");
    EXPECT_EQ(definition.presetNames[1][0], "INIT");
    EXPECT_EQ(definition.presetFolders[1][0], "Halls");
    EXPECT_TRUE(definition.abInitialized);
    // The chain is the built-in one whatever the state held.
    EXPECT_EQ(product.FindModule(YString("Ratio 1")).GetPlugin() != nullptr, true);
}

namespace
{

// Every table of the tree in order, the product's first and then each slot's: the full names, with
// "*" in front of the ones hosts automate.
std::string TableListing(YProductPlugin& product)
{
    std::string listing;
    const auto list = [&](YAudioPlugin& plugin) {
        listing += "[" + Plain(plugin.GetName()) + "]\n";
        for (int32_t i = 0; i < plugin.GetParameterCount(); ++i)
        {
            const YParameterRecord& record = plugin.GetRecord(i);
            if ((record.parameter->Flags & YParameter::kAutomatable) != 0)
                listing += "*";
            listing += Plain(plugin.GetParameterName(i)) + "\n";
        }
    };
    list(product);
    for (int32_t s = 0; s < product.GetSlotCount(); ++s)
        list(*product.GetSlot(s)->GetPlugin());
    return listing;
}

uint64_t Fingerprint(const std::string& text)
{
    uint64_t hash = 1469598103934665603ull;
    for (const char c : text)
    {
        hash ^= uint8_t(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

} // namespace

// Creation builds the tables of the reverbs and of the chain more than once, and a load rebuilds
// them: whatever builds they take, every table ends in the order one build from the definitions
// gives, and that order is the one stored documents and hosts already know (its fingerprint).
TEST(YProductPluginTest, TablesAfterCreationAndALoadAreTheOnesOneBuildMakes)
{
    ProductRig rig;
    const std::string created = TableListing(*rig.product);
    EXPECT_EQ(Fingerprint(created), 0xf0799ddcd7ef2ab1ull) << created.size();
    const std::vector<uint8_t> chunk = rig.SaveChunk();

    rig.product->RebuildParameters(false);
    EXPECT_EQ(TableListing(*rig.product), created);

    ProductRig loaded;
    ASSERT_TRUE(loaded.LoadChunk(chunk));
    EXPECT_EQ(TableListing(*loaded.product), created);
    EXPECT_EQ(loaded.SaveChunk(), chunk);
}

TEST(YProductPluginTest, StateOfAnotherPluginLoadsOnlyTheProductKeys)
{
    ProductRig rig;
    YProductPlugin& product = *rig.product;
    const int32_t processors = product.GetProcessorCount();
    YXMLNode element("Corvalesettings");
    element.SetAttribute(YHashedName("AB"), YVariant(int8_t(1)));
    YXMLNode* plugins = element.GetOrAddSubItem(YTextRef("Plugins"));
    YXMLNode* foreign = plugins->AddSubItem(YTextRef("Plugin"));
    foreign->SetAttribute(YHashedName("X"), YVariant(int32_t(4)));
    foreign->SetAttribute(YHashedName("Y"), YVariant(int32_t(4)));
    foreign->SetAttribute(YHashedName("Name"), YVariant(YString("Utility")));
    LoadKeys(product, element);
    EXPECT_FALSE(product.HasStoreFailure());
    EXPECT_EQ(product.GetProcessorCount(), processors);
    EXPECT_EQ(product.GetCell(4, 4), nullptr);
    EXPECT_EQ(product.GetDefinition().activeSlot, 1);
    EXPECT_EQ(product.GetDefinition().bButton.Get(), 1);
    EXPECT_EQ(product.GetDefinition().aButton.Get(), 0);
}

TEST(YProductPluginTest, ShortOrDamagedSlotsFillFromTheCurrentValues)
{
    ProductRig rig;
    YProductPlugin& product = *rig.product;
    std::vector<double> before;
    for (int32_t i = 0; i < 21; ++i)
        before.push_back(product.GetMultiParameter(i)->GetCurrentValue());

    // Three values and half of a fourth: one in range, one above it, one not finite.
    const double stored[4] = {0.125, 7.0, std::numeric_limits<double>::quiet_NaN(), 0.5};
    YXMLNode element("Corvalesettings");
    element.GetOrAddSubItem(YTextRef("a"))->SetValueData(stored, int64_t(3 * sizeof(double) + 4), false);
    LoadKeys(product, element);
    ASSERT_FALSE(product.HasStoreFailure());
    const std::vector<double>& slot = product.GetDefinition().abSlots[0];
    ASSERT_EQ(slot.size(), 21u);
    EXPECT_DOUBLE_EQ(slot[0], 0.125);
    EXPECT_DOUBLE_EQ(slot[1], 1.0);
    EXPECT_DOUBLE_EQ(slot[2], before[2]);
    for (size_t i = 3; i < slot.size(); ++i)
        EXPECT_DOUBLE_EQ(slot[i], before[i]) << i;
    EXPECT_DOUBLE_EQ(product.GetMultiParameter(0)->GetCurrentValue(), 0.125);
    EXPECT_DOUBLE_EQ(product.GetMultiParameter(1)->GetCurrentValue(), 1.0);
    // The slot B child held nothing: it takes every value as it was before slot A was applied.
    EXPECT_DOUBLE_EQ(product.GetDefinition().abSlots[1][0], before[0]);
}

TEST(YProductPluginTest, EditorSizeReadsBothSeparators)
{
    ProductRig rig;
    YProductPlugin& product = *rig.product;
    struct Case
    {
        const char* text;
        int32_t width;
        int32_t height;
    };
    const Case cases[] = {{"800,600", 800, 600},        {"1024.000000,768.000000", 1024, 768},
                          {"640;480", 640, 480},        {"900", 900, 0},
                          {"wide", 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        product.storedEditorWidth = 5;
        product.storedEditorHeight = 5;
        YXMLNode element("Corvalesettings");
        element.SetAttribute(YHashedName("EditorSize2"), YVariant(YString(c.text)));
        LoadKeys(product, element);
        EXPECT_EQ(product.storedEditorWidth, c.width);
        EXPECT_EQ(product.storedEditorHeight, c.height);
    }
}

TEST(YProductPluginTest, PresetFoldersStayOutWhenTheDescriptorTurnsThemOff)
{
    ProductRig rig;
    YProductPlugin& product = *rig.product;
    YPluginDefinition& definition = product.GetDefinition();
    definition.root.SetAttribute(YHashedName("presetfolders"), YVariant(YString("0")));
    definition.presetFolders[0][0] = YString("Kept");
    YXMLNode element("Corvalesettings");
    element.SetAttribute(YHashedName("PresetFolderA"), YVariant(YString("Loaded")));
    LoadKeys(product, element);
    EXPECT_EQ(definition.presetFolders[0][0], "Kept");

    YXMLNode stored("Corvalesettings");
    YStoreContext storing(YStoreContext::kStoring, &stored);
    product.Store(storing);
    EXPECT_EQ(stored.FindAttribute(YHashedName("PresetFolderA")), nullptr);
}

namespace
{

// A product whose bypass switch fails while armed, standing in for any failure inside the store.
class FailingProduct : public YProductPlugin
{
public:
    using YProductPlugin::YProductPlugin;
    bool SetBypass(bool on) override
    {
        if (armed)
            throw YException(YString("The switch broke."));
        return YProductPlugin::SetBypass(on);
    }
    bool armed = false;
};

} // namespace

TEST(YProductPluginTest, FailureInsideTheStoreReachesTheChunkLoadWhichReportsIt)
{
    RegisterProductKinds();
    auto* failing = new FailingProduct(test::ProductRecord());
    ProductRig rig(failing);

    // A direct load stops at the failure, keeps it for StoreLock and leaves the slots unmarked.
    YXMLNode element("Corvalesettings");
    element.SetAttribute(YHashedName("AB"), YVariant(int8_t(1)));
    failing->armed = true;
    LoadKeys(*failing, element);
    EXPECT_TRUE(failing->HasStoreFailure());
    EXPECT_EQ(Plain(failing->GetStoreFailure()), "The switch broke.");
    EXPECT_FALSE(failing->GetDefinition().abInitialized);
    EXPECT_EQ(failing->GetDefinition().activeSlot, 0);

    failing->armed = false;
    const std::vector<uint8_t> chunk = rig.SaveChunk();
    ASSERT_FALSE(chunk.empty());
    failing->armed = true;
    test::WarningRecorder warnings;
    EXPECT_FALSE(rig.LoadChunk(chunk));
    ASSERT_EQ(warnings.shown.size(), 1u);
    EXPECT_NE(warnings.shown[0].find("Error loading plugin settings for Corvale."), std::string::npos);
    EXPECT_NE(warnings.shown[0].find("The switch broke."), std::string::npos);
}

TEST(YProductPluginTest, DescriptorSwitchesShapeThePlugin)
{
    RegisterProductKinds();
    {
        // A side chain gives a second input bus named "Sidechain".
        auto* product = new YProductPlugin(test::ProductRecord());
        product->GetDefinition().root.SetAttribute(YHashedName("sidechain"), YVariant(YString("1")));
        ProductRig rig(product);
        EXPECT_EQ(product->GetInputBusCount(), 2);
        ASSERT_EQ(product->inputNames.Count(), 2);
        EXPECT_EQ(product->inputNames[1], "Sidechain");
    }
    {
        // Multiparameters 2 and 5 stay out of stored documents.
        auto* product = new YProductPlugin(test::ProductRecord());
        YXMLNode* ignored = product->GetDefinition().root.AddSubItem(YTextRef("ignoremultiparameters"));
        ignored->SetValue(YVariant(YString("2,5")));
        ProductRig rig(product);
        for (int32_t i = 0; i < 25; ++i)
            EXPECT_EQ(product->GetMultiParameter(i)->storable, i != 1 && i != 4) << i;
        EXPECT_FALSE(product->GetMultiParameter(4)->storableInPresets);
    }
    {
        // A number outside 1..25 stops the feature creation after the numbers before it.
        auto* product = new YProductPlugin(test::ProductRecord());
        YXMLNode* ignored = product->GetDefinition().root.AddSubItem(YTextRef("ignoremultiparameters"));
        ignored->SetValue(YVariant(YString("3,0")));
        test::WarningRecorder warnings;
        ProductRig rig(product);
        EXPECT_FALSE(product->GetMultiParameter(2)->storable);
        ASSERT_FALSE(warnings.shown.empty());
        EXPECT_NE(warnings.shown[0].find("Incorrect ignore multiparameters settings."), std::string::npos);
    }
    {
        // A processor stored with presets of its own, by id and by value text, and a ceiling.
        auto* product = new YProductPlugin(test::ProductRecord());
        YXMLNode& root = product->GetDefinition().root;
        YXMLNode* byId = root.AddSubItem(YTextRef("storemodule"));
        byId->SetAttribute(YHashedName("id"), YVariant(YString("Ratio 1")));
        byId->SetAttribute(YHashedName("presets"), YVariant(YString("0")));
        root.AddSubItem(YTextRef("storemodule"))->SetValue(YVariant(YString("Mixer 1")));
        root.SetAttribute(YHashedName("CeilingParam"), YVariant(YString("Ratio 1 - Ratio")));
        ProductRig rig(product);
        const std::vector<YPluginDefinition::YPresetObject>& objects = product->GetDefinition().presetObjects;
        ASSERT_EQ(objects.size(), 2u);
        EXPECT_EQ(objects[0].processor, product->FindModule(YString("Ratio 1")).GetPlugin());
        EXPECT_FALSE(objects[0].storedInPresets);
        EXPECT_EQ(objects[1].processor, product->FindModule(YString("Mixer 1")).GetPlugin());
        EXPECT_TRUE(objects[1].storedInPresets);
        ASSERT_NE(product->GetCeilingParameter(), nullptr);
        EXPECT_NEAR(product->GetOutputClipLevel(), 0.7, 1e-9);

        // The preset objects travel with the product's keys.
        YXMLNode stored("Corvalesettings");
        YStoreContext storing(YStoreContext::kStoring, &stored);
        product->Store(storing);
        EXPECT_NE(stored.FindSubItem(YTextRef("Ratio 1")), nullptr);
        EXPECT_NE(stored.FindSubItem(YTextRef("Mixer 1")), nullptr);
    }
    {
        // Names of what the chain does not hold stop the initialisation with their messages.
        struct Case
        {
            const char* element;
            const char* attribute;
            const char* message;
        };
        const Case cases[] = {{"storemodule", "Reverb 9", "Module with id Reverb 9 has not been found."},
                              {nullptr, "Missing - Ceiling", "Ceiling parameter has not been found."}};
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.message);
            auto* product = new YProductPlugin(test::ProductRecord());
            YXMLNode& root = product->GetDefinition().root;
            if (c.element != nullptr)
                root.AddSubItem(YTextRef(c.element))->SetAttribute(YHashedName("id"), YVariant(YString(c.attribute)));
            else
                root.SetAttribute(YHashedName("CeilingParam"), YVariant(YString(c.attribute)));
            test::WarningRecorder warnings;
            ProductRig rig(product);
            ASSERT_FALSE(warnings.shown.empty());
            EXPECT_NE(warnings.shown[0].find(c.message), std::string::npos) << warnings.shown[0];
            EXPECT_EQ(product->GetCeilingParameter(), nullptr);
        }
    }
}

TEST(YProductPluginTest, ModulesStoreEntryStoresTheChain)
{
    ProductRig rig;
    YXMLNode stored("YXXXsettings");
    YStoreContext storing(YStoreContext::kStoring, &stored);
    rig.product->StoreSettings(storing);
    const YXMLNode* plugins = stored.FindSubItem(YTextRef("Plugins"));
    ASSERT_NE(plugins, nullptr);
    int32_t count = 0;
    YXMLSubItemIterator items(*plugins, YString("Plugin"));
    while (items.Next())
        ++count;
    EXPECT_EQ(count, 17);
    EXPECT_NE(stored.FindSubItem(YTextRef("MultiParameters")), nullptr);
}

} // namespace corvale
