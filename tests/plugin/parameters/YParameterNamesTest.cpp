/*
 * Checks how parameter names are shown to the host, how names from stored documents are matched to
 * the current table, and how the visible names are digested into a signature. Resolving tries the
 * exact name and known renamings, and can fall back on the words that two names share;
 * replacements are written to a log in the shared record. The word lists behind that fallback are
 * cached, so records added later have to join them.
 */
#include "plugin/PluginTestSupport.h"

#include "plugin/configuration/YWordList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvale
{
namespace
{

using test::ParameterSpec;
using test::TestPlugin;

// Each character is cut to one byte, so only ASCII text comes through unchanged.
std::string Narrow(const YString& text)
{
    std::string result;
    for (int32_t i = 0; i < text.GetLength(); ++i)
        result.push_back(char(text.GetAt(i)));
    return result;
}

// Leaves the built-in parameters out, so that table indexes equal positions in the spec list as
// long as all specs are automatable, and makes the name digest callable from the tests.
class NamedPlugin : public TestPlugin
{
public:
    explicit NamedPlugin(std::vector<ParameterSpec> specs) : TestPlugin(std::move(specs)) { OmitBuiltIns(); }
    using YAudioPluginBase::DigestHostParameterNames;
};

const std::vector<ParameterSpec> kCurrentNames = {
    {"Damping", true},
    {"Modulators - Mod 2 - Parameter 1 Value", true},
    {"MIDI controllers - 7", true},
    {"MIDI note controllers - 3", true},
    {"Reverb - Tap Left Level", true},
    {"EQ 1 - Gain", true},
    {"Legato - Time", true},
    {"Voice - Enable", true},
    {"MultiParameters - Param 3 - Parameter 1 Range", true},
    {"Band 1 - Width", true},
    {"Early - Tone - Gain", true},
};

TEST(YParameterNamesTest, HostNamesInFullAndShortForm)
{
    NamedPlugin plugin(kCurrentNames);
    plugin.Initialize();
    EXPECT_EQ(Narrow(plugin.GetHostParameterName(10, true)), "Early - Tone - Gain");
    // The short form puts the part after the last separator first and the rest in brackets; a name
    // without a separator, such as Damping, stays as it is.
    EXPECT_EQ(Narrow(plugin.GetHostParameterName(10, false)), "Gain (Early - Tone)");
    EXPECT_EQ(Narrow(plugin.GetHostParameterName(0, false)), "Damping");
    EXPECT_EQ(Narrow(plugin.GetHostParameterName(5, false)), "Gain (EQ 1)");
    EXPECT_TRUE(plugin.GetHostParameterName(-1, true).IsEmpty());
    EXPECT_TRUE(plugin.GetHostParameterName(11, false).IsEmpty());
}

TEST(YParameterNamesTest, StoredNamesResolveThroughTheRenamingsOfOlderVersions)
{
    NamedPlugin plugin(kCurrentNames);
    plugin.Initialize();
    struct Case
    {
        const char* stored;
        const char* found; // nullptr: not found
        bool logged;
        bool bySimilarity;
    };
    // The exact name and the Region selection name resolve without a log line. The other names
    // that are found write one, and Gain of the Early Tone, matched by its words, also gets the
    // similarity mark.
    const Case cases[] = {
        {"Damping", "Damping", false, false},
        {"Region selection - Time", "Legato - Time", false, false},
        {"LFO 2 - Value", "Modulators - Mod 2 - Parameter 1 Value", true, false},
        {"Modulators - LFO 2 - Value", "Modulators - Mod 2 - Parameter 1 Value", true, false},
        {"MIDI controllers - Controller 7", "MIDI controllers - 7", true, false},
        {"MIDI note controllers - Note controller 3", "MIDI note controllers - 3", true, false},
        {"Reverb - Tap Level (Left)", "Reverb - Tap Left Level", true, false},
        {"Equalizer band 1 - Gain", "EQ 1 - Gain", true, false},
        {"Voice - Velocity max", "Voice - Enable", true, false},
        {"MultiParameter 3 - Range", "MultiParameters - Param 3 - Parameter 1 Range", true, false},
        {"Width", "Band 1 - Width", true, false},
        {"Tone", "Early - Tone - Gain", true, false},
        {"Gain of the Early Tone", "Early - Tone - Gain", true, true},
        {"Nothing shared", nullptr, false, false},
        {"", nullptr, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        YString& log = plugin.GetSharedRecord().replacementLog;
        log.Clear();
        // A preset text shows that a miss leaves the caller's string alone.
        YString fullName = YString::Literal("untouched");
        const int32_t index = plugin.ResolveParameterName(YString(c.stored), &fullName);
        if (c.found == nullptr)
        {
            EXPECT_EQ(index, -1);
            EXPECT_EQ(Narrow(fullName), "untouched");
            EXPECT_TRUE(log.IsEmpty());
            continue;
        }
        ASSERT_GE(index, 0);
        EXPECT_EQ(Narrow(plugin.GetParameterName(index)), c.found);
        EXPECT_EQ(Narrow(fullName), c.found);
        std::string expectedLog;
        if (c.logged)
            expectedLog = std::string(c.stored) + "   >>>>   " + c.found + (c.bySimilarity ? "   (similarity!)" : "") + "\n";
        EXPECT_EQ(Narrow(log), expectedLog);
    }
}

TEST(YParameterNamesTest, AnEmptyTableResolvesNothing)
{
    NamedPlugin plugin({});
    plugin.Initialize();
    ASSERT_EQ(plugin.GetParameterCount(), 0);
    EXPECT_EQ(plugin.ResolveParameterName(YString("Gain")), -1);
    EXPECT_TRUE(plugin.GetSharedRecord().replacementLog.IsEmpty());
}

TEST(YParameterNamesTest, RecordsAddedAfterTheWordCacheTakePartInSimilarity)
{
    NamedPlugin plugin({{"Room Size", true}, {"Room Shape", true}});
    plugin.Initialize();
    // This first match by words makes the cached word lists: size and room both occur in record 0,
    // only room in record 1. The record added below must join those lists to be found at 2.
    ASSERT_EQ(plugin.ResolveParameterName(YString("Size of the room")), 0);
    YToggleParameter late;
    late.Setup(nullptr, "Predelay", "Predelay", "", false, 0, 0);
    plugin.AddParameter(&late, YString::Literal("Early"));
    EXPECT_EQ(plugin.ResolveParameterName(YString("Predelay early")), 2);
}

TEST(YParameterNamesTest, WordListsJoinTrailingNumbers)
{
    struct Case
    {
        const char* text;
        bool join;
        std::vector<std::string> words;
    };
    // With joining, a word made of digits alone is appended to the word before it. So 2b stays
    // apart, 1 and 2 both join Band, and a leading 12 has nothing to join.
    const Case cases[] = {
        {"Band 12 - Gain", true, {"Band 12", "Gain"}},
        {"Band 12 - Gain", false, {"Band", "12", "Gain"}},
        {"Band 1 2 Gain", true, {"Band 1 2", "Gain"}},
        {"Tap 2b x", true, {"Tap", "2b", "x"}},
        {"  (Left)  Level ", true, {"Left", "Level"}},
        {"12 Voices", true, {"12", "Voices"}},
        {"", true, {}},
    };
    for (const Case& c : cases)
    {
        const YWordList list = YWordList::FromText(YString(c.text), c.join);
        std::vector<std::string> words;
        for (const YString& word : list)
            words.push_back(Narrow(word));
        EXPECT_EQ(words, c.words) << c.text;
    }
    // Repeats in the argument count each time: Left, Level and Left are all found in the first
    // name, which gives 3.
    EXPECT_EQ(YWordList::FromName(YString("Tap (Left) Level")).CountCommonWords(YWordList::FromName(YString("Left Level Left"))), 3);
}

TEST(YParameterNamesTest, SignatureIsTheDigestOfTheHostVisibleNames)
{
    // Hidden is not automatable, so the digest covers Size and Tone.
    NamedPlugin plugin({{"Size", true}, {"Tone", true}, {"Hidden", false}});
    plugin.Initialize();
    ASSERT_EQ(plugin.GetAutomatableCount(), 2);
    EXPECT_EQ(Narrow(plugin.DigestHostParameterNames()), "5258FD2E44BEA36915B0F3779AE1CF64");
    // Without a host interface the plug-in keeps no signature.
    EXPECT_TRUE(plugin.ComputeHostParameterSignature().IsEmpty());

    NamedPlugin empty({});
    empty.Initialize();
    EXPECT_EQ(Narrow(empty.DigestHostParameterNames()), "D41D8CD98F00B204E9800998ECF8427E");
}

} // namespace
} // namespace corvale
