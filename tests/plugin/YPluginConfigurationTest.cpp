/*
 * Checks two settings files by writing real files into the user's data folders.
 * "YPluginConfiguration.xml" fills switches shared by the whole process, read when a plug-in is
 * constructed while their acm value still marks them as unread. "GlobalConfiguration.xml" is a
 * document that plug-ins read and write in the folder of their module or of their type. Because
 * files and switches outlive a test, both fixtures clean up before and after each one.
 */
#include "EditorTestSupport.h"
#include "PluginTestSupport.h"

#include "io/xml/YDocumentSettings.h"
#include "io/files/YFile.h"
#include "io/xml/YXMLNode.h"
#include "module/YDataFolders.h"
#include "module/YModule.h"
#include "plugin/YPluginConfiguration.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace corvale
{
namespace plugin_configuration_test
{
namespace
{

using test::TestPlugin;
using test::Utf8;

// Binary mode keeps compressed bytes and line ends as they are. A file that cannot be opened gives
// an empty string.
std::string ReadBytes(const YString& path)
{
    std::ifstream file(Utf8(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteBytes(const YString& path, const std::string& bytes)
{
    // Replaces the whole file, but does not create its folder. The bytes are on their way to disk
    // once the stream closes at the end of the function, before a test reads them.
    std::ofstream file(Utf8(path), std::ios::binary | std::ios::trunc);
    file << bytes;
}

void RemoveFile(const YString& path)
{
    if (YFile::Exists(path))
        YFile::Delete(path);
}

std::string Attribute(YXMLNode& document, const char* key)
{
    // The fallback text lets a test tell an absent attribute from one that is present but empty.
    return Utf8(document.GetAttributeString(YHashedName(key), YString::Literal("(none)")));
}

// Every test starts without the vendor's file and leaves the process's switches as a missing
// file gives them.
class YPluginConfigurationTest : public testing::Test
{
protected:
    YPluginConfigurationTest() : path(PluginConfigurationPath()) { RemoveFile(path); }
    ~YPluginConfigurationTest() override
    {
        // The file has to go first: ReadAgain would otherwise load this test's switches and leave
        // them to the next one.
        RemoveFile(path);
        ReadAgain();
    }

    static YString PluginConfigurationPath()
    {
        return YDataFolders::Process()->GetDataPath_File_User(YString(), YString::Literal("YPluginConfiguration.xml"),
                                                              false);
    }
    static void ReadAgain()
    {
        // acm doubles as the mark for an unread file. Without this store the earlier values would
        // stay and the file would not be looked at again.
        YPluginConfiguration::Get().acm.store(YPluginConfiguration::kNotRead);
        YAudioPlugin::ReadGUIDefaults();
    }
    // The order is acm, surround, ambisonics, allowStyleChangeToFit, so the defaults read {0, 0,
    // 0, 1}.
    static std::vector<int> Switches()
    {
        const YPluginConfiguration& settings = YPluginConfiguration::Get();
        return {settings.acm.load(), settings.surround.load(), settings.ambisonics.load(),
                settings.allowStyleChangeToFit.load()};
    }

    const YString path;
};

TEST_F(YPluginConfigurationTest, WithoutAFileEverySwitchHasItsDefault)
{
    YPluginConfiguration::Get().acm.store(YPluginConfiguration::kNotRead);
    // A value no default has, so a 0 afterwards proves that the switch was written.
    YPluginConfiguration::Get().surround.store(YPluginConfiguration::kNotRead);
    // The first plug-in constructed reads the file.
    TestPlugin plugin;
    EXPECT_EQ(Switches(), (std::vector<int>{0, 0, 0, 1}));

    YXMLNode document(YString::Literal("Before"));
    // Replaces what the document held, its name included, with an empty "Configuration", and does
    // not create the file.
    YAudioPlugin::ReadPluginConfiguration(document);
    EXPECT_EQ(Utf8(document.GetName()), "Configuration");
    EXPECT_EQ(document.GetAttributeCount(), 0);
    EXPECT_FALSE(YFile::Exists(path));
}

TEST_F(YPluginConfigurationTest, SwitchesAreEightBitValuesOfTheRoot)
{
    struct Case
    {
        const char* attributes;
        std::vector<int> switches;
    };
    // Only the low eight bits count: 256 becomes 0 and 257 becomes 1. Attributes left out return
    // to their defaults, so allowStyleChangeToFit is 1 again in the second case after the 0 of the
    // first. Unknown attributes are ignored.
    const Case cases[] = {
        {"Surround=\"1\" Ambisonics=\"1\" AllowStyleChangeToFit=\"0\"", {0, 1, 1, 0}},
        {"ACM=\"2\" Surround=\"256\"", {2, 0, 0, 1}},
        {"Ambisonics=\"257\" Unknown=\"9\"", {0, 0, 1, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        WriteBytes(path, std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Configuration ") + c.attributes +
                             "/>\n");
        ReadAgain();
        EXPECT_EQ(Switches(), c.switches);
    }
}

TEST_F(YPluginConfigurationTest, AnAcmOf255KeepsTheFileBeingReadByEveryPlugin)
{
    WriteBytes(path, "<Configuration ACM=\"255\" Surround=\"1\"/>");
    ReadAgain();
    // 255 is the unread mark itself, so storing it leaves the settings looking unread, although
    // Surround was taken from the file.
    EXPECT_FALSE(YPluginConfiguration::Get().IsRead());
    EXPECT_EQ(YPluginConfiguration::Get().surround.load(), 1);
    WriteBytes(path, "<Configuration ACM=\"255\" Surround=\"3\"/>");
    // Constructing a plug-in is enough to pick up the 3, without ReadAgain.
    TestPlugin plugin;
    EXPECT_EQ(YPluginConfiguration::Get().surround.load(), 3);
}

TEST_F(YPluginConfigurationTest, AmbisonicsOnlyWidensMultichannelPlugins)
{
    WriteBytes(path, "<Configuration Ambisonics=\"1\"/>");
    ReadAgain();
    TestPlugin stereo;
    // The limit is set before Initialize, which is where the switch takes effect: 2 channels stay
    // 2, while 8 become 64.
    stereo.options.maxChannelCount = 2;
    stereo.Initialize();
    EXPECT_EQ(stereo.options.maxChannelCount, 2);
    TestPlugin surround;
    surround.options.maxChannelCount = 8;
    surround.Initialize();
    EXPECT_EQ(surround.options.maxChannelCount, 64);
}

TEST_F(YPluginConfigurationTest, EveryDocumentFormReads)
{
    YXMLNode settings(YString::Literal("Configuration"));
    settings.SetAttribute("Surround", YVariant(int32_t(1)));
    // The same document is written in four ways, and the reader has to recognise each from the
    // file alone.
    for (int form = 0; form < 4; ++form)
    {
        SCOPED_TRACE(form);
        RemoveFile(path);
        if (form == 0)
            YXMLNode::SaveToFile(settings, path, true);
        else if (form == 1)
            YXMLNode::SaveToFile(settings, path, false);
        else if (form == 2)
            YXMLNode::SaveToFileDirect(settings, path, false);
        else
            WriteBytes(path, Utf8(YXMLNode::SaveToText(settings)));
        // A form that could not be read would give the default 0, so the 1 left by the form before
        // cannot hide a failure.
        ReadAgain();
        EXPECT_EQ(YPluginConfiguration::Get().surround.load(), 1);
    }
}

TEST_F(YPluginConfigurationTest, ACorruptFileGivesTheDefaultsAndIsLeftAlone)
{
    for (const std::string& bytes : {std::string("not a document"), std::string("<Configuration Surround=\"1\""),
                                    std::string("\x78\x9c\x01\x02", 4), std::string()})
    {
        SCOPED_TRACE(bytes);
        WriteBytes(path, bytes);
        // A value from an earlier read must not survive a file that cannot be read; the 7 has to
        // fall back to 0.
        YPluginConfiguration::Get().surround.store(7);
        ReadAgain();
        EXPECT_EQ(Switches(), (std::vector<int>{0, 0, 0, 1}));
        // Unlike "GlobalConfiguration.xml" below, this file is only read, so a damaged one keeps
        // its place and its bytes.
        EXPECT_EQ(ReadBytes(path), bytes);
    }
}

// A plug-in of a module whose data folder holds its "GlobalConfiguration.xml".
class ModulePlugin : public YAudioPlugin
{
public:
    // The type name "ConfigurationType" is also the folder of typePath. The plug-in without a
    // module in the last test shares it, so this one can read what that one writes.
    explicit ModulePlugin(YModule* module)
        : YAudioPlugin(YPluginCreateInfo{module, YString::Literal("ConfigurationType"), YString::Literal("Reverb")})
    {
    }
};

class YGlobalConfigurationTest : public testing::Test
{
protected:
    YGlobalConfigurationTest()
    {
        module = YModuleAcquire(YString::Literal("Configuration Test"));
        // Named before modulePath is asked for, so that the path lies in the test's own folder.
        module->SetDataFolderName(YString::Literal("ConfigurationTestFolder"));
        plugin = std::make_unique<ModulePlugin>(module);
        modulePath = module->GetDataPath_File_User(YString::Literal("GlobalConfiguration.xml"), false);
        typePath = YString(YModule::GetDataPath_User(YString::Literal("ConfigurationType"), false));
        typePath.Append("/GlobalConfiguration.xml");
        RemoveAll();
    }
    ~YGlobalConfigurationTest() override
    {
        // The switch is process-wide and the saving test leaves it on, so it is turned off here
        // for whatever runs next.
        SetYBXDisabled(false);
        RemoveAll();
        // The plug-in was built with the module pointer, so it is destroyed before the reference
        // is given back. Left to the member's own destructor, it would go only afterwards.
        plugin.reset();
        YModuleDecRef(module);
    }

    void RemoveAll()
    {
        for (const YString& file : {modulePath, typePath})
        {
            RemoveFile(file);
            // Kept copies take the next free name, so one left by an earlier run would shift the
            // names that the tests expect.
            for (const char* suffix : {".unreadable", ".unreadable2", ".unreadable3"})
            {
                YString kept(file);
                kept.Append(suffix);
                RemoveFile(kept);
            }
        }
    }

    // Holds the reference taken in the constructor, which the destructor must release.
    YModule* module = nullptr;
    std::unique_ptr<ModulePlugin> plugin;
    // The last argument of ReadGlobalConfiguration chooses between these two: false reads
    // modulePath, true reads typePath.
    YString modulePath;
    YString typePath;
};

TEST_F(YGlobalConfigurationTest, SavingDropsBandPluginDefaultsAndReadsBack)
{
    YXMLNode document(YString::Literal("Whatever"));
    document.SetAttribute("GUI", YVariant(YString::Literal("Dark")));
    // One such element stands on each side of "Kept", so dropping just the first would not pass.
    document.AddSubItem(YString::Literal("BandPluginDefaultSettings"));
    document.AddSubItem(YString::Literal("Kept"));
    document.AddSubItem(YString::Literal("BandPluginDefaultSettings"));
    YAudioPlugin::WriteGlobalConfiguration(*plugin, document);
    // Zlib YBX, not text.
    EXPECT_NE(ReadBytes(modulePath).substr(0, 1), "<");

    YXMLNode read;
    YAudioPlugin::ReadGlobalConfiguration(*plugin, read, false);
    // The root's own name is not preserved: "Whatever" comes back as "Configuration".
    EXPECT_EQ(Utf8(read.GetName()), "Configuration");
    EXPECT_EQ(Attribute(read, "GUI"), "Dark");
    ASSERT_EQ(read.GetSubItemCount(), 1);
    EXPECT_EQ(Utf8(read.GetFirstSubItem()->GetName()), "Kept");

    // The plug-in type's own folder holds no file yet.
    YXMLNode perType;
    YAudioPlugin::ReadGlobalConfiguration(*plugin, perType, true);
    EXPECT_EQ(Utf8(perType.GetName()), "Configuration");
    EXPECT_EQ(perType.GetAttributeCount(), 0);

    // With "DisableYBX" the file is XML text.
    SetYBXDisabled(true);
    YAudioPlugin::WriteGlobalConfiguration(*plugin, document);
    EXPECT_EQ(ReadBytes(modulePath).substr(0, 5), "<?xml");
    YXMLNode text;
    YAudioPlugin::ReadGlobalConfiguration(*plugin, text, false);
    EXPECT_EQ(Attribute(text, "GUI"), "Dark");
}

TEST_F(YGlobalConfigurationTest, AnUnreadableFileIsKeptBeforeItIsReplaced)
{
    WriteBytes(modulePath, "damaged settings");
    YXMLNode document;
    // Reading damaged content gives an empty document rather than an error. The damaged bytes are
    // still needed, since the next write is what sets them aside.
    YAudioPlugin::ReadGlobalConfiguration(*plugin, document, false);
    EXPECT_EQ(Utf8(document.GetName()), "Configuration");
    EXPECT_EQ(document.GetAttributeCount(), 0);

    document.SetAttribute("GUI", YVariant(YString::Literal("Light")));
    // The file in place cannot be read, so its bytes are kept under ".unreadable" before the new
    // document takes its name.
    YAudioPlugin::WriteGlobalConfiguration(*plugin, document);
    YString kept(modulePath);
    kept.Append(".unreadable");
    EXPECT_EQ(ReadBytes(kept), "damaged settings");
    YXMLNode read;
    YAudioPlugin::ReadGlobalConfiguration(*plugin, read, false);
    EXPECT_EQ(Attribute(read, "GUI"), "Light");

    // A readable file is simply replaced; a second damaged one takes the next name.
    YAudioPlugin::WriteGlobalConfiguration(*plugin, document);
    WriteBytes(modulePath, "damaged again");
    YAudioPlugin::WriteGlobalConfiguration(*plugin, document);
    YString second(modulePath);
    second.Append(".unreadable2");
    // The first kept copy must stay as it was: the second damaged file goes to ".unreadable2"
    // instead of overwriting it.
    EXPECT_EQ(ReadBytes(kept), "damaged settings");
    EXPECT_EQ(ReadBytes(second), "damaged again");
}

TEST_F(YGlobalConfigurationTest, APluginWithoutModuleUsesItsTypesFolder)
{
    class Loose : public YAudioPlugin
    {
    public:
        // With no module there is no module folder to write to, so the document goes to the folder
        // of the type.
        Loose() : YAudioPlugin(YPluginCreateInfo{nullptr, YString::Literal("ConfigurationType"), YString()}) {}
    } loose;
    YXMLNode document;
    document.SetAttribute("GUI", YVariant(int32_t(3)));
    YAudioPlugin::WriteGlobalConfiguration(loose, document);
    EXPECT_TRUE(YFile::Exists(typePath));
    YXMLNode read;
    // A different plug-in of the same type reads the file back, which shows that the folder
    // depends on the type and not on the instance. The integer 3 is compared as text.
    YAudioPlugin::ReadGlobalConfiguration(*plugin, read, true);
    EXPECT_EQ(Attribute(read, "GUI"), "3");
}

} // namespace
} // namespace plugin_configuration_test
} // namespace corvale
