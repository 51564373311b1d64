/*
 * Exercises backup and restore of the preset indexes on real files inside a temporary data root.
 * Index trees are built in memory, turned into bytes by IndexBytes and placed either in the data
 * folder or, through WriteBackup and ContentOpener, in a hand-made backup. BackupAllPresets and
 * RestoreAllPresets then run on them, and the tests compare the report, the bytes on disk and the
 * number of files left. The data folder is looked up at call time, so the sandbox must exist
 * before a path helper is used, and a second sandbox redirects the helpers to itself.
 */
#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "io/files/YPath.h"
#include "io/xml/YXMLNode.h"
#include "io/streams/YFileStream.h"
#include "module/YLargeResourceLibrary.h"
#include "presets/YPresetManager.h"
#include "support/DataRootSandbox.h"
#include "support/PresetIndexTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace corvale
{
namespace YPresetBackupTest
{

namespace fs = std::filesystem;

// Used for report texts as well as paths, so that comparisons work on std::string and a failure
// prints readable text.
std::string Utf8(const YString& text)
{
    return test::DataRootSandbox::Native(text).string();
}

// Resolved anew at each call: after a second sandbox is set up, the same name leads to the second
// data root.
YString DataFile(const char* name)
{
    return CombinePath(YPresetManager::GetPresetDataFolder(), YString(name));
}

fs::path DataFolder()
{
    return test::DataRootSandbox::Native(YPresetManager::GetPresetDataFolder());
}

// A preset with one setting.
YXMLNode* AddPreset(YXMLNode& parent, const char* name, const char* gain)
{
    // A null name gives a preset without a name, which the restore cannot match to another.
    YXMLNode* preset = test::AddIndexPreset(parent, name);
    preset->SetAttribute("Gain", YVariant(YString(gain)));
    return preset;
}

// An index file's bytes as a save writes them (packed, plain YBX).
std::string IndexBytes(YXMLNode& index)
{
    // Packs the caller's own tree, not a copy. Some tests call this again on the same tree and
    // count on getting the same bytes.
    YPresetManager::PackIndex(index);
    YMemoryStream bytes;
    YXMLNode::SaveYBX(index, bytes, false);
    return std::string(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetSize()));
}

// Hands out the given contents for the "file" elements of a definition, in order.
class ContentOpener : public YLargeResourceFileOpener
{
public:
    explicit ContentOpener(std::vector<std::string> contents) : contents(std::move(contents)) {}
    YStream* Open(const YString&, YXMLNode& element) override
    {
        // The root of the definition has no parent and carries no content, so it must not use up
        // one of the entries.
        if (element.GetParent() == nullptr)
            return nullptr;
        auto* stream = new YMemoryStream();
        // The n-th request for a child element gets the n-th content, so the contents must be in
        // document order. A request beyond the last one raises std::out_of_range instead of
        // returning wrong bytes.
        const std::string& bytes = contents.at(next++);
        stream->Write(bytes.data(), int64_t(bytes.size()));
        // Writing leaves the position at the end; without the seek a reader would start behind the
        // last byte.
        stream->Seek(0, YStream::kSeekFromStart);
        return stream;
    }

private:
    std::vector<std::string> contents;
    size_t next = 0;
};

// A backup holding the entries (a null path: an entry without "path") as a backup writes them.
void WriteBackup(const YString& path, const std::vector<std::pair<const char*, std::string>>& entries)
{
    YXMLNode document("PresetBackup");
    std::vector<std::string> contents;
    // Elements and contents are added in the same pass, which keeps them paired by position; the
    // opener never looks at the path.
    for (const auto& [name, bytes] : entries)
    {
        YXMLNode* element = document.AddSubItem(YTextRef("file"));
        if (name != nullptr)
            element->SetAttribute("path", YVariant(YString(name)));
        contents.push_back(bytes);
    }
    ContentOpener opener(contents);
    YFileStream file(path, YFileStream::kWrite | YFileStream::kCreate);
    YLargeResourceLibrary::Write(YString(), document, file, opener,
                                 YLargeResourceLibrary::kFlagCompressResources |
                                     YLargeResourceLibrary::kFlagCompressDefinition);
    // Closed here so that the backup is complete on disk before a test restores from it.
    file.Close();
}

int32_t CountFiles(const fs::path& folder)
{
    // Folders reached through a symbolic link are not entered, since the iterator does not follow
    // them by default. Files behind such a link are therefore counted only when its target folder
    // is passed in.
    int32_t count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        count += entry.is_regular_file() ? 1 : 0;
    return count;
}

// Gives every test its own data root. The backup lies directly in the sandbox root, outside the
// data folder, so it never adds to CountFiles(DataFolder()). Its path hangs on the member sandbox
// and stays the same while a second sandbox is active.
class YPresetBackupTest : public testing::Test
{
protected:
    YString BackupPath() const { return YString((sandbox.root / "all.presetbackup").string().c_str()); }

    test::DataRootSandbox sandbox{"presetbackup"};
};

TEST_F(YPresetBackupTest, AnEmptyDataFolderStillGivesAValidBackup)
{
    // No index is no error: the backup is still written, with a root element and no file entries.
    const YStringArray files = YPresetManager::BackupAllPresets(BackupPath());
    EXPECT_EQ(files.Count(), 0);
    EXPECT_EQ(YPresetManager::GetBackupReportText(files), "Backup has been successful, processed 0 preset files:\n\n");
    YLargeResourceLibrary library;
    library.OpenFile(BackupPath());
    EXPECT_EQ(library.GetName(), "PresetBackup");
    EXPECT_EQ(library.GetSubItemCount(), 0);
}

TEST_F(YPresetBackupTest, ABackupRestoredOnASecondDataRootBringsBackEveryIndex)
{
    YXMLNode reverb("Reverbpresets");
    AddPreset(reverb, "Hall", "1");
    AddPreset(reverb, "Room", "2");
    YXMLNode other("Otherpresets");
    AddPreset(other, "Solo", "3");
    const std::string reverbBytes = IndexBytes(reverb);
    const std::string otherBytes = IndexBytes(other);
    test::DataRootSandbox::Write(DataFile("Reverb.presets"), reverbBytes);
    test::DataRootSandbox::Write(DataFile("Sub/Other.presets"), otherBytes);
    // Lies in the data folder but is no .presets file, so the backup must leave it out.
    test::DataRootSandbox::Write(DataFile("notes.txt"), "not an index");

    const YStringArray files = YPresetManager::BackupAllPresets(BackupPath());
    EXPECT_EQ(YPresetManager::GetBackupReportText(files),
              "Backup has been successful, processed 2 preset files:\n\nReverb.presets, Sub/Other.presets");

    // From here on the data folder is that of the second root, which is empty, while BackupPath()
    // still names the backup made from the first.
    test::DataRootSandbox second("presetbackup_second");
    const YPresetManager::YRestoreReport report = YPresetManager::RestoreAllPresets(BackupPath());
    EXPECT_EQ(report.processed, 2);
    EXPECT_EQ(Utf8(report.GetText()),
              "Restore has been successful, processed 2 preset files:\n\nReverb.presets, Sub/Other.presets");
    // With no index to merge into, the stored bytes are written unchanged, so they can be compared
    // byte for byte.
    EXPECT_EQ(test::DataRootSandbox::Read(DataFile("Reverb.presets")), reverbBytes);
    EXPECT_EQ(test::DataRootSandbox::Read(DataFile("Sub/Other.presets")), otherBytes);
    // The two indexes alone: notes.txt was not packed, and without an overwritten file there is no
    // safety copy.
    EXPECT_EQ(CountFiles(DataFolder()), 2);
}

TEST_F(YPresetBackupTest, RestoringOverExistingIndexesMergesThemAndKeepsSafetyCopies)
{
    // The backed-up side. "Same", "Described" and "Halls" with "Big" meet a counterpart in the
    // existing index below, partly in another letter case; "Added" has none and must be appended.
    YXMLNode backedUp("Reverbpresets");
    AddPreset(backedUp, "Same", "new");
    AddPreset(backedUp, "Added", "4");
    AddPreset(backedUp, "Described", "7")->SetAttribute("info", YVariant(YString("as backed up")));
    AddPreset(*test::AddIndexFolder(backedUp, "Halls"), "Big", "8")
        ->SetAttribute("info", YVariant(YString("big as backed up")));
    // An index without any presets must not empty the existing one it meets.
    YXMLNode noPresets("Emptypresets");
    // Stored below under the name Delaypresets.xml, which the restore writes as Delay.presets.
    YXMLNode legacy("Delaypresets");
    AddPreset(legacy, "Echo", "5");
    YXMLNode named("Unnamedpresets");
    AddPreset(named, "Fresh", "6");
    // The third entry has no path and must cost only itself: the entries after it are still
    // restored.
    WriteBackup(BackupPath(), {{"Reverb.presets", IndexBytes(backedUp)},
                               {"Empty.presets", IndexBytes(noPresets)},
                               {nullptr, IndexBytes(named)},
                               {"Unnamed.presets", IndexBytes(named)},
                               {"Delaypresets.xml", IndexBytes(legacy)}});

    // The index on disk. "Kept" exists only here and must survive untouched; "same" and "halls"
    // differ from the backup in letter case and must still be matched.
    YXMLNode existing("Reverbpresets");
    AddPreset(existing, "Kept", "1");
    AddPreset(existing, "same", "old")->SetAttribute("info", YVariant(YString("mine")));
    AddPreset(existing, "Described", "0")->SetAttribute("info", YVariant(YString("changed since")));
    AddPreset(*test::AddIndexFolder(existing, "halls"), "big", "0")
        ->SetAttribute("info", YVariant(YString("big changed since")));
    const std::string reverbBefore = IndexBytes(existing);
    test::DataRootSandbox::Write(DataFile("Reverb.presets"), reverbBefore);
    YXMLNode stays("Emptypresets");
    AddPreset(stays, "Stay", "1");
    const std::string emptyBefore = IndexBytes(stays);
    test::DataRootSandbox::Write(DataFile("Empty.presets"), emptyBefore);
    // Nameless presets that still hold their settings cannot be matched: the file is replaced whole.
    YXMLNode unnamed("Unnamedpresets");
    AddPreset(unnamed, nullptr, "1")->AddSubItem(YTextRef("Band"));
    // Saved directly and not through IndexBytes, because packing would change how the preset holds
    // its settings, and this case needs them in place as a child element.
    YMemoryStream unnamedBytes;
    YXMLNode::SaveYBX(unnamed, unnamedBytes, false);
    test::DataRootSandbox::Write(DataFile("Unnamed.presets"),
                                 std::string(reinterpret_cast<const char*>(unnamedBytes.GetData()),
                                             size_t(unnamedBytes.GetSize())));

    const YPresetManager::YRestoreReport report = YPresetManager::RestoreAllPresets(BackupPath());
    EXPECT_EQ(report.processed, 3);
    // One error line is enough to change the opening sentence of the text. The restored files are
    // still listed, in the order of the backup's entries.
    EXPECT_EQ(Utf8(report.GetText()), "There have been errors:\n\nCould not find required attribute (path).\n\n"
                                      "Processed 3 preset files:\n\n"
                                      "Reverb.presets, Empty.presets, Unnamed.presets, Delay.presets");

    YXMLNode merged;
    YXMLNode::LoadFromFile(merged, DataFile("Reverb.presets"));
    // Stops the test on a wrong count, because the walk below follows GetNext() without checking
    // for null. The expected order is Kept, same, Described, halls, Added: matched elements stay
    // in their place and new ones go last.
    ASSERT_EQ(merged.GetSubItemCount(), 5);
    const YXMLNode* kept = merged.GetFirstSubItem();
    const YXMLNode* same = kept->GetNext();
    EXPECT_EQ(kept->GetAttributeString("name", YString()), "Kept");
    // A preset the restore did not touch gets no ExchangeIndex, while the matched ones below carry
    // "0".
    EXPECT_EQ(kept->FindAttribute("ExchangeIndex"), nullptr);
    // A backed-up preset without information keeps the index's; one with information brings it,
    // in the folders the restore merges into too.
    EXPECT_EQ(same->GetAttributeString("info", YString()), "mine");
    EXPECT_EQ(same->GetAttributeString("ExchangeIndex", YString()), "0");
    YXMLNode settings;
    // The settings were packed by IndexBytes, so Gain has to be read through the unpacking call.
    // The value "new" shows that the backup's settings won, although the information text of the
    // old preset stayed.
    YPresetManager::ReadPresetContent(*same, settings);
    EXPECT_EQ(settings.GetAttributeString("Gain", YString()), "new");
    const YXMLNode* described = same->GetNext();
    EXPECT_EQ(described->GetAttributeString("name", YString()), "Described");
    EXPECT_EQ(described->GetAttributeString("info", YString()), "as backed up");
    const YXMLNode* halls = described->GetNext();
    ASSERT_EQ(halls->GetSubItemCount(), 1);
    EXPECT_EQ(halls->GetFirstSubItem()->GetAttributeString("info", YString()), "big as backed up");
    EXPECT_EQ(halls->GetFirstSubItem()->GetAttributeString("ExchangeIndex", YString()), "0");
    EXPECT_EQ(halls->GetNext()->GetAttributeString("name", YString()), "Added");

    // The safety copy holds the index as it was before the merge, byte for byte.
    EXPECT_EQ(test::DataRootSandbox::Read(DataFile("PRESETBACKUP/Reverb.presets")), reverbBefore);
    EXPECT_EQ(test::DataRootSandbox::Read(DataFile("Empty.presets")), emptyBefore);
    // Replaced, not merged: the file now equals the backed-up bytes, and the old nameless preset
    // survives only in the safety copy.
    EXPECT_EQ(test::DataRootSandbox::Read(DataFile("Unnamed.presets")), IndexBytes(named));
    EXPECT_TRUE(fs::exists(test::DataRootSandbox::Native(DataFile("PRESETBACKUP/Unnamed.presets"))));
    EXPECT_EQ(test::DataRootSandbox::Read(DataFile("Delay.presets")), IndexBytes(legacy));
    // Delay.presets did not exist before, so there was nothing to copy.
    EXPECT_FALSE(fs::exists(test::DataRootSandbox::Native(DataFile("PRESETBACKUP/Delay.presets"))));
}

TEST_F(YPresetBackupTest, HostilePathsAreReportedAndNothingIsWrittenOutside)
{
    const fs::path outside = sandbox.root / "outside";
    fs::create_directories(outside);
    // The data folder must exist before a link can be created in it.
    fs::create_directories(DataFolder());
    fs::create_directory_symlink(outside, DataFolder() / "link");
    YXMLNode index("Goodpresets");
    AddPreset(index, "One", "1");
    const std::string bytes = IndexBytes(index);
    // Kept in a variable because the entries hold only a pointer to its characters.
    const std::string absolute = (outside / "absolute.presets").string();
    // Seven paths to refuse and one to accept. "Sub/../../escape.presets" goes one folder down and
    // two up, ending beside the data folder, and the next entry does the same with backslashes.
    // The two notes names do not end in .presets. "link/evil.presets" looks harmless as text and
    // leads outside only through the symbolic link on disk.
    WriteBackup(BackupPath(), {{absolute.c_str(), bytes},
                               {"../escape.presets", bytes},
                               {"Sub/../../escape.presets", bytes},
                               {"Sub\\..\\..\\escape.presets", bytes},
                               {"notes.txt", bytes},
                               {"notes.presets.txt", bytes},
                               {"link/evil.presets", bytes},
                               {"Good.presets", bytes}});

    const YPresetManager::YRestoreReport report = YPresetManager::RestoreAllPresets(BackupPath());
    EXPECT_EQ(report.processed, 1);
    EXPECT_EQ(Utf8(report.files.Join(YTextRef(", "))), "Good.presets");
    // One line per refused entry, in entry order and with the path spelled as it was stored. The
    // good entry comes last, so it also proves that refusals do not stop the restore.
    EXPECT_EQ(Utf8(report.errors), "Invalid path \"" + absolute + "\" in the resource library.\n"
                                   "Invalid path \"../escape.presets\" in the resource library.\n"
                                   "Invalid path \"Sub/../../escape.presets\" in the resource library.\n"
                                   "Invalid path \"Sub\\..\\..\\escape.presets\" in the resource library.\n"
                                   "Invalid path \"notes.txt\" in the resource library.\n"
                                   "Invalid path \"notes.presets.txt\" in the resource library.\n"
                                   "Invalid path \"link/evil.presets\" in the resource library.\n");
    EXPECT_EQ(CountFiles(outside), 0);
    EXPECT_FALSE(fs::exists(DataFolder().parent_path() / "escape.presets"));
    EXPECT_EQ(test::DataRootSandbox::Read(DataFile("Good.presets")), bytes);

    // A safety folder that leads outside refuses the restore over an existing index.
    fs::create_directory_symlink(outside, DataFolder() / "PRESETBACKUP");
    const YPresetManager::YRestoreReport again = YPresetManager::RestoreAllPresets(BackupPath());
    EXPECT_EQ(again.processed, 0);
    // Searched for and not compared whole, because the refusals of the first run are reported
    // again.
    EXPECT_NE(Utf8(again.errors).find("Invalid path \"Good.presets\""), std::string::npos);
    EXPECT_EQ(CountFiles(outside), 0);
    EXPECT_EQ(test::DataRootSandbox::Read(DataFile("Good.presets")), bytes);
}

TEST_F(YPresetBackupTest, SettingsNamesThatXMLTextCannotCarryAreRestored)
{
    // A plain preset whose settings hold a name XML text cannot carry: the index is written in
    // the binary form, as a save writes it.
    YXMLNode backedUp("Reverbpresets");
    AddPreset(backedUp, "Odd", "1")->AddSubItem(YTextRef("Ratio 1"));
    YMemoryStream content;
    // Not packed, so the child name "Ratio 1" with its space stands directly in the index tree.
    YXMLNode::SaveYBX(backedUp, content, false);
    WriteBackup(BackupPath(), {{"Reverb.presets", std::string(reinterpret_cast<const char*>(content.GetData()),
                                                              size_t(content.GetSize()))}});
    YXMLNode existing("Reverbpresets");
    AddPreset(existing, "Kept", "1");
    const std::string before = IndexBytes(existing);
    test::DataRootSandbox::Write(DataFile("Reverb.presets"), before);

    const YPresetManager::YRestoreReport report = YPresetManager::RestoreAllPresets(BackupPath());
    EXPECT_EQ(report.processed, 1);
    EXPECT_EQ(Utf8(report.errors), "");
    YXMLNode merged;
    YXMLNode::LoadFromFile(merged, DataFile("Reverb.presets"));
    ASSERT_EQ(merged.GetSubItemCount(), 2);
    // "Odd" was appended after "Kept", so it is the last element; its oddly named child must have
    // come through the merge and the write.
    EXPECT_NE(merged.GetLastSubItem()->FindSubItem(YTextRef("Ratio 1")), nullptr);
    EXPECT_EQ(test::DataRootSandbox::Read(DataFile("PRESETBACKUP/Reverb.presets")), before);
    // Only the index and its safety copy: no temporary file stays beside either.
    EXPECT_EQ(CountFiles(DataFolder()), 2);
}

// The safety copies of earlier restores are neither packed into a backup nor restored from an
// older one that holds them: each round would nest them one folder deeper.
TEST_F(YPresetBackupTest, SafetyCopiesAreNeitherBackedUpNorRestored)
{
    YXMLNode index("Reverbpresets");
    AddPreset(index, "Hall", "1");
    const std::string bytes = IndexBytes(index);
    test::DataRootSandbox::Write(DataFile("Reverb.presets"), bytes);
    test::DataRootSandbox::Write(DataFile("PRESETBACKUP/Reverb.presets"), bytes);
    // The other letter case and the deeper level check that the folder is recognised whatever its
    // case and left out with everything below it.
    test::DataRootSandbox::Write(DataFile("presetbackup/Sub/Other.presets"), bytes);
    const YStringArray files = YPresetManager::BackupAllPresets(BackupPath());
    ASSERT_EQ(files.Count(), 1);
    EXPECT_EQ(Utf8(files[0]), "Reverb.presets");

    const YString older = YString((sandbox.root / "older.presetbackup").string().c_str());
    // An older backup that does hold safety copies, one of them with backslashes and mixed case.
    WriteBackup(older, {{"Reverb.presets", bytes}, {"PRESETBACKUP/Reverb.presets", bytes},
                        {"PresetBackup\\Sub\\Other.presets", bytes}});
    const YPresetManager::YRestoreReport report = YPresetManager::RestoreAllPresets(older);
    EXPECT_EQ(Utf8(report.files.Join(YTextRef(", "))), "Reverb.presets");
    // These entries are skipped silently, unlike invalid paths, which are reported as errors.
    EXPECT_EQ(Utf8(report.errors), "");
    EXPECT_FALSE(fs::exists(DataFolder() / "PRESETBACKUP" / "PRESETBACKUP"));
    // The same three files that were written at the start: the restore added none.
    EXPECT_EQ(CountFiles(DataFolder()), 3);
}

TEST_F(YPresetBackupTest, AFileThatIsNoBackupRaisesAndChangesNothing)
{
    test::DataRootSandbox::Write(DataFile("Reverb.presets"), "index");
    test::DataRootSandbox::Write(BackupPath(), std::string(100, 'x'));
    // A file that cannot be read as a backup raises, whereas a bad entry inside a readable one
    // only adds to the report's errors.
    EXPECT_THROW(YPresetManager::RestoreAllPresets(BackupPath()), YException);
    EXPECT_EQ(test::DataRootSandbox::Read(DataFile("Reverb.presets")), "index");
    // A second file here would be a safety copy, made before the backup was found unreadable.
    EXPECT_EQ(CountFiles(DataFolder()), 1);
}

TEST_F(YPresetBackupTest, AFailedBackupLeavesTheOldFileAndNoPartialOne)
{
    YXMLNode index("Goodpresets");
    AddPreset(index, "One", "1");
    // A readable index beside the broken one: a single unreadable index must fail the whole
    // backup, not be left out of it.
    test::DataRootSandbox::Write(DataFile("Good.presets"), IndexBytes(index));
    // An index that cannot be read: a link to nothing.
    fs::create_symlink(sandbox.root / "missing", DataFolder() / "Broken.presets");
    test::DataRootSandbox::Write(BackupPath(), "old backup");

    EXPECT_THROW(YPresetManager::BackupAllPresets(BackupPath()), YException);
    EXPECT_EQ(test::DataRootSandbox::Read(BackupPath()), "old backup");
    int32_t beside = 0;
    // Looks only at the sandbox root itself, where the old backup is the one regular file. A
    // partial or temporary file left beside it would make the count 2.
    for (const auto& entry : fs::directory_iterator(sandbox.root))
        beside += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(beside, 1);
}

} // namespace YPresetBackupTest
} // namespace corvale
