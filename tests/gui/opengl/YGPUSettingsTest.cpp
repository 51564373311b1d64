/*
 * Checks how the GPU settings are loaded from and saved to an XML file, using real files on disk.
 * Most tests write a small document, load it, look at the settings, then save and parse the
 * result. Two sets of defaults matter throughout: the initial values in force after a reset, and
 * the absent values a load assigns for keys missing from the file. Saving is measured against the
 * absent ones. The settings, the samples root and several switches are shared by the whole
 * process, so each test has to put them back.
 */
#include "gui/opengl/YGPUSettings.h"

#include "audiofiles/YSampleBuffer.h"
#include "dsp/YWaveshaper.h"
#include "io/xml/YDocumentSettings.h"
#include "io/files/YFile.h"
#include "io/files/YPath.h"
#include "io/xml/YXMLNode.h"
#include "module/YGlobalSwitches.h"
#include "support/DataRootSandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace gpu_settings_test
{

using namespace corvale;

// Goes through UTF-16 because std::filesystem::path converts that to the native path encoding
// itself, so non-ASCII folder names survive.
std::filesystem::path GPUSettingsFsPath(const YString& text) { return std::filesystem::path(text.ToU16String()); }

std::string GPUSettingsUtf8(const YString& text) { return GPUSettingsFsPath(text).string(); }

// Every test starts without "GPU.xml" and with the initial values, and leaves the same behind.
class YGPUSettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Fetched before anything else, since the removal here and the read and write helpers all
        // use it. Removing a file that does not exist merely returns false, so the first run needs
        // no special case.
        path = GetGPUSettingsPath();
        std::filesystem::remove(GPUSettingsFsPath(path));
        ResetGPUSettings();
    }
    void TearDown() override
    {
        // Runs even when an ASSERT has ended the test body early, so a failed test does not pass
        // its file or values on to the next one.
        std::filesystem::remove(GPUSettingsFsPath(path));
        ResetGPUSettings();
    }

    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a following load opens it. Earlier content is replaced.
    void WriteFile(const char* text) { std::ofstream(GPUSettingsFsPath(path), std::ios::binary) << text; }

    void ReadFile(YXMLNode& root) { YXMLNode::LoadFromFile(root, path); }

    YString path;
};

YString GPUSettingsAttribute(YXMLNode& node, const char* key)
{
    EXPECT_TRUE(node.HasAttribute(YHashedName(key))) << key;
    // HasAttribute is called again right before GetFoundAttribute, which returns the attribute the
    // last lookup found. A missing key yields a marker text instead, so the caller's comparison
    // fails as well and the test carries on.
    return node.HasAttribute(YHashedName(key)) ? node.GetFoundAttribute().GetString() : YString("<absent>");
}

TEST_F(YGPUSettingsTest, NoFileKeepsInitialValuesAndSavingWritesOnlyWhatDiffersFromAbsent)
{
    EXPECT_FALSE(LoadGPUSettings());
    YGPUSettings& settings = GetGPUSettings();
    EXPECT_EQ(settings.enableOpenGL, 2);
    EXPECT_FALSE(settings.enablePluginKeyboardInput);
    EXPECT_EQ(settings.sampleMaxMemory, 10000);
    EXPECT_TRUE(YSampleBuffer::GetSamplesRoot().IsEmpty());

    SaveGPUSettings();
    YXMLNode root;
    ReadFile(root);
    EXPECT_EQ(root.GetName(), YString("GPU"));
    EXPECT_EQ(GPUSettingsAttribute(root, "Enable"), YString("2"));
    EXPECT_EQ(GPUSettingsAttribute(root, "EnablePluginKeyboardInput"), YString("0"));
    EXPECT_EQ(GPUSettingsAttribute(root, "SampleMaxMemory"), YString("10000"));
    EXPECT_EQ(GPUSettingsAttribute(root, "SampleRoot"), YString(""));
    // Just these four are written because their initial values differ from the absent ones: 2
    // against 1, 0 against 1, 10000 against 4000, and a samples root that is not the default
    // folder.
    EXPECT_EQ(root.GetAttributeCount(), 4);
}

TEST_F(YGPUSettingsTest, RootOnlyFileGivesEveryAbsentValue)
{
    WriteFile("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GPU/>\n");
    const YString defaultFolder = YSampleBuffer::GetDefaultSamplesFolder();
    // Made before loading, so that the folder chosen for the missing SampleRoot key exists on
    // disk.
    std::filesystem::create_directories(GPUSettingsFsPath(defaultFolder));
    // Values that differ from the absent ones, so that reading visibly sets them.
    GetPluginSleepOnSilence() = false;
    SaturationAntialiasing() = false;
    SetYBXDisabled(true);
    GetGPUSettings().tabletMode = true;

    ASSERT_TRUE(LoadGPUSettings());
    YGPUSettings& settings = GetGPUSettings();
    EXPECT_EQ(settings.enableOpenGL, 1);
    EXPECT_TRUE(settings.highDPI);
    EXPECT_EQ(settings.framesPerSecond, 40);
    EXPECT_TRUE(settings.enablePluginKeyboardInput);
    EXPECT_TRUE(settings.forwardPluginKeyboardInput);
    EXPECT_TRUE(GetPluginSleepOnSilence());
    EXPECT_TRUE(settings.checkForUpdates);
    EXPECT_TRUE(SaturationAntialiasing());
    EXPECT_EQ(settings.samplePreloadingLength, 1);
    EXPECT_EQ(settings.sampleMaxMemory, 4000);
    EXPECT_TRUE(settings.sampleMinimizeSize);
    EXPECT_FALSE(IsYBXDisabled());
    EXPECT_EQ(settings.parallelLoadingThreads, 4);
    EXPECT_EQ(YSampleBuffer::GetSamplesRoot(), defaultFolder);
    EXPECT_FALSE(settings.tabletMode);

    // Everything has its absent value now: saving leaves every key out.
    SaveGPUSettings();
    YXMLNode root;
    ReadFile(root);
    EXPECT_EQ(root.GetAttributeCount(), 0);
}

TEST_F(YGPUSettingsTest, ReadsEveryKeyAndWritesItBack)
{
    const YString samples = CombinePath(GetParentPath(path), YString("MySamples"));
    // The folder has to exist: a SampleRoot naming a missing folder is replaced by the default one
    // on loading.
    std::filesystem::create_directories(GPUSettingsFsPath(samples));
    const std::string text = "<GPU Enable=\"0\" HDPI=\"0\" FPS=\"20\" EnablePluginKeyboardInput=\"0\" "
                             "ForwardPluginKeyboardInput=\"0\" PluginSleepOnSilence=\"0\" CheckForUpdates=\"0\" "
                             "SaturationAntialiasing=\"0\" SamplePreloadingLength=\"7\" SampleMaxMemory=\"123\" "
                             "SampleMinimizeSize=\"0\" DisableYBX=\"1\" ParallelLoadingThreads=\"2\" SampleRoot=\"" +
                             GPUSettingsUtf8(samples) + "\" TabletMode=\"1\"/>";
    WriteFile(text.c_str());
    ASSERT_TRUE(LoadGPUSettings());
    YGPUSettings& settings = GetGPUSettings();
    EXPECT_EQ(settings.enableOpenGL, 0);
    EXPECT_FALSE(settings.highDPI);
    EXPECT_EQ(settings.framesPerSecond, 20);
    // The timer period follows from the frame rate: 1000 ms / 20 = 50 ms.
    EXPECT_EQ(GetGuiTimerPeriodMilliseconds(), 50);
    EXPECT_FALSE(settings.enablePluginKeyboardInput);
    EXPECT_FALSE(settings.forwardPluginKeyboardInput);
    EXPECT_FALSE(GetPluginSleepOnSilence());
    EXPECT_FALSE(settings.checkForUpdates);
    EXPECT_FALSE(SaturationAntialiasing());
    EXPECT_EQ(settings.samplePreloadingLength, 7);
    EXPECT_EQ(settings.sampleMaxMemory, 123);
    EXPECT_FALSE(settings.sampleMinimizeSize);
    EXPECT_TRUE(IsYBXDisabled());
    EXPECT_EQ(settings.parallelLoadingThreads, 2);
    EXPECT_EQ(YSampleBuffer::GetSamplesRoot(), samples);
    EXPECT_TRUE(settings.tabletMode);

    SaveGPUSettings();
    YXMLNode root;
    ReadFile(root);
    // Every value in the text above differs from its absent value, so all 15 keys must be in the
    // saved file.
    EXPECT_EQ(root.GetAttributeCount(), 15);
    EXPECT_EQ(GPUSettingsAttribute(root, "Enable"), YString("0"));
    EXPECT_EQ(GPUSettingsAttribute(root, "FPS"), YString("20"));
    EXPECT_EQ(GPUSettingsAttribute(root, "DisableYBX"), YString("1"));
    EXPECT_EQ(GPUSettingsAttribute(root, "TabletMode"), YString("1"));
    EXPECT_EQ(GPUSettingsAttribute(root, "SampleRoot"), samples);
}

TEST_F(YGPUSettingsTest, SampleRootFallsBackToDefaultAndIsNotWrittenInOtherCase)
{
    const YString defaultFolder = YSampleBuffer::GetDefaultSamplesFolder();
    std::filesystem::create_directories(GPUSettingsFsPath(defaultFolder));
    WriteFile("<GPU SampleRoot=\"/no/such/folder/anywhere\"/>");
    ASSERT_TRUE(LoadGPUSettings());
    EXPECT_EQ(YSampleBuffer::GetSamplesRoot(), defaultFolder);

    std::u16string upper = defaultFolder.ToU16String();
    // Changes only the ASCII letters a to z, for example 'b' - 'a' + 'A' = 'B'; other units stay
    // as they are.
    for (char16_t& unit : upper)
        if (unit >= u'a' && unit <= u'z')
            unit = char16_t(unit - u'a' + u'A');
    // Guards the test itself: with no letter changed, the check below would pass without showing
    // anything about case.
    ASSERT_NE(YString(std::u16string_view(upper)), defaultFolder);
    // Set directly and not through a file, because on a case-sensitive file system the upper-case
    // folder does not exist and loading would swap it for the default.
    YSampleBuffer::SetSamplesRoot(YString(std::u16string_view(upper)));
    SaveGPUSettings();
    YXMLNode root;
    ReadFile(root);
    // The file still held a SampleRoot from the text written above, so its absence shows that
    // saving also removes a key already there.
    EXPECT_FALSE(root.HasAttribute(YHashedName("SampleRoot")));
}

TEST_F(YGPUSettingsTest, SavingKeepsUnknownAttributesAndElements)
{
    WriteFile("<GPU Mine=\"yes\" Enable=\"0\"><Child Value=\"3\"/></GPU>");
    ASSERT_TRUE(LoadGPUSettings());
    // Changed after loading, so the saved Enable must come from memory while Mine and Child can
    // only come from the existing file.
    GetGPUSettings().enableOpenGL = 2;
    SaveGPUSettings();
    YXMLNode root;
    ReadFile(root);
    EXPECT_EQ(GPUSettingsAttribute(root, "Mine"), YString("yes"));
    EXPECT_EQ(GPUSettingsAttribute(root, "Enable"), YString("2"));
    // Fatal on failure, because the next line dereferences the result.
    ASSERT_NE(root.FindSubItem("Child"), nullptr);
    EXPECT_EQ(GPUSettingsAttribute(*root.FindSubItem("Child"), "Value"), YString("3"));
}

TEST_F(YGPUSettingsTest, DamagedFileChangesNothing)
{
    WriteFile("this is no document");
    // 77 is neither the initial 10000 nor the absent 4000, so a failed load that reset or
    // defaulted the value would be noticed.
    GetGPUSettings().sampleMaxMemory = 77;
    EXPECT_FALSE(LoadGPUSettings());
    EXPECT_EQ(GetGPUSettings().sampleMaxMemory, 77);
}

TEST_F(YGPUSettingsTest, FramesPerSecondIsKeptBetweenOneAndTwoHundred)
{
    struct Case
    {
        const char* file;
        int32_t fps;
        int32_t period;
    };
    // Zero and negative rates give the absent value 40, not the lower limit 1, while rates above
    // 200 are cut to 200. Periods are whole milliseconds: 1000 / 30 gives 33.
    const Case cases[] = {
        {"<GPU FPS=\"20\"/>", 20, 50}, {"<GPU FPS=\"30\"/>", 30, 33},   {"<GPU FPS=\"0\"/>", 40, 25},
        {"<GPU FPS=\"-3\"/>", 40, 25}, {"<GPU FPS=\"1\"/>", 1, 1000},   {"<GPU FPS=\"200\"/>", 200, 5},
        {"<GPU FPS=\"201\"/>", 200, 5}, {"<GPU FPS=\"100000\"/>", 200, 5},
    };
    for (const Case& c : cases)
    {
        // Adds the document text to any failure message, since the cases share the same checks.
        SCOPED_TRACE(c.file);
        WriteFile(c.file);
        ASSERT_TRUE(LoadGPUSettings());
        EXPECT_EQ(GetGPUSettings().framesPerSecond, c.fps);
        EXPECT_EQ(GetGuiTimerPeriodMilliseconds(), c.period);
    }
}

// The default samples folder follows the data root in force: settings saved inside a test's own
// root, then the folder made as the tests above make it once that root is gone, leave nothing of
// the old root behind (a folder path kept from the first call made it again below the old root).
TEST(YGPUSettingsDataRootTest, TheDefaultSamplesFolderFollowsTheDataRootAndLeavesNoneBehind)
{
    // Declared outside the block so the path can still be checked once the sandbox and its folder
    // are gone.
    std::filesystem::path first;
    {
        test::DataRootSandbox sandbox{"gpusettings_first"};
        first = sandbox.root;
        SaveGPUSettings();
        EXPECT_EQ(YSampleBuffer::GetDefaultSamplesFolder(),
                  CombinePath(GetSystemFolderPath(kFolderCommonAppData), YString("Samples")));
        ASSERT_TRUE(std::filesystem::exists(GPUSettingsFsPath(GetGPUSettingsPath())));
    }
    EXPECT_FALSE(std::filesystem::exists(first));
    {
        test::DataRootSandbox sandbox{"gpusettings_second"};
        const std::filesystem::path samples = GPUSettingsFsPath(YSampleBuffer::GetDefaultSamplesFolder());
        // rfind with position 0 tests for a prefix. The added slash keeps a sibling folder whose
        // name merely begins with the root's name from matching.
        EXPECT_EQ(samples.string().rfind(sandbox.root.string() + "/", 0), 0u) << samples;
        std::filesystem::create_directories(samples);
        std::ofstream(GPUSettingsFsPath(GetGPUSettingsPath()), std::ios::binary) << "<GPU/>";
        ASSERT_TRUE(LoadGPUSettings());
        EXPECT_EQ(YSampleBuffer::GetSamplesRoot(), YSampleBuffer::GetDefaultSamplesFolder());
        // Checked after the folder was created and the settings loaded, the steps that would bring
        // the old root back if its path had been remembered.
        EXPECT_FALSE(std::filesystem::exists(first));
        // Done while the second root still exists, because this test has no fixture to reset the
        // shared settings, and the samples root would otherwise go on pointing into a removed
        // folder.
        ResetGPUSettings();
    }
    EXPECT_FALSE(std::filesystem::exists(first));
}

} // namespace gpu_settings_test
