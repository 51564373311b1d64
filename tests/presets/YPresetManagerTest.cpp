/*
 * Drives YPresetManager through whole round trips: a test builds a plain YXMLNode tree, writes it
 * to the sandbox's index path or edits the index in memory, lets the manager read, pack, step or
 * save, and then compares the tree, the file and what the target recorded. RecordingTarget
 * receives the loads and supplies the content of saves, while the scripted dialog hands out names
 * from g_names. The dialog, clipboard and menu hooks and the YBX switch are shared by all
 * managers, so a test that changes one puts it back. Names must be queued before the add that
 * consumes them.
 */
#include "core/YException.h"
#include "core/numbers/YRandomGenerator.h"
#include "io/xml/YDocumentSettings.h"
#include "io/files/YFile.h"
#include "io/streams/YMemoryStream.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetTarget.h"
#include "support/DataRootSandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace corvale
{
namespace YPresetManagerTest
{

// A target that records what it is asked to load and stores one "Value" attribute.
class RecordingTarget : public YPresetTarget
{
public:
    // Notes the request first and then returns the scripted answer, so a refused load still shows
    // up in loaded.
    bool LoadPreset(YXMLNode& preset) override
    {
        // The mark sits in the flags of the topmost node, so the walk climbs from the preset to
        // the node without a parent before testing it.
        YXMLNode* top = &preset;
        while (top->GetParent() != nullptr)
            top = top->GetParent();
        markedWhileLoading = (top->DocumentFlags & YStoreContext::kPresetMark) != 0;
        loaded.push_back(preset.GetAttributeString("name", YString("<none>")));
        // Joins the three values with bars and turns a missing one into nothing: folder0 and own1
        // without a third give "folder0|own1|", which shows a gap as clearly as a value.
        lastShared = preset.GetAttributeString("SharedAttribute0", YString()) + "|";
        lastShared.Append(preset.GetAttributeString("SharedAttribute1", YString()).GetRef());
        lastShared.Append("|");
        lastShared.Append(preset.GetAttributeString("SharedAttribute2", YString()).GetRef());
        return answer;
    }
    bool SavePreset(YXMLNode& preset, int32_t index, void* ownerWindow, bool quiet, const YString& name) override
    {
        // The base class goes first because it obtains the name; when it reports failure, as after
        // a cancelled dialog, the element must stay without settings so that packing can drop it
        // as empty.
        if (!YPresetTarget::SavePreset(preset, index, ownerWindow, quiet, name))
            return false;
        // A fixed setting that a test can look for in the packed payload, which proves that the
        // target's own content reached the file.
        preset.SetAttribute("Value", YVariant(YString("42")));
        return true;
    }

    std::vector<YString> loaded;
    YString lastShared;
    // Describes the latest load only; each call of LoadPreset overwrites it, as it does
    // lastShared.
    bool markedWhileLoading = false;
    // Setting this to false makes the target refuse every load, which the manager has to report as
    // nothing loaded.
    bool answer = true;
};

// The naming dialog of the tests: answers the next scripted name, or cancels.
std::vector<const char*> g_names;
// Both an exhausted list and a null entry mean cancel, so a test that forgets to queue a name gets
// a cancelled add and not a stale name.
bool ScriptedNameDialog(YString& name, YString&, void*)
{
    if (g_names.empty() || g_names.front() == nullptr)
    {
        // A null entry is used up by its own cancel. The list {nullptr, "A"} would cancel once and
        // then answer "A".
        if (!g_names.empty())
            g_names.erase(g_names.begin());
        return false;
    }
    name = YString(g_names.front());
    g_names.erase(g_names.begin());
    return true;
}

// A null name leaves the attribute out altogether, which is how the tests make nameless presets;
// an empty string would create an attribute with an empty value.
YXMLNode* AddPreset(YXMLNode& parent, const char* name)
{
    YXMLNode* preset = parent.AddSubItem(YTextRef("preset"));
    if (name != nullptr)
        preset->SetAttribute("name", YVariant(YString(name)));
    return preset;
}

// Folders keep their name under "Name" with a capital, presets under "name"; the two helpers must
// not be mixed up.
YXMLNode* AddFolder(YXMLNode& parent, const char* name)
{
    YXMLNode* folder = parent.AddSubItem(YTextRef("Directory"));
    folder->SetAttribute("Name", YVariant(YString(name)));
    return folder;
}

// A nameless preset shows up as an empty string, so positions in the result match positions in the
// list.
std::vector<YString> Names(const std::vector<YXMLNode*>& list)
{
    std::vector<YString> names;
    for (const YXMLNode* preset : list)
        names.push_back(preset->GetAttributeString("name", YString()));
    return names;
}

std::vector<YString> Texts(std::initializer_list<const char*> texts)
{
    std::vector<YString> result;
    for (const char* text : texts)
        result.emplace_back(text);
    return result;
}

// Gives each test a fresh data root and an active manager for the type "TunerSettings", whose
// index does not exist yet. Tests that need a file write it themselves before the first read.
class YPresetManagerTest : public testing::Test
{
protected:
    YPresetManagerTest()
    {
        // The hook is shared by all managers, so the former dialog is kept and the destructor
        // installs it again for whatever test runs next.
        previousDialog = SetPresetNameDialog(&ScriptedNameDialog);
        // The list is global too, and names left over by an earlier test would otherwise answer
        // this one's dialogs.
        g_names.clear();
        manager.SetTarget(&target, YString("TunerSettings"), nullptr, YString());
    }
    ~YPresetManagerTest() override { SetPresetNameDialog(previousDialog); }

    // Writes an index document to the manager's file (plain YBX, as a save does).
    static void WriteIndex(const YXMLNode& document, const YString& path)
    {
        YXMLNode::SaveToFile(document, path, false);
    }
    YString IndexFile() const { return test::DataRootSandbox::UserFile("TunerSettings.presets"); }

    // Declared first so that it is built before the manager and destroyed after it; the manager's
    // paths lie inside it for its whole life.
    test::DataRootSandbox sandbox{"presetmanager"};
    RecordingTarget target;
    YPresetManager manager;
    YPresetNameDialog previousDialog = nullptr;
};

TEST_F(YPresetManagerTest, IndexPathsFollowTheTypeNameOrTheOverride)
{
    EXPECT_EQ(manager.GetIndexFileName(), "TunerSettings.presets");
    EXPECT_EQ(manager.GetIndexPath(false), IndexFile());
    EXPECT_EQ(manager.GetIndexPath(true), test::DataRootSandbox::GlobalFile("TunerSettings.presets"));
    EXPECT_EQ(manager.GetLegacyIndexFileName(), "TunerSettingspresets.xml");
    EXPECT_EQ(manager.GetLegacyIndexPath(), test::DataRootSandbox::UserFile("TunerSettingspresets.xml"));
    manager.LoadXML();
    EXPECT_EQ(manager.GetIndex().GetName(), "TunerSettingspresets");
    // No index file exists in the fresh sandbox, so the read leaves an empty index named after the
    // type and a stamp size of -1.
    EXPECT_EQ(manager.GetStampSize(), -1);

    YPresetManager other;
    // An override path makes the manager active even without a type name. It then serves as both
    // the user's and the machine's path, and no older file name applies.
    other.SetTarget(&target, YString(), nullptr, YString("D:\\Shared\\my.presets"));
    EXPECT_TRUE(other.IsActive());
    EXPECT_EQ(other.GetIndexFileName(), "my.presets");
    EXPECT_EQ(other.GetIndexPath(false), "D:\\Shared\\my.presets");
    EXPECT_EQ(other.GetIndexPath(true), "D:\\Shared\\my.presets");
    EXPECT_TRUE(other.GetLegacyIndexPath().IsEmpty());
}

TEST_F(YPresetManagerTest, AnInactiveManagerTouchesNothing)
{
    YPresetManager inactive;
    // Neither a type name nor an override path is given, and this is what leaves a manager
    // inactive although it has a target.
    inactive.SetTarget(&target, YString(), nullptr, YString());
    EXPECT_FALSE(inactive.StepPreset(1));
    EXPECT_FALSE(inactive.LoadRandomPreset());
    EXPECT_FALSE(inactive.AddPreset(nullptr, YString("X")));
    EXPECT_EQ(inactive.ShowPresetsMenu(nullptr, true), 0);
    inactive.SaveIndex();
    YXMLNode preset("preset");
    EXPECT_FALSE(inactive.LoadPresetNode(preset));
    EXPECT_TRUE(target.loaded.empty());
    // The folder is still empty, so not even SaveIndex created a file.
    EXPECT_TRUE(std::filesystem::is_empty(test::DataRootSandbox::Native(IndexFile()).parent_path()));
}

TEST_F(YPresetManagerTest, PackingKeepsTheMarksAndTheWholeElementInItsPayload)
{
    YXMLNode root("TunerSettingspresets");
    YXMLNode* plain = AddPreset(root, "Warm");
    plain->SetAttribute("info", YVariant(YString("Soft")));
    plain->SetAttribute("Favourite", YVariant(int8_t(1)));
    plain->SetAttribute("ExchangeIndex", YVariant(int32_t(7)));
    plain->SetAttribute("Gain", YVariant(YString("3")));
    plain->AddSubItem(YTextRef("Band"))->SetAttribute("Q", YVariant(YString("2")));
    AddPreset(root, nullptr); // empty and nameless: removed silently
    // Counts only the presets packed in this call: Warm gives 1, and the removed empty element
    // adds nothing.
    EXPECT_EQ(YPresetManager::PackIndex(root), 1);

    ASSERT_EQ(root.GetSubItemCount(), 1);
    const YXMLNode& packed = *root.GetFirstSubItem();
    std::vector<YString> keys;
    for (const YXMLAttribute* attribute = packed.GetFirstAttribute(); attribute != nullptr;
         attribute = attribute->GetNext())
        keys.push_back(YString(attribute->GetName().GetName()));
    // The order is part of the expectation: name and info lead, then the compressed mark, then the
    // two marks that stay readable without unpacking. Gain and Band live in the payload only.
    EXPECT_EQ(keys, Texts({"name", "info", "compressed", "Favourite", "ExchangeIndex"}));
    // The outer mark is reset to 0 while the payload keeps the original 7, which is read back
    // below.
    EXPECT_EQ(packed.GetAttributeString("ExchangeIndex", YString()), "0");
    EXPECT_EQ(packed.GetSubItemCount(), 0);

    YXMLNode decoded;
    // Unpacking rebuilds the whole element, with its attributes and its child elements, into a
    // separate node and leaves the packed one as it was.
    YPresetManager::ReadPresetContent(packed, decoded);
    EXPECT_EQ(decoded.GetName(), "preset");
    EXPECT_EQ(decoded.GetAttributeString("ExchangeIndex", YString()), "7");
    EXPECT_EQ(decoded.GetAttributeString("Gain", YString()), "3");
    ASSERT_NE(decoded.FindSubItem("Band"), nullptr);
    EXPECT_EQ(decoded.FindSubItem("Band")->GetAttributeString("Q", YString()), "2");

    // Packing twice is harmless: an element that is already packed is not packed again and not
    // counted.
    EXPECT_EQ(YPresetManager::PackIndex(root), 0);

    // A nameless preset with content stops the packing; what came before stays packed.
    YXMLNode blocked("TunerSettingspresets");
    AddPreset(blocked, "First");
    AddPreset(blocked, nullptr)->SetAttribute("info", YVariant(YString("x")));
    AddPreset(blocked, "Third");
    // The result is 0 although First has been packed by then, so a zero does not tell that the
    // tree is unchanged.
    EXPECT_EQ(YPresetManager::PackIndex(blocked), 0);
    EXPECT_NE(blocked.GetFirstSubItem()->FindAttribute("compressed"), nullptr);
    EXPECT_EQ(blocked.GetLastSubItem()->FindAttribute("compressed"), nullptr);
}

TEST_F(YPresetManagerTest, TheExchangeFolderIsFlattenedInFolderOrder)
{
    YXMLNode root("TunerSettingspresets");
    // The folder is recognised although its name is given in capitals.
    YXMLNode* exchange = AddFolder(root, "ONLINE EXCHANGE");
    YXMLNode* bass = AddFolder(*exchange, "Bass");
    AddPreset(*bass, "b1");
    YXMLNode* deep = AddFolder(*bass, "Deep");
    AddPreset(*deep, "d1");
    AddPreset(*bass, "b2");
    AddPreset(*exchange, "e1");
    AddPreset(*AddFolder(*exchange, "Pad"), "p1");
    // Five presets are packed, and the flattening counts as one more change.
    EXPECT_EQ(YPresetManager::PackIndex(root), 1 + 5);
    std::vector<YXMLNode*> list;
    YPresetManager::CollectPresets(*exchange, list, false);
    // The order goes level by level: the folder's own e1, then b1 and b2 of Bass and p1 of Pad,
    // and last d1 from the deeper folder. A depth-first walk would have put d1 before p1.
    EXPECT_EQ(Names(list), Texts({"e1", "b1", "b2", "p1", "d1"}));
    EXPECT_EQ(exchange->FindSubItem("Directory"), nullptr);
}

TEST_F(YPresetManagerTest, ListingPathsAndLookups)
{
    YXMLNode& root = manager.GetIndex();
    AddFolder(root, "Randomizer")->AddSubItem(YTextRef("preset"))->SetAttribute("name", YVariant(YString("r")));
    YXMLNode* synth = AddFolder(root, "synth");
    AddPreset(*AddFolder(*synth, "Leads"), "Saw");
    AddPreset(*synth, "Pluck");
    AddPreset(root, "Top");
    YXMLNode* bass = AddFolder(root, "Bass");
    AddPreset(*bass, "Deep");
    AddPreset(*bass, "Deep");
    // Only the Randomizer folder at the top level is left out of the list; one inside another
    // folder is ordinary, so Nested is expected.
    AddPreset(*AddFolder(*bass, "Randomizer"), "Nested");
    YXMLNode* nameless = AddPreset(root, nullptr);
    nameless->SetAttribute("Gain", YVariant(YString("1")));
    AddPreset(root, "a~b");

    std::vector<YXMLNode*> list;
    YPresetManager::CollectPresets(root, list, true);
    // A folder's own presets come before those of its subfolders, and each subfolder is finished
    // before the next starts. Bass precedes synth although it was added later, so folders are
    // listed by name and not by position.
    EXPECT_EQ(Names(list), Texts({"Top", "", "a~b", "Deep", "Deep", "Nested", "Pluck", "Saw"}));

    struct Case
    {
        const char* path;
        int32_t position;
    };
    // Paths are matched without regard to case and the first of two equal ones wins, so
    // "bass~deep" gives 3 and not 4. A leading tilde takes a list position, valid from 0 to 7
    // here. "a~b" finds nothing because the tilde is read as a folder separator.
    const Case cases[] = {
        {"", -1},        {"Top", 0},        {"bass~deep", 3}, {"Synth~Leads~Saw", 7}, {"~1", 1},
        {"~8", -1},      {"~-1", -1},       {"~x", -1},        {"Bass~Missing", -1},   {"a~b", -1},
        {"Randomizer~r", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YPresetManager::FindPresetIndex(root, list, YString(c.path)), c.position) << c.path;

    // The path is spelled as the tree stores it, with a small s, whatever spelling a lookup used.
    EXPECT_EQ(YPresetManager::GetPresetPath(*list[7], list), "synth~Leads~Saw");
    // Without a name the position in the list stands in for it, so such a path holds only as long
    // as the list keeps its order.
    EXPECT_EQ(YPresetManager::GetPresetPath(*nameless, list), "~1");
    YXMLNode stray("preset");
    // A preset outside the list gives "~-1", which the lookup above turns back into -1 and not
    // into some other preset.
    EXPECT_EQ(YPresetManager::GetPresetPath(stray, list), "~-1");
    EXPECT_EQ(YPresetManager::GetFolderPath(*synth->FindSubItem("Directory")), "synth~Leads");
    EXPECT_EQ(YPresetManager::GetFolderPath(*bass), "Bass");
}

TEST_F(YPresetManagerTest, ReadingConvertsPlainPresetsOnceAndFollowsTheStamp)
{
    YXMLNode document("TunerSettingspresets");
    AddPreset(document, "One")->SetAttribute("Gain", YVariant(YString("1")));
    AddPreset(document, "Two");
    WriteIndex(document, IndexFile());

    // The file holds plain presets, so this read also packs them and saves the result.
    manager.LoadXML();
    EXPECT_NE(manager.GetIndex().GetFirstSubItem()->FindAttribute("compressed"), nullptr);
    EXPECT_TRUE((manager.GetIndex().DocumentFlags & YStoreContext::kPresetMark) != 0);
    // The packed form was written back, and the stamp is that file's.
    YXMLNode reread;
    YXMLNode::LoadFromFile(reread, IndexFile());
    EXPECT_NE(reread.GetFirstSubItem()->FindAttribute("compressed"), nullptr);
    // The stamp has to describe the file after the write-back; a stamp taken before it would make
    // the next LoadXML see a change that the manager caused itself.
    EXPECT_EQ(manager.GetStampSize(), YFile::GetFileSize(IndexFile()));

    // An unchanged file is not read again: what only the memory holds stays.
    AddPreset(manager.GetIndex(), "OnlyInMemory");
    manager.LoadXML();
    // One, Two and the element added in memory. A second read of the file would have given 2.
    EXPECT_EQ(manager.GetIndex().GetSubItemCount(), 3);
    // A changed file is.
    AddPreset(document, "Three");
    WriteIndex(document, IndexFile());
    manager.LoadXML();
    EXPECT_EQ(manager.GetIndex().GetSubItemCount(), 3);
    // The count is 3 both before and after the new read, so the last name is what tells the two
    // apart.
    EXPECT_EQ(manager.GetIndex().GetLastSubItem()->GetAttributeString("name", YString()), "Three");
}

// Another instance's write of as many bytes within the same second (here: with the very same
// write time) is a change: the index is read again, and a save does not overwrite it.
TEST_F(YPresetManagerTest, AWriteOfEqualSizeAtTheSameTimeIsSeenAsAChange)
{
    YXMLNode document("TunerSettingspresets");
    AddPreset(document, "Aaaa");
    WriteIndex(document, IndexFile());
    // This read packs the preset and writes the file again, so the time and bytes must be taken
    // after it.
    manager.LoadXML();
    const std::filesystem::path native = test::DataRootSandbox::Native(IndexFile());
    const std::filesystem::file_time_type written = std::filesystem::last_write_time(native);
    std::string bytes = test::DataRootSandbox::Read(IndexFile());
    // The name also stands outside the payload, so it can be found and exchanged in the raw bytes.
    // Replacing four characters by four keeps the size and the offset, which is used again further
    // down.
    const size_t at = bytes.find("Aaaa");
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 4, "Bbbb");
    test::DataRootSandbox::Write(IndexFile(), bytes);
    // Writing moved the time on; putting it back leaves neither the size nor the time to give the
    // change away, so only the contents differ.
    std::filesystem::last_write_time(native, written);

    manager.LoadXML();
    ASSERT_EQ(manager.GetIndex().GetSubItemCount(), 1);
    EXPECT_EQ(manager.GetIndex().GetFirstSubItem()->GetAttributeString("name", YString()), "Bbbb");

    // The same for a save: the file changed since the stamp, so it is read again and not
    // overwritten.
    bytes.replace(at, 4, "Dddd");
    test::DataRootSandbox::Write(IndexFile(), bytes);
    std::filesystem::last_write_time(native, written);
    AddPreset(manager.GetIndex(), "Unsaved");
    // A save that finds the file changed throws and takes over the file's contents, so the preset
    // added in memory is given up and the other write survives.
    EXPECT_THROW(manager.SaveIndex(), YException);
    EXPECT_EQ(test::DataRootSandbox::Read(IndexFile()), bytes);
    EXPECT_EQ(manager.GetIndex().GetFirstSubItem()->GetAttributeString("name", YString()), "Dddd");
}

TEST_F(YPresetManagerTest, IndexesWrittenAsXMLTextOrYBXReadTheSame)
{
    YXMLNode document("TunerSettingspresets");
    YXMLNode* preset = AddPreset(*AddFolder(document, "Bass"), "Deep");
    preset->SetAttribute("Gain", YVariant(YString("3")));
    std::vector<std::vector<uint8_t>> payloads;
    // The switch governs both the file form and the form inside the payloads, so each round
    // writes, reads and packs under the same setting.
    for (const bool text : {true, false})
    {
        SetYBXDisabled(text);
        YXMLNode copy;
        copy.CopyFrom(document);
        WriteIndex(copy, IndexFile());
        YPresetManager reader;
        reader.SetTarget(&target, YString("TunerSettings"), nullptr, YString());
        reader.LoadXML();
        // Turned back before the assertions, because one that fails leaves the test at once and
        // the switch would stay on for later tests. The payload is then read with YBX allowed,
        // whatever form it was packed in.
        SetYBXDisabled(false);
        YXMLNode* packed = reader.GetIndex().FindSubItem("Directory")->FindSubItem("preset");
        ASSERT_NE(packed->FindAttribute("compressed"), nullptr);
        // Presets packed while XML text was on carry XML inside; both read back to the same settings.
        YXMLNode settings;
        YPresetManager::ReadPresetContent(*packed, settings);
        EXPECT_EQ(settings.GetAttributeString("Gain", YString()), "3");
        EXPECT_EQ(settings.GetAttributeString("name", YString()), "Deep");
        const std::string file = test::DataRootSandbox::Read(IndexFile());
        // Searching backwards from position 0 can only match at the very start, so this asks
        // whether the file begins with the XML declaration.
        EXPECT_EQ(file.rfind("<?xml", 0) == 0, text);
    }
}

TEST_F(YPresetManagerTest, AMissingIndexFallsBackToTheOlderFileThenToTheMachinesCopy)
{
    YXMLNode global("TunerSettingspresets");
    AddPreset(global, "FromMachine");
    WriteIndex(global, test::DataRootSandbox::GlobalFile("TunerSettings.presets"));
    manager.LoadXML();
    ASSERT_EQ(manager.GetIndex().GetSubItemCount(), 1);
    EXPECT_EQ(manager.GetIndex().GetFirstSubItem()->GetAttributeString("name", YString()), "FromMachine");
    // Reading the machine's copy does not create the user's file, although its plain preset needed
    // packing.
    EXPECT_FALSE(YFile::Exists(IndexFile()));

    YXMLNode legacy("TunerSettingspresets");
    AddPreset(legacy, "FromOlderFile");
    WriteIndex(legacy, test::DataRootSandbox::UserFile("TunerSettingspresets.xml"));
    YPresetManager second;
    // A second manager starts without a stamp or an index. The machine's copy still exists, so
    // finding the older file's preset shows which of the two is tried first.
    second.SetTarget(&target, YString("TunerSettings"), nullptr, YString());
    second.LoadXML();
    ASSERT_EQ(second.GetIndex().GetSubItemCount(), 1);
    EXPECT_EQ(second.GetIndex().GetFirstSubItem()->GetAttributeString("name", YString()), "FromOlderFile");
    // The next save writes it to the index path.
    second.SaveIndex();
    YXMLNode written;
    YXMLNode::LoadFromFile(written, IndexFile());
    EXPECT_EQ(written.GetSubItemCount(), 1);
}

TEST_F(YPresetManagerTest, AnUnreadableIndexIsNeverWrittenOver)
{
    // Text that is neither XML nor YBX. The read itself does not throw; it only marks the index as
    // unreadable.
    test::DataRootSandbox::Write(IndexFile(), "not an index at all");
    manager.LoadXML();
    EXPECT_TRUE(manager.IsIndexUnreadable());
    g_names = {"New"};
    try
    {
        // An add ends in a save, and that save must refuse because the index in memory does not
        // hold what the file held.
        manager.AddPreset(nullptr, YString());
        FAIL() << "the save went through";
    }
    catch (const YException& exception)
    {
        EXPECT_GE(exception.GetMessage().FindNoCase(IndexFile()), 0);
    }
    EXPECT_THROW(manager.SaveIndex(), YException);
    EXPECT_EQ(test::DataRootSandbox::Read(IndexFile()), "not an index at all");

    // Once the file reads again, saving works.
    YXMLNode repaired("TunerSettingspresets");
    AddPreset(repaired, "Kept");
    WriteIndex(repaired, IndexFile());
    g_names = {"Added"};
    // The add reads the repaired file before it saves, which clears the unreadable state and keeps
    // the preset already in there: Kept and Added make 2.
    EXPECT_TRUE(manager.AddPreset(nullptr, YString()));
    EXPECT_FALSE(manager.IsIndexUnreadable());
    YXMLNode written;
    YXMLNode::LoadFromFile(written, IndexFile());
    EXPECT_EQ(written.GetSubItemCount(), 2);
}

TEST_F(YPresetManagerTest, TwoManagersOfOneTypeSeeEachOthersSavesAndNeverOverwriteThem)
{
    RecordingTarget otherTarget;
    YPresetManager other;
    other.SetTarget(&otherTarget, YString("TunerSettings"), nullptr, YString());
    // Both managers read while no file exists, so each starts from an empty index and would lose
    // the other's preset if it saved without looking again.
    manager.LoadXML();
    other.LoadXML();

    g_names = {"FromFirst"};
    ASSERT_TRUE(manager.AddPreset(nullptr, YString()));
    // The second one reads the first one's save before it adds its own.
    g_names = {"FromSecond"};
    ASSERT_TRUE(other.AddPreset(nullptr, YString()));
    manager.LoadXML();
    std::vector<YXMLNode*> list;
    YPresetManager::CollectPresets(manager.GetIndex(), list, true);
    EXPECT_EQ(Names(list), Texts({"FromFirst", "FromSecond"}));

    // A file written between another's read and its save (say while its naming dialog was open)
    // is read again instead of being overwritten.
    AddPreset(other.GetIndex(), "Unsaved");
    g_names = {"Third"};
    // This save changes the file behind the other manager's back, while that one holds an unsaved
    // preset.
    ASSERT_TRUE(manager.AddPreset(nullptr, YString()));
    try
    {
        other.SaveIndex();
        FAIL() << "the other instance's save was overwritten";
    }
    catch (const YException& exception)
    {
        EXPECT_GE(exception.GetMessage().FindNoCase(IndexFile()), 0);
    }
    list.clear();
    YPresetManager::CollectPresets(other.GetIndex(), list, true);
    // The failed save has already brought the other index up to date: Third is there and Unsaved
    // is gone.
    EXPECT_EQ(Names(list), Texts({"FromFirst", "FromSecond", "Third"}));
    // With the stamp renewed by that read, the same call now goes through.
    other.SaveIndex();
    // No temporary file is left beside the index.
    int32_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(test::DataRootSandbox::Native(IndexFile()).parent_path()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);
}

TEST_F(YPresetManagerTest, AddingNamesThePresetAndACancelWritesNothing)
{
    g_names = {nullptr};
    EXPECT_FALSE(manager.AddPreset(nullptr, YString()));
    EXPECT_FALSE(YFile::Exists(IndexFile()));
    // A cancel leaves the new empty element in the index in memory; only the file is untouched.
    EXPECT_EQ(manager.GetIndex().GetSubItemCount(), 1);

    g_names = {"Bright"};
    EXPECT_TRUE(manager.AddPreset(nullptr, YString()));
    // The cancelled empty element went with the save's packing.
    YXMLNode written;
    YXMLNode::LoadFromFile(written, IndexFile());
    ASSERT_EQ(written.GetSubItemCount(), 1);
    EXPECT_EQ(written.GetFirstSubItem()->GetAttributeString("name", YString()), "Bright");
    YXMLNode content;
    YPresetManager::ReadPresetContent(*written.GetFirstSubItem(), content);
    // The target's setting is read from the payload in the file, which covers the way from
    // SavePreset through packing to disk.
    EXPECT_EQ(content.GetAttributeString("Value", YString()), "42");
}

TEST_F(YPresetManagerTest, SteppingWrapsAndStartsFromTheFirstForAnUnknownPreset)
{
    YXMLNode document("TunerSettingspresets");
    AddPreset(document, "A");
    AddPreset(document, "B");
    // A top-level folder of this name is left out of the stepping list, which is therefore A, B
    // and C at positions 0 to 2.
    AddPreset(*AddFolder(document, "Randomizer Multi"), "Hidden");
    AddPreset(*AddFolder(document, "Z"), "C");
    WriteIndex(document, IndexFile());

    struct Case
    {
        const char* current;
        int32_t step;
        const char* loaded;
        const char* path;
    };
    // An empty or unknown path counts as position -1. One step on gives 0, which is A; one step
    // back gives -2, and adding the length 3 gives 1, which is B. From C a step on wraps 3 to 0,
    // and from A a step back wraps -1 to 2.
    const Case cases[] = {
        {"", 1, "A", "A"},      {"", -1, "B", "B"},  {"Unknown", 1, "A", "A"},
        {"Z~C", 1, "A", "A"},   {"A", -1, "C", "Z~C"}, {"B", 1, "C", "Z~C"},
    };
    for (const Case& c : cases)
    {
        // Set anew for each case, since the step before has moved the current preset to the one it
        // loaded.
        manager.GetCurrentPreset().path = YString(c.current);
        ASSERT_TRUE(manager.StepPreset(c.step));
        EXPECT_EQ(target.loaded.back(), YString(c.loaded)) << c.current << " " << c.step;
        EXPECT_EQ(manager.GetCurrentPreset().path, YString(c.path));
        EXPECT_EQ(manager.GetCurrentPreset().name, YString(c.loaded));
        EXPECT_TRUE(target.markedWhileLoading);
    }

    // A list of one: both directions load it.
    YXMLNode single("TunerSettingspresets");
    AddPreset(single, "Only");
    WriteIndex(single, IndexFile());
    // Stepping back from -1 gives -2, and adding the length 1 once still leaves -1, so a short
    // list needs a full wrap to reach position 0.
    for (int32_t step : {1, -1})
    {
        manager.GetCurrentPreset().path = YString();
        ASSERT_TRUE(manager.StepPreset(step));
        EXPECT_EQ(target.loaded.back(), "Only");
    }
}

TEST_F(YPresetManagerTest, RandomLoadsAvoidTheCurrentPreset)
{
    YXMLNode document("TunerSettingspresets");
    AddPreset(document, "Only");
    WriteIndex(document, IndexFile());
    int32_t fired = 0;
    manager.RandomPresetLoaded.Subscribe(&target, [&fired](const YPresetManagerEventPayload&) { ++fired; });
    manager.GetCurrentPreset().path = YString("Only");
    // The current preset is the only one there is, so it is loaded again and the call does not
    // fail.
    ASSERT_TRUE(manager.LoadRandomPreset());
    EXPECT_EQ(target.loaded.back(), "Only");
    EXPECT_EQ(fired, 1);

    AddPreset(document, "Other");
    WriteIndex(document, IndexFile());
    // A pick that could fall on the current preset would show up within nineteen different
    // generator states; with two presets the other one must come out in each.
    for (uint64_t seed = 1; seed < 20; ++seed)
    {
        YRandomGenerator::SetState(seed * 7919);
        // The load before made Other the current preset, so the path has to be set back for the
        // next round.
        manager.GetCurrentPreset().path = YString("Only");
        ASSERT_TRUE(manager.LoadRandomPreset());
        EXPECT_EQ(target.loaded.back(), "Other");
    }
    // This type has no index file, so there is nothing to pick from.
    manager.SetTarget(&target, YString("Empty"), nullptr, YString());
    EXPECT_FALSE(manager.LoadRandomPreset());
}

TEST_F(YPresetManagerTest, SharedAttributesComeFromThePresetOrItsFolderWithoutGaps)
{
    YXMLNode& root = manager.GetIndex();
    YXMLNode* folder = AddFolder(root, "Kit");
    folder->SetAttribute("SharedAttribute0", YVariant(YString("folder0")));
    folder->SetAttribute("SharedAttribute1", YVariant(YString("folder1")));
    folder->SetAttribute("SharedAttribute3", YVariant(YString("folder3")));
    YXMLNode* preset = AddPreset(*folder, "Snare");
    preset->SetAttribute("SharedAttribute1", YVariant(YString("own1")));
    YXMLNode* gapFolder = AddFolder(root, "Gaps");
    gapFolder->SetAttribute("SharedAttribute0", YVariant(YString("gap0")));
    gapFolder->SetAttribute("SharedAttribute2", YVariant(YString("gap2")));
    YXMLNode* gap = AddPreset(*gapFolder, "Gap");
    // Packing works in place: the preset and gap pointers taken above stay valid and are used for
    // the loads below.
    YPresetManager::PackIndex(root);

    EXPECT_TRUE(manager.LoadPresetNode(*preset));
    // Number 0 comes from the folder, and number 1 from the preset, whose own value wins over
    // folder1. Number 2 exists in neither.
    EXPECT_EQ(target.lastShared, "folder0|own1|");
    EXPECT_TRUE(manager.LoadPresetNode(*gap));
    // The sequence ends at the missing number 1, so gap2 is not passed on although the folder has
    // it.
    EXPECT_EQ(target.lastShared, "gap0||");

    // A target error or refusal counts as nothing loaded; the event fires only for a load.
    int32_t fired = 0;
    manager.PresetLoaded.Subscribe(&target, [&fired](const YPresetManagerEventPayload&) { ++fired; });
    target.answer = false;
    EXPECT_FALSE(manager.LoadPresetNode(*gap));
    target.answer = true;
    EXPECT_TRUE(manager.LoadPresetNode(*gap));
    EXPECT_EQ(fired, 1);
}

TEST_F(YPresetManagerTest, PresetsByPositionAndThePresetsMenu)
{
    YXMLNode document("TunerSettingspresets");
    YXMLNode* folder = AddFolder(document, "Folder");
    folder->SetAttribute("SharedAttribute0", YVariant(YString("f0")));
    for (int32_t i = 0; i < 150; ++i)
        AddPreset(document, std::to_string(i).c_str());
    AddPreset(*folder, "Inside");
    WriteIndex(document, IndexFile());
    manager.LoadXML();

    YXMLNode settings;
    // Positions count the presets directly under the root, so the folder in front does not shift
    // them and 7 is the preset named "7".
    manager.ReadPresetByIndex(7, settings);
    EXPECT_EQ(settings.GetAttributeString("name", YString()), "7");
    EXPECT_EQ(&manager.FindPresetByIndex(149), manager.GetIndex().GetLastSubItem());
    // The index holds a 151st preset, but it lies in the folder, so 150 is already past the end
    // and throws.
    EXPECT_THROW(manager.FindPresetByIndex(150), YException);
    EXPECT_THROW(manager.ReadPresetByIndex(-1, settings), YException);

    // Static because the runner below captures nothing; it can reach these variables only if they
    // have static storage.
    static YStringArray offered;
    static int32_t choice = 0;
    static bool editOffered = false;
    const YPresetsMenuRunner previous = SetPresetsMenuRunner([](void*, const YStringArray& captions, bool withEdit, YPresetManager* shown) {
        EXPECT_NE(shown, nullptr);
        offered = captions;
        editOffered = withEdit;
        return choice;
    });
    choice = 7;
    EXPECT_EQ(manager.ShowPresetsMenu(nullptr, false), 0);
    // The menu offers no more than the first hundred of the 150 presets, so the last caption is
    // "99".
    EXPECT_EQ(offered.Count(), 100);
    EXPECT_EQ(offered[99], "99");
    EXPECT_EQ(target.loaded.back(), "7");
    // A load from the menu leaves the current path empty, unlike a step, which records it.
    EXPECT_EQ(manager.GetCurrentPreset().path, "");
    choice = YPresetManager::kMenuPresets;
    // The results are 1 for the presets entry, -1 for edit and 0 for the rest, which covers a
    // load, an add and a closed menu.
    EXPECT_EQ(manager.ShowPresetsMenu(nullptr, true), 1);
    EXPECT_TRUE(editOffered);
    choice = YPresetManager::kMenuEdit;
    EXPECT_EQ(manager.ShowPresetsMenu(nullptr, true), -1);
    choice = -1;
    EXPECT_EQ(manager.ShowPresetsMenu(nullptr, true), 0);
    choice = YPresetManager::kMenuAdd;
    g_names = {"Added"};
    EXPECT_EQ(manager.ShowPresetsMenu(nullptr, false), 0);
    EXPECT_EQ(manager.GetIndex().GetLastSubItem()->GetAttributeString("name", YString()), "Added");
    SetPresetsMenuRunner(previous);
    // With the former runner back in place no menu is answered, and the result is the same 0 as
    // for a closed one.
    EXPECT_EQ(manager.ShowPresetsMenu(nullptr, false), 0);
}

TEST_F(YPresetManagerTest, RandomWordsSkipTheFirstLineAndFailInTheLast)
{
    test::DataRootSandbox::Write(test::DataRootSandbox::UserFile("WORDLIST1.txt"), "A\nB\nC\n");
    // The draw picks a byte of the six, and the word is taken from the line after the one it falls
    // in. Bytes 0 and 1 belong to A and give B, 2 and 3 give C, and 4 and 5 lie in the last line,
    // which has no successor.
    const char* expected[] = {"B", "B", "C", "C", nullptr, nullptr};
    for (uint64_t seed = 3; seed < 40; ++seed)
    {
        YRandomGenerator::SetState(seed);
        // Repeats the generator's own step, so the test knows which byte the call below is going
        // to pick.
        const uint32_t draw = uint32_t(YRandomGenerator::Step(seed) >> 16);
        const char* word = expected[draw % 6];
        if (word == nullptr)
        {
            EXPECT_THROW(YPresetManager::ReadRandomWord(1), YException);
            continue;
        }
        EXPECT_EQ(YPresetManager::ReadRandomWord(1), YString(word));
    }

    // Blanks and CR LF around a word go; the name is lower case with a capital first letter. A
    // seed whose two draws (list 2 first) fall into the first lines picks the second ones.
    const std::string first(40, 'x');
    // Tries seeds until both draws, each reduced by its list's size, fall below the length of that
    // list's first line. The second draw starts from the state the first one left, so the order of
    // the lists matters.
    const auto seedForFirstLines = [](uint64_t size1, uint64_t size2, uint64_t line1, uint64_t line2) {
        for (uint64_t seed = 1;; ++seed)
        {
            const uint64_t draw2 = YRandomGenerator::Step(seed);
            const uint64_t draw1 = YRandomGenerator::Step(draw2);
            if (uint32_t(draw2 >> 16) % size2 < line2 && uint32_t(draw1 >> 16) % size1 < line1)
                return seed;
        }
    };
    // The first line is long on purpose. It fills 42 of 53 bytes here, counting CR LF, and 41 of
    // 49 in the other list, so a fitting seed turns up quickly.
    const std::string list1 = first + "\r\n  SILENT \r\n";
    const std::string list2 = first + "\n\tEngine\n";
    test::DataRootSandbox::Write(test::DataRootSandbox::UserFile("WORDLIST1.txt"), list1);
    test::DataRootSandbox::Write(test::DataRootSandbox::UserFile("WORDLIST2.txt"), list2);
    YRandomGenerator::SetState(seedForFirstLines(list1.size(), list2.size(), 42, 41));
    EXPECT_EQ(YPresetManager::MakeRandomPresetName(), "Silent engine");
    const std::string digits = first + "\n9LIVES\n";
    test::DataRootSandbox::Write(test::DataRootSandbox::UserFile("WORDLIST1.txt"), digits);
    YRandomGenerator::SetState(seedForFirstLines(digits.size(), list2.size(), 41, 41));
    // A digit has no capital form, so the first character stays and the letters after it are still
    // lowered.
    EXPECT_EQ(YPresetManager::MakeRandomPresetName(), "9lives engine");

    // A missing or empty list raises the missing-list message naming it.
    for (const char* contents : {static_cast<const char*>(nullptr), ""})
    {
        const YString path = test::DataRootSandbox::UserFile("WORDLIST2.txt");
        // Removing a file that is already gone is no error here, so the second round may run the
        // same line.
        std::filesystem::remove(test::DataRootSandbox::Native(path));
        if (contents != nullptr)
            test::DataRootSandbox::Write(path, contents);
        try
        {
            YPresetManager::ReadRandomWord(2);
            FAIL() << "a word from nothing";
        }
        catch (const YException& exception)
        {
            EXPECT_GE(exception.GetMessage().FindNoCase(YString("Make sure that it exists.")), 0);
            EXPECT_GE(exception.GetMessage().FindNoCase(path), 0);
        }
    }
}

// A clipboard in memory: holds the text a copy made (XML or the "$" form).
class MemoryClipboard : public YPresetClipboard
{
public:
    // Keeps the readable text for checking which form was asked for, and in either case the YBX
    // bytes, so a paste works after both kinds of copy.
    void CopyDocument(const YXMLNode& document, bool binary) override
    {
        if (failing)
            throw YException(YString("No clipboard."));
        text = binary ? YXMLNode::SaveToText(document) : YString("<xml>");
        binaryUsed = binary;
        YMemoryStream memory;
        YXMLNode::SaveYBX(document, memory, false);
        bytes.assign(memory.GetData(), memory.GetData() + memory.GetSize());
    }
    void PasteDocument(YXMLNode& document) override
    {
        if (failing)
            throw YException(YString("No data present in clipboard."));
        YMemoryStream memory;
        memory.Write(bytes.data(), int64_t(bytes.size()));
        // The write left the position at the end, so reading has to start again from the front.
        memory.Seek(0, YStream::kSeekFromStart);
        // With nothing copied yet the document is left as it came.
        if (!bytes.empty())
            YXMLNode::LoadFromStream(document, memory);
    }
    bool IsAltHeld(void*) override { return alt; }

    YString text;
    std::vector<uint8_t> bytes;
    bool binaryUsed = false;
    bool alt = false;
    bool failing = false;
};

TEST_F(YPresetManagerTest, CopyAndPasteGoThroughTheInstalledClipboard)
{
    // No clipboard is installed at this point, and a copy then fails quietly.
    EXPECT_FALSE(manager.ClipboardCopy(nullptr));
    MemoryClipboard clipboard;
    YPresetClipboard* previous = SetPresetClipboard(&clipboard);
    ASSERT_TRUE(manager.ClipboardCopy(nullptr));
    EXPECT_TRUE(clipboard.binaryUsed);
    EXPECT_EQ(clipboard.text.GetAt(0), u'$');
    // Holding Alt asks for XML instead of the "$" form.
    clipboard.alt = true;
    ASSERT_TRUE(manager.ClipboardCopy(nullptr));
    EXPECT_FALSE(clipboard.binaryUsed);

    int32_t fired = 0;
    manager.PresetLoaded.Subscribe(&target, [&fired](const YPresetManagerEventPayload&) { ++fired; });
    EXPECT_TRUE(manager.ClipboardPaste(nullptr));
    EXPECT_EQ(fired, 1);
    target.answer = false;
    // The clipboard delivers, but the target refuses; that is a failed paste and fires no event.
    EXPECT_FALSE(manager.ClipboardPaste(nullptr));
    target.answer = true;
    // From here on the clipboard throws, and the manager must turn that into false without letting
    // the exception out.
    clipboard.failing = true;
    EXPECT_FALSE(manager.ClipboardCopy(nullptr));
    EXPECT_FALSE(manager.ClipboardPaste(nullptr));
    EXPECT_EQ(fired, 1);
    YPresetManager inactive;
    EXPECT_FALSE(inactive.ClipboardPaste(nullptr));
    // The clipboard is a local object, so the hook must stop pointing to it before the test
    // returns.
    SetPresetClipboard(previous);
}

} // namespace YPresetManagerTest
} // namespace corvale
