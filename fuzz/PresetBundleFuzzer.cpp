// Reads fuzzed bytes as a preset bundle (".ypresets", YPresetManager::ReadPresetBundle) and
// imports it with "Add" and with "Replace" into the root and into a folder of a seed index
// (YPresetManager::ImportPresetBundle, an information text put in front), then restores the same
// bytes as the one entry of a backup over the seed index's file (YPresetManager::RestoreAllPresets).
// Whatever the bytes hold, the read ends or raises YException; an import ends, or raises YException
// with the index as it was; every imported index saves (or, too deep for the writer, raises
// YException and leaves the file), reloads to the same tree and builds its folder tree. The restore
// never raises: it merges (the file then reads back), leaves the file byte for byte as it was and
// reports an error, leaves it for want of presets, or writes the bytes whole; what it leaves saves
// through a manager or raises YException, and its folder tree builds or raises YException. Nothing
// is written outside the data folder.

#include "core/YException.h"
#include "gui/standard/lists/YPresetNode.h"
#include "io/files/YFile.h"
#include "io/streams/YFileStream.h"
#include "io/streams/YMemoryStream.h"
#include "io/files/YPath.h"
#include "io/xml/YXMLNode.h"
#include "module/YLargeResourceLibrary.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetTarget.h"

#include "FuzzSupport.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

using namespace corvale;

namespace
{

using fuzz::Check;

void AddPreset(YXMLNode& parent, const char* name, const char* info)
{
    YXMLNode* preset = parent.AddSubItem("preset");
    preset->SetAttribute("name", YVariant(YString(name)));
    if (info != nullptr)
        preset->SetAttribute("info", YVariant(YString(info)));
    preset->AddSubItem("Band")->SetAttribute("Q", YVariant(0.5));
}

YXMLNode* AddFolder(YXMLNode& parent, const char* name)
{
    YXMLNode* folder = parent.AddSubItem("Directory");
    folder->SetAttribute("Name", YVariant(YString(name)));
    return folder;
}

// The index the bundles are imported into and the backup is restored over, packed.
const YXMLNode& SeedIndex()
{
    static YXMLNode* index = [] {
        auto* root = new YXMLNode("Fuzzpresets");
        AddPreset(*root, "Top", "first");
        YXMLNode* bass = AddFolder(*root, "Bass");
        AddPreset(*bass, "Deep", nullptr);
        AddPreset(*bass, "Punch", "hard");
        AddPreset(*AddFolder(*bass, "Sub"), "Low", nullptr);
        AddPreset(*AddFolder(*root, "ONLINE EXCHANGE"), "Shared", nullptr);
        YPresetManager::PackIndex(*root);
        return root;
    }();
    return *index;
}

std::string TreeBytes(const YXMLNode& root)
{
    YMemoryStream bytes;
    YXMLNode::SaveYBX(root, bytes, false);
    return std::string(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetSize()));
}

// Whether the folder tree builds; a folder without "Name" raises YException, nothing else may.
bool BuildsFolderTree(YXMLNode& index)
{
    YPresetNode root;
    root.element = &index;
    try
    {
        YPresetNode::BuildFolderTree(&root, index);
    }
    catch (const YException&)
    {
        return false;
    }
    return true;
}

YString DataFile(const char* name)
{
    return CombinePath(YPresetManager::GetPresetDataFolder(), YString(name));
}

// An imported index saves (or raises and leaves the file), reloads to the same tree and builds
// its folder tree.
void CheckImported(YXMLNode& index)
{
    const YString path = DataFile("Imported.presets");
    fuzz::WriteFile(path, reinterpret_cast<const uint8_t*>("old"), 3);
    YPresetManager::PackIndex(index);
    try
    {
        YXMLNode::SaveToFile(index, path, false);
    }
    catch (const YException&)
    {
        Check(YFileStream::ReadAllBytes(path) == "old");
        return;
    }
    YXMLNode reloaded;
    YXMLNode::LoadFromFile(reloaded, path);
    Check(TreeBytes(reloaded) == TreeBytes(index));
    // Every folder of an import has a name: the bundle's were checked, the seed's have one.
    Check(BuildsFolderTree(reloaded));
}

void ImportInto(const YXMLNode& read, bool replace, bool intoFolder)
{
    YXMLNode bundle;
    bundle.CopyFrom(read);
    YPresetManager::PrefixPresetInformation(bundle, YString("Fuzz\n"));
    YXMLNode index;
    index.CopyFrom(SeedIndex());
    YXMLNode* folder = intoFolder ? index.FindSubItemByAttribute("Directory", "Name", YVariant(YString("Bass")))
                                  : &index;
    Check(folder != nullptr);
    const std::string before = TreeBytes(index);
    try
    {
        const int32_t count = YPresetManager::ImportPresetBundle(*folder, bundle, replace);
        Check(count >= 0);
        if (replace)
            Check(count == folder->CountSubItemsRecursive("preset"));
    }
    catch (const YException&)
    {
        Check(TreeBytes(index) == before);
        return;
    }
    CheckImported(index);
}

// Hands the input's bytes to the backup writer as the one entry's content.
class InputOpener : public YLargeResourceFileOpener
{
public:
    InputOpener(const uint8_t* data, size_t size) : data(data), size(size) {}
    YStream* Open(const YString&, YXMLNode& element) override
    {
        if (element.GetParent() == nullptr)
            return nullptr;
        auto* stream = new YMemoryStream();
        stream->Write(data, int64_t(size));
        stream->Seek(0, YStream::kSeekFromStart);
        return stream;
    }

private:
    const uint8_t* data;
    size_t size;
};

void RestoreOverSeed(const uint8_t* data, size_t size)
{
    const YString target = DataFile("Fuzz.presets");
    const YString backup = CombinePath(GetParentPath(YPresetManager::GetPresetDataFolder()), YString("fuzz.presetbackup"));
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(
                                    CombinePath(YPresetManager::GetPresetDataFolder(), YString("PRESETBACKUP")).ToU16String()),
                                ignored);
    YXMLNode::SaveToFile(SeedIndex(), target, false);
    const std::string seed = YFileStream::ReadAllBytes(target);

    YXMLNode document("PresetBackup");
    document.AddSubItem("file")->SetAttribute("path", YVariant(YString("Fuzz.presets")));
    InputOpener opener(data, size);
    {
        YFileStream file(backup, YFileStream::kWrite | YFileStream::kCreate);
        YLargeResourceLibrary::Write(YString(), document, file, opener,
                                     YLargeResourceLibrary::kFlagCompressResources |
                                         YLargeResourceLibrary::kFlagCompressDefinition |
                                         YLargeResourceLibrary::kFlagSingleThread);
        file.Close();
    }

    YPresetManager::YRestoreReport report;
    try
    {
        report = YPresetManager::RestoreAllPresets(backup);
    }
    catch (...)
    {
        // A whole backup of the framework's own writing always opens.
        std::abort();
    }
    const std::string after = YFileStream::ReadAllBytes(target);
    if (!report.errors.IsEmpty())
    {
        Check(report.processed == 0 && report.files.Count() == 0 && after == seed);
        return;
    }
    Check(report.files.Count() == 1);
    if (report.processed == 0)
        Check(after == seed);
    else if (after != std::string(reinterpret_cast<const char*>(data), size))
    {
        // Merged and written as XML text: the file reads back.
        YXMLNode merged;
        bool reads = true;
        try
        {
            YXMLNode::LoadFromFile(merged, target);
        }
        catch (const YException&)
        {
            reads = false;
        }
        Check(reads);
    }
    // The seed was kept below the safety folder before anything was written.
    Check(YFileStream::ReadAllBytes(DataFile("PRESETBACKUP/Fuzz.presets")) == seed);

    class NoTarget : public YPresetTarget
    {
    } presetTarget;
    YPresetManager manager;
    manager.SetTarget(&presetTarget, YString("Fuzz"), nullptr, YString());
    manager.LoadXML();
    BuildsFolderTree(manager.GetIndex());
    try
    {
        manager.SaveIndex();
    }
    catch (const YException&)
    {
        // An index that does not read, or a tree too deep for the writer: the file stays.
    }
}

void WriteSeeds(fuzz::SeedWriter& writer)
{
    YXMLNode bundle("Directory");
    bundle.SetAttribute("Name", YVariant(YString("Pads")));
    AddPreset(bundle, "Wide", "soft");
    AddPreset(bundle, "Deep", nullptr);
    YXMLNode* sub = AddFolder(bundle, "Sub");
    AddPreset(*sub, "Low", "again");
    AddFolder(*sub, "Empty");
    YMemoryStream compressed;
    YXMLNode::SaveYBX(bundle, compressed, true);
    writer.Add(compressed.GetData(), size_t(compressed.GetSize()));
    writer.Add(fuzz::DocumentSeed(bundle));
    const std::string text = fuzz::TextSeed(bundle);
    writer.Add(text.data(), text.size());
    YXMLNode packed;
    packed.CopyFrom(bundle);
    YPresetManager::PackIndex(packed);
    writer.Add(fuzz::DocumentSeed(packed));
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::PoolKeeper();
    static const bool ready = [] {
        fuzz::UseOwnDataRoot("presetbundle");
        return true;
    }();
    (void)ready;
    const YString path = DataFile("Input.ypresets");
    fuzz::WriteFile(path, data, size);

    YXMLNode read;
    bool readable = true;
    try
    {
        YPresetManager::ReadPresetBundle(path, read);
    }
    catch (const YException&)
    {
        readable = false;
    }
    if (readable)
    {
        for (const bool replace : {false, true})
        {
            ImportInto(read, replace, false);
            ImportInto(read, replace, true);
        }
    }
    RestoreOverSeed(data, size);
    return 0;
}
