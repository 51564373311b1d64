/*
 * Drives a real product instance through writing its settings to a file and applying such a file,
 * inside a sandboxed data folder. A fixture builds the product, the target path and a fixed random
 * state; the tests randomise the macros, write the settings as a "$" line or as plain XML, and
 * compare macro values before and after. The remaining tests feed in contents that must be refused
 * and force a write to fail, then check that values, undo history and the old file are unchanged.
 */
#include "ProductTestSupport.h"

#include "core/YException.h"
#include "core/numbers/YRandomGenerator.h"
#include "io/streams/YBase64.h"
#include "io/xml/YDocumentSettings.h"
#include "io/files/YPath.h"
#include "io/xml/YXMLNode.h"
#include "io/streams/YZlibStream.h"
#include "module/YDataFolders.h"
#include "plugin/configuration/YPluginSettings.h"
#include "support/DataRootSandbox.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace corvale
{
namespace YProductSettingsFileTest
{

// The members initialise in declaration order, which the constructor relies on: the sandbox comes
// first, definition is a reference into rig's product, and path is built last. Destruction runs in
// reverse, so the product goes before the sandbox.
class YProductSettingsFileTest : public testing::Test
{
protected:
    YProductSettingsFileTest()
        : rig(MakeProduct()), definition(rig.product->GetDefinition()),
          path(CombinePath(CombinePath(GetSystemFolderPath(kFolderDocuments), YString("Transfer")),
                           YString("Hall.settings")))
    {
        std::filesystem::create_directories(test::DataRootSandbox::Native(GetParentPath(path)));
        SetYBXDisabled(false);
        // The generator's state is shared by the whole process, so it is kept here and put back in
        // the destructor; otherwise the fixed seed would carry over into later tests.
        savedRandom = YRandomGenerator::GetState();
        YRandomGenerator::SetState(0x5EED);
    }
    ~YProductSettingsFileTest() override
    {
        // A failed ASSERT returns from a test body at once and can leave the YBX switch on, so it
        // is reset here and not at the end of each test.
        SetYBXDisabled(false);
        YRandomGenerator::SetState(savedRandom);
    }

    // Static because the constructor's initialiser list calls it before the fixture's members
    // exist. The kinds are registered before the product is constructed.
    static YProductPlugin* MakeProduct()
    {
        RegisterProductKinds();
        return new YProductPlugin(test::ProductRecord());
    }
    static std::vector<double> Macros(const YProductPlugin& product)
    {
        std::vector<double> values;
        for (int32_t i = 0; i < product.GetMultiParameterCount(); ++i)
            values.push_back(product.GetMultiParameter(i)->GetCurrentValue());
        return values;
    }
    // Every public multiparameter of both instances alike.
    static void ExpectSameMacros(const YProductPlugin& first, const YProductPlugin& second)
    {
        const int32_t count = GetPublicMultiCount(first.GetDefinition());
        // With a count of 0 the loop below would compare nothing and pass. This assertion leaves
        // only the helper; the calling test carries on.
        ASSERT_GT(count, 0);
        for (int32_t i = 0; i < count; ++i)
            EXPECT_NEAR(first.GetMultiParameter(i)->GetCurrentValue(), second.GetMultiParameter(i)->GetCurrentValue(),
                        1e-9)
                << "multiparameter " << i + 1;
    }
    // The bytes a "$" line stands for.
    static std::string Decoded(const std::string& line)
    {
        YMemoryStream bytes;
        bool invalid = false;
        DecodeBinaryText(bytes, YString(line.c_str()), true, &invalid);
        EXPECT_FALSE(invalid);
        // Built from pointer and length, since the decoded bytes may contain zeros that would end
        // a C string early.
        return std::string(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetSize()));
    }

    test::DataRootSandbox sandbox{"settingsfile"};
    test::ProductRig rig;
    YPluginDefinition& definition;
    YString path;
    uint64_t savedRandom = 0;
};

TEST_F(YProductSettingsFileTest, ASavedFileIsOneDollarLineThatLoadsIntoAnotherInstance)
{
    // Random values make the later comparison mean something: a load that did nothing would leave
    // the fresh instance at its own values.
    definition.RandomizeMultiParameters(*rig.product, YString(), false);
    for (const bool xml : {false, true})
    {
        SCOPED_TRACE(xml ? "DisableYBX" : "YBX");
        SetYBXDisabled(xml);
        WriteSettingsFile(*rig.product, definition, path);
        const std::string text = test::DataRootSandbox::Read(path);
        ASSERT_GT(text.size(), 3u);
        EXPECT_EQ(text[0], '$');
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
        // The first line break found must be the closing one: in a text of 100 characters, it has
        // to be at index 98.
        EXPECT_EQ(text.find_first_of("\r\n"), text.size() - 2);
        const std::string line = text.substr(0, text.size() - 2);
        // The same line goes onto the clipboard.
        EXPECT_EQ(YString(line.c_str()), MakeSettingsText(*rig.product, definition));
        // Compressed either way: the XML text inflates to "<?xml", the YBX to its own start.
        YMemoryStream packed;
        const std::string bytes = Decoded(line);
        packed.Write(bytes.data(), int64_t(bytes.size()));
        // Writing leaves the position at the end, so the stream is rewound before inflating, and
        // again below because the inflater has consumed part of it.
        packed.Seek(0, YStream::kSeekFromStart);
        {
            YZlibStream inflated;
            inflated.Init(&packed, false, YZlibStream::kBestQuality);
            char start[5] = {};
            ASSERT_EQ(inflated.Read(start, 5), 5);
            // Checks both directions: the XML pass must start with "<?xml" and the YBX pass must
            // not.
            EXPECT_EQ(std::string(start, 5) == "<?xml", xml);
        }
        packed.Seek(0, YStream::kSeekFromStart);
        YXMLNode read;
        YXMLNode::LoadFromStream(read, packed);
        EXPECT_EQ(read.GetName(), "settings");

        // Loaded in the other setting into a fresh instance.
        SetYBXDisabled(!xml);
        test::ProductRig other(MakeProduct());
        ApplySettingsFile(*other.product, other.product->GetDefinition(), path);
        ExpectSameMacros(*rig.product, *other.product);
    }
}

TEST_F(YProductSettingsFileTest, PlainXMLLoadsAndOneUndoStepTakesItBack)
{
    definition.RandomizeMultiParameters(*rig.product, YString(), false);
    YXMLNode document;
    StoreSettingsDocument(*rig.product, definition, document);
    test::ProductRig other(MakeProduct());
    const std::vector<double> before = Macros(*other.product);
    YXMLNode::SaveToFileDirect(document, path, false);
    ASSERT_EQ(test::DataRootSandbox::Read(path).rfind("<?xml", 0), 0u);
    ApplySettingsFile(*other.product, other.product->GetDefinition(), path);
    ExpectSameMacros(*rig.product, *other.product);
    // A single Undo has to restore every multiparameter exactly, so the whole load must count as
    // one step.
    other.product->Undo();
    EXPECT_EQ(Macros(*other.product), before);
}

// Texts that read as an empty document are refused before anything applies; texts that do not
// read give the reader's error. Either way the values and the undo history stay.
TEST_F(YProductSettingsFileTest, EmptyOrBrokenFilesChangeNothing)
{
    definition.RandomizeMultiParameters(*rig.product, YString(), false);
    const std::vector<double> before = Macros(*rig.product);
    struct Case
    {
        const char* contents;
        const char* message;
    };
    const YString emptyLine = YXMLNode::SaveToText(YXMLNode());
    const std::vector<Case> cases = {
        {"<?xml version=\"1.0\"?>\n<settings/>\n", "The settings are empty."},
        {"<settings></settings>", "The settings are empty."},
        {"", "Could not read the required data from stream."},
        {"$\r\n", "Could not read the required data from stream."},
        {"not settings", "Invalid file contents."},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.contents);
        test::DataRootSandbox::Write(path, entry.contents);
        try
        {
            ApplySettingsFile(*rig.product, definition, path);
            ADD_FAILURE() << "loaded";
        }
        catch (const YException& exception)
        {
            // Matches the start of the message only, so the exception may add details after it.
            EXPECT_EQ(test::Plain(exception.GetMessage()).rfind(entry.message, 0), 0u) << test::Plain(exception.GetMessage());
        }
        EXPECT_EQ(Macros(*rig.product), before);
    }
    // The "$" form of an empty document is refused as well.
    test::DataRootSandbox::Write(path, test::Plain(emptyLine) + "\r\n");
    EXPECT_THROW(ApplySettingsFile(*rig.product, definition, path), YException);
    EXPECT_EQ(Macros(*rig.product), before);
    // No undo step was taken: undo goes back to before the random values.
    rig.product->Undo();
    // Had a refused load recorded a step, this Undo would only return to the same random values
    // and the two lists would be equal.
    EXPECT_NE(Macros(*rig.product), before);
}

// The file goes through a temporary: a write that fails part-way leaves the old file byte for
// byte. The process's file size limit makes the write fail.
TEST_F(YProductSettingsFileTest, AFailedWriteLeavesTheOldFileWhole)
{
    const std::string old(4096, 'x');
    test::DataRootSandbox::Write(path, old);
    definition.RandomizeMultiParameters(*rig.product, YString(), false);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the oversized write return an error
    // instead, which is expected to surface as a YException.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit drops; the hard limit stays, so the process may raise the soft one again
    // afterwards. The 4096 bytes already on disk are unaffected, as the limit applies to writing.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool failed = false;
    try
    {
        WriteSettingsFile(*rig.product, definition, path);
    }
    catch (const YException&)
    {
        failed = true;
    }
    // Restored before the expectations, because the limit covers every file the process writes,
    // including any log of the results.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_TRUE(failed);
    EXPECT_EQ(test::DataRootSandbox::Read(path), old);
    // One entry means the old file is alone in its folder: no temporary was left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(test::DataRootSandbox::Native(GetParentPath(path))),
                            std::filesystem::directory_iterator()),
              1);
}

} // namespace YProductSettingsFileTest
} // namespace corvale
