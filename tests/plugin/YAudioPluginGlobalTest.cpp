/*
 * Runs the plug-in's settings through XML elements in both directions and checks what is written,
 * what is read back and what a missing or odd value becomes. StoreGlobal and StoreOptions serve
 * storing and loading alike, and the context handed to them decides the direction. The helpers
 * call them in that order on one element, except that a preset load runs StoreOptions alone.
 * Expectations look at attribute text after a store and at plug-in state after a load.
 */
#include "PluginTestSupport.h"

#include "core/YException.h"
#include "core/maps/YHashedName.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace corvale
{
namespace audio_plugin_global_test
{
namespace
{

using test::TestPlugin;

// Cuts each UTF-16 unit to one char, which is exact for the ASCII names and values compared here
// but would garble other text.
std::string Narrow(const YString& text)
{
    std::string narrow;
    for (char16_t unit : text.ToU16String())
        narrow.push_back(char(unit));
    return narrow;
}

// The attribute names of an element, in order.
std::vector<std::string> AttributeNames(const YXMLNode& element)
{
    std::vector<std::string> names;
    for (const YXMLAttribute* attribute = element.GetFirstAttribute(); attribute != nullptr;
         attribute = attribute->GetNext())
        names.push_back(Narrow(YString(attribute->GetName().GetName().GetRef())));
    return names;
}

// An absent attribute comes back as "(none)", so a test can tell it from one that is present but
// empty.
std::string Attribute(YXMLNode& element, const char* key)
{
    return Narrow(element.GetAttributeString(YHashedName(key), YString("(none)")));
}

// The channel limit decides which modes a load may select: with 2, a stored "Surround" falls back
// to kLeftRight, while with 6 or 8 it is taken.
std::unique_ptr<TestPlugin> MakePlugin(int32_t maxChannels = 2)
{
    auto plugin = std::make_unique<TestPlugin>();
    plugin->options.maxChannelCount = maxChannels;
    plugin->Initialize();
    return plugin;
}

// Both routines into a new element.
std::unique_ptr<YXMLNode> StoreSettings(YAudioPlugin& plugin)
{
    auto element = std::make_unique<YXMLNode>("Settings");
    YStoreContext context(YStoreContext::kStoring, element.get());
    plugin.StoreGlobal(context);
    plugin.StoreOptions(context);
    return element;
}

void LoadSettings(YAudioPlugin& plugin, YXMLNode& element, bool preset = false)
{
    // The preset mark sits on the element, not on the context. It is rewritten on each call, so an
    // element loaded once as a preset does not stay one. The context flags of 0 leave out
    // kStoring, which makes the routines read.
    element.DocumentFlags = preset ? uint8_t(YStoreContext::kPresetMark) : uint8_t(0);
    YStoreContext context(0, &element);
    if (!preset)
        plugin.StoreGlobal(context);
    plugin.StoreOptions(context);
}

TEST(YAudioPluginGlobal, DefaultsWriteNothingButTheConstructionBlockSize)
{
    auto plugin = MakePlugin();
    auto element = StoreSettings(*plugin);
    // A new plug-in's modulator block size is 32, not the stored default 256.
    EXPECT_EQ(AttributeNames(*element), (std::vector<std::string>{"MaxLFOBlockSize"}));
    EXPECT_EQ(Attribute(*element, "MaxLFOBlockSize"), "32");

    // An absent attribute does not leave the 32 in place: the load puts 256 there, and as that
    // equals the stored default, the next store has nothing to write.
    YXMLNode empty("Settings");
    LoadSettings(*plugin, empty);
    EXPECT_EQ(plugin->GetSharedRecord().maxLFOBlockSize, 256);
    EXPECT_TRUE(AttributeNames(*StoreSettings(*plugin)).empty());

    // Where the class offers it, "SynchronizePhase" is always written.
    plugin->options.editorFlags[2] |= 0x40;
    EXPECT_EQ(AttributeNames(*StoreSettings(*plugin)), (std::vector<std::string>{"SynchronizePhase"}));
}

TEST(YAudioPluginGlobal, EverySettingRoundTrips)
{
    auto plugin = MakePlugin(8);
    // These bits tell which settings the class offers; without bit 0x40 of editorFlags[2], for
    // one, "SynchronizePhase" is not written. The loading plug-in below is given the same bits by
    // hand.
    plugin->options.editorFlags[0] |= 0x10 | 0x20 | 0x40 | 0x80;
    plugin->options.editorFlags[2] |= 0x80 | 0x40;
    plugin->SetBypass(true);
    plugin->smartBypass = false;
    plugin->randomizerCompensation = false;
    plugin->agcOn = true;
    plugin->limiterOn = true;
    plugin->auditionDifference = true;
    plugin->enableLatencyReporting = false;
    plugin->sleepOnSilence = false;
    plugin->oversamplingNormal.property.Write(8);
    plugin->oversamplingOffline.property.Write(3);
    plugin->hqOversampling.Write(false);
    // Attribute names count controllers from 1, so index 2 is "MC3" and index 3 is "MC4". The 11
    // is not written, yet the loading plug-in ends with 11 too, so it acts as that controller's
    // default; the 7 is written.
    plugin->mainControllers[2] = 11;
    plugin->mainControllers[3] = 7;
    plugin->sampleAccurateEvents = false;
    plugin->midiThru = true;
    YPluginSharedRecord& shared = plugin->GetSharedRecord();
    shared.maxLFOBlockSize = 64;
    shared.maxLFOBlockSizeOffline = 512;
    shared.sinc = true;
    shared.synchronizePhase = true;

    auto element = StoreSettings(*plugin);
    EXPECT_EQ(Attribute(*element, "Bypass"), "1");
    // The element holds the factor, not the option index: option 8 is written as 16 and option 3
    // as 4. Loading turns each factor back into its index.
    EXPECT_EQ(Attribute(*element, "Upsampling"), "16");
    EXPECT_EQ(Attribute(*element, "UpsamplingOffline"), "4");
    EXPECT_EQ(Attribute(*element, "MC3"), "(none)");
    EXPECT_EQ(Attribute(*element, "MC4"), "7");

    auto loaded = MakePlugin(8);
    loaded->options.editorFlags[0] |= 0x10 | 0x20 | 0x40 | 0x80;
    loaded->options.editorFlags[2] |= 0x80 | 0x40;
    LoadSettings(*loaded, *element);
    EXPECT_TRUE(loaded->IsBypassed());
    EXPECT_FALSE(loaded->smartBypass);
    EXPECT_FALSE(loaded->randomizerCompensation);
    EXPECT_TRUE(loaded->agcOn);
    EXPECT_TRUE(loaded->limiterOn);
    EXPECT_TRUE(loaded->auditionDifference);
    EXPECT_FALSE(loaded->enableLatencyReporting);
    EXPECT_FALSE(loaded->sleepOnSilence);
    EXPECT_EQ(loaded->oversamplingNormal.property.Get(), 8);
    EXPECT_EQ(loaded->oversamplingOffline.property.Get(), 3);
    EXPECT_FALSE(loaded->hqOversampling.IsOn());
    EXPECT_EQ(loaded->mainControllers[2], 11);
    EXPECT_EQ(loaded->mainControllers[3], 7);
    EXPECT_FALSE(loaded->sampleAccurateEvents);
    EXPECT_TRUE(loaded->midiThru);
    EXPECT_EQ(loaded->GetSharedRecord().maxLFOBlockSize, 64);
    EXPECT_EQ(loaded->GetSharedRecord().maxLFOBlockSizeOffline, 512);
    EXPECT_TRUE(loaded->GetSharedRecord().sinc);
    EXPECT_TRUE(loaded->GetSharedRecord().synchronizePhase);
    // The loaded choice sets the oversampling factor.
    EXPECT_EQ(loaded->options.oversamplingFactor, 16);
}

TEST(YAudioPluginGlobal, ChannelModesLoadByNameWithinTheChannelLimits)
{
    struct Case
    {
        const char* mode; // null: absent
        const char* olderSwitch; // "EnableSurroundProcessing", null: absent
        int32_t maxChannels;
        int32_t expected;
    };
    // Names match without regard to case, and an unknown, empty or missing name gives kLeftRight.
    // Surround and Ambisonics are refused at a limit of 2 channels. With no mode given, the older
    // switch at "1" selects surround, again only where the limit allows it.
    const Case cases[] = {
        {"stEREO", nullptr, 2, YAudioPlugin::kStereo},
        {"Left & zero Right", nullptr, 2, YAudioPlugin::kLeftZeroRight},
        {"Bogus", nullptr, 2, YAudioPlugin::kLeftRight},
        {"", nullptr, 2, YAudioPlugin::kLeftRight},
        {nullptr, nullptr, 2, YAudioPlugin::kLeftRight},
        {"Surround", nullptr, 2, YAudioPlugin::kLeftRight},
        {"Ambisonics", nullptr, 2, YAudioPlugin::kLeftRight},
        {"Surround", nullptr, 8, YAudioPlugin::kSurround},
        {nullptr, "1", 8, YAudioPlugin::kSurround},
        {nullptr, "1", 2, YAudioPlugin::kLeftRight},
        {"Mono", "0", 8, YAudioPlugin::kLeftRight},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mode != nullptr ? c.mode : "(none)") + " / " + (c.olderSwitch ? c.olderSwitch : "-"));
        auto plugin = MakePlugin(c.maxChannels);
        YXMLNode element("Settings");
        if (c.mode != nullptr)
            element.SetAttribute(YHashedName("ChannelMode"), YVariant(c.mode));
        if (c.olderSwitch != nullptr)
            element.SetAttribute(YHashedName("EnableSurroundProcessing"), YVariant(c.olderSwitch));
        LoadSettings(*plugin, element);
        EXPECT_EQ(plugin->GetChannelMode(), c.expected);
    }

    auto plugin = MakePlugin();
    YXMLNode element("Settings");
    element.SetAttribute(YHashedName("ChannelMode"), YVariant("Mono + Stereo"));
    LoadSettings(*plugin, element);
    EXPECT_EQ(Attribute(*StoreSettings(*plugin), "ChannelMode"), "Mono + Stereo");

    // A processor inside a host keeps "Surround", its default, whatever its channel count, and
    // does not write it.
    auto parent = MakePlugin();
    TestPlugin child;
    child.options.maxChannelCount = 2;
    parent->AttachChildPlugin(child, false);
    YXMLNode none("Settings");
    LoadSettings(child, none);
    EXPECT_EQ(child.GetChannelMode(), YAudioPlugin::kSurround);
    EXPECT_EQ(Attribute(*StoreSettings(child), "ChannelMode"), "(none)");
}

TEST(YAudioPluginGlobal, OversamplingFactorsSelectTheirOptions)
{
    struct Case
    {
        const char* stored; // null: absent
        int32_t expectedFactor;
    };
    // A factor that lies between two options goes up to the next one, so 9 and 12 both give 16.
    // Above the range the result is not the largest option: 1024 is still taken, but 2000 gives 1,
    // as do a negative and an absent value.
    const Case cases[] = {{"12", 16}, {"2000", 1}, {nullptr, 1}, {"-5", 1}, {"2", 2}, {"9", 16}, {"1024", 1024}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored != nullptr ? c.stored : "(none)");
        auto plugin = MakePlugin();
        // Starting from option 4 shows that an absent attribute resets the choice instead of
        // leaving it as it was.
        plugin->oversamplingNormal.property.Write(4);
        YXMLNode element("Settings");
        if (c.stored != nullptr)
            element.SetAttribute(YHashedName("Upsampling"), YVariant(c.stored));
        LoadSettings(*plugin, element);
        EXPECT_EQ(YAudioPlugin::OversamplingFactorOfOption(plugin->oversamplingNormal.property.Get()), c.expectedFactor);
    }
}

TEST(YAudioPluginGlobal, SurroundSettingsKeepChannelsVolumesAndOrders)
{
    auto plugin = MakePlugin(6);
    YXMLNode mode("Settings");
    mode.SetAttribute(YHashedName("ChannelMode"), YVariant("Surround"));
    LoadSettings(*plugin, mode);
    ASSERT_EQ(plugin->GetChannelMode(), YAudioPlugin::kSurround);

    // The getters give const access, so the casts let the test write the arrays directly. The
    // references are kept across the loads below and therefore see what each load changes.
    auto& mask = const_cast<YArray<uint8_t>&>(plugin->GetChannelEnableMask());
    auto& gains = const_cast<YArray<double>&>(plugin->GetChannelGains());
    // Indices up to 5 are used from here on, so a shorter array must end the test now.
    ASSERT_EQ(mask.Count(), 6);
    mask[2] = 0;
    mask[5] = 0;
    gains[0] = 1.0 + 1e-11;
    gains[1] = 0.5;
    auto element = StoreSettings(*plugin);
    // One digit per channel from channel 0, with the zeros at 2 and 5.
    EXPECT_EQ(Attribute(*element, "SurroundChannelsEnable"), "110110");
    YXMLNode* volumes = element->FindSubItem("SurroundVolume");
    ASSERT_NE(volumes, nullptr);
    // Volume names count from 0, unlike the controller names, so gains[1] is "Channel1". A gain of
    // 1 is left out, and 1 + 1e-11 is near enough to count as 1.
    EXPECT_EQ(AttributeNames(*volumes), (std::vector<std::string>{"Channel1"}));

    // Loaded: the text's channels, the others as they were; volumes from either form.
    element->SetAttribute(YHashedName("SurroundChannelsEnable"), YVariant("0"));
    volumes->SetAttribute(YHashedName("Channel3"), YVariant("nan"));
    volumes->SetAttribute(YHashedName("Channel4"), YVariant("inf"));
    // The other form is a child element with a "value" attribute; its decimal comma is read as a
    // point, giving 0.25.
    volumes->AddSubItem("Channel5")->SetAttribute(YHashedName("value"), YVariant("0,25"));
    // With 0.7 here beforehand, the 1.0 expected for "nan" must come from the load.
    gains[3] = 0.7;
    LoadSettings(*plugin, *element);
    EXPECT_EQ(mask[0], 0);
    EXPECT_EQ(mask[2], 0);
    EXPECT_EQ(mask[3], 1);
    EXPECT_EQ(mask[5], 0);
    // No volume is stored for channel 0, so it returns to 1.0. The earlier 1 + 1e-11 would fail
    // here, since EXPECT_DOUBLE_EQ allows only 4 units in the last place.
    EXPECT_DOUBLE_EQ(gains[0], 1.0);
    EXPECT_DOUBLE_EQ(gains[1], 0.5);
    EXPECT_DOUBLE_EQ(gains[3], 1.0);
    EXPECT_DOUBLE_EQ(gains[4], 1.0);
    EXPECT_DOUBLE_EQ(gains[5], 0.25);

    // Without the text every channel is enabled; a volume child without "value" is an error.
    element->RemoveAttribute(YHashedName("SurroundChannelsEnable"));
    LoadSettings(*plugin, *element);
    EXPECT_EQ(mask[0], 1);
    EXPECT_EQ(mask[5], 1);
    volumes->AddSubItem("Channel2");
    EXPECT_THROW(LoadSettings(*plugin, *element), YException);

    // Orders outside the table and custom channel counts outside 1..64 are limited.
    struct Case
    {
        int32_t order, custom, expectedOrder, expectedCustom;
    };
    const Case cases[] = {{12, 0, 7, 1}, {-3, 500, 0, 64}, {7, 64, 7, 64}, {3, 16, 3, 16}};
    for (const Case& c : cases)
    {
        // The plug-in is the one whose last load threw, so each case names its mode in a new
        // element.
        YXMLNode stored("Settings");
        stored.SetAttribute(YHashedName("ChannelMode"), YVariant("Ambisonics"));
        stored.SetAttribute(YHashedName("AmbisonicsOrder"), YVariant(c.order));
        stored.SetAttribute(YHashedName("AmbisonicsCustomChannels"), YVariant(c.custom));
        LoadSettings(*plugin, stored);
        EXPECT_EQ(plugin->ambisonicsOrder, c.expectedOrder) << c.order;
        EXPECT_EQ(plugin->ambisonicsCustomChannels, c.expectedCustom) << c.custom;
    }
}

TEST(YAudioPluginGlobal, PresetsSetOnlyTheEventOptions)
{
    auto plugin = MakePlugin();
    plugin->options.editorFlags[2] |= 0x80 | 0x40;
    plugin->GetSharedRecord().maxLFOBlockSize = 64;
    plugin->sampleAccurateEvents = false;
    plugin->midiThru = true;
    plugin->GetSharedRecord().sinc = true;
    plugin->GetSharedRecord().synchronizePhase = true;

    // An empty preset still resets sampleAccurateEvents, midiThru and sinc, but it leaves
    // synchronizePhase and the block size alone. A full load of an empty element would have set
    // the block size to 256.
    YXMLNode preset("Preset");
    LoadSettings(*plugin, preset, true);
    EXPECT_EQ(plugin->GetSharedRecord().maxLFOBlockSize, 64);
    EXPECT_TRUE(plugin->sampleAccurateEvents);
    EXPECT_FALSE(plugin->midiThru);
    EXPECT_FALSE(plugin->GetSharedRecord().sinc);
    EXPECT_TRUE(plugin->GetSharedRecord().synchronizePhase);

    preset.SetAttribute(YHashedName("SynchronizePhase"), YVariant(int8_t(0)));
    // Being present makes the difference for "SynchronizePhase" only: its 0 is taken, while the
    // 128 is ignored and the block size stays 64.
    preset.SetAttribute(YHashedName("MaxLFOBlockSize"), YVariant(128));
    LoadSettings(*plugin, preset, true);
    EXPECT_FALSE(plugin->GetSharedRecord().synchronizePhase);
    EXPECT_EQ(plugin->GetSharedRecord().maxLFOBlockSize, 64);
}

} // namespace
} // namespace audio_plugin_global_test
} // namespace corvale
