// Reads fuzzed bytes as a preset index file (YPresetManager::LoadXML), then lists, steps, draws a
// random preset over a recording target, packs, saves and reloads it. Whatever the bytes hold, the
// read never raises; an index file that does not read is left byte for byte as it was and saving
// over it fails with YException only; an index that read saves and reloads to the same tree, which
// packs again to 0, and every step loads a listed preset.

#include "io/files/YFile.h"
#include "io/streams/YFileStream.h"
#include "io/xml/YXMLNode.h"
#include "io/streams/YMemoryStream.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetTarget.h"

#include "FuzzSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace corvale;

namespace
{

using fuzz::Check;

// Counts what it is asked to load; loads nothing into anything.
class RecordingTarget : public YPresetTarget
{
public:
    bool LoadPreset(YXMLNode&) override
    {
        ++loads;
        return true;
    }
    int32_t loads = 0;
};

const YString& IndexPath()
{
    static const YString path = [] {
        fuzz::UseOwnDataRoot("presetindex");
        return YString((std::string(std::getenv("CORVALE_DATA_ROOT")) + "/Fuzz.presets").c_str());
    }();
    return path;
}

void WriteBytes(const YString& path, const uint8_t* data, size_t size)
{
    YFileStream file(path, YFileStream::kWrite | YFileStream::kCreate);
    if (size > 0)
        file.Write(data, int64_t(size));
    file.Close();
}

void WriteSeeds(fuzz::SeedWriter& writer)
{
    YXMLNode index("Fuzzpresets");
    YXMLNode* folder = index.AddSubItem("Directory");
    folder->SetAttribute("Name", YVariant(YString("Bass")));
    folder->SetAttribute("SharedAttribute0", YVariant(YString("x")));
    YXMLNode* preset = folder->AddSubItem("preset");
    preset->SetAttribute("name", YVariant(YString("Deep")));
    preset->SetAttribute("Favourite", YVariant(int8_t(1)));
    preset->AddSubItem("Band")->SetAttribute("Q", YVariant(0.5));
    YXMLNode* exchange = index.AddSubItem("Directory");
    exchange->SetAttribute("Name", YVariant(YString("ONLINE EXCHANGE")));
    YXMLNode* inner = exchange->AddSubItem("Directory");
    inner->SetAttribute("Name", YVariant(YString("Pads")));
    inner->AddSubItem("preset")->SetAttribute("name", YVariant(YString("Wide")));
    index.AddSubItem("preset")->SetAttribute("name", YVariant(YString("Top")));
    index.AddSubItem("preset");
    writer.Add(fuzz::DocumentSeed(index));
    writer.Add(fuzz::TextSeed(index));
    YPresetManager::PackIndex(index);
    writer.Add(fuzz::DocumentSeed(index));
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::PoolKeeper();
    const YString& path = IndexPath();
    WriteBytes(path, data, size);
    const std::string written(reinterpret_cast<const char*>(data), size);

    RecordingTarget target;
    YPresetManager manager;
    manager.SetTarget(&target, YString(), nullptr, path);
    manager.LoadXML();
    if (manager.IsIndexUnreadable())
    {
        Check(YFileStream::ReadAllBytes(path) == written);
        bool refused = false;
        try
        {
            manager.SaveIndex();
        }
        catch (const YException&)
        {
            refused = true;
        }
        Check(refused && YFileStream::ReadAllBytes(path) == written);
        return 0;
    }

    std::vector<YXMLNode*> list;
    YPresetManager::CollectPresets(manager.GetIndex(), list, true);
    // A path text finds its preset again: a nameless one by its position, a named one as the
    // first of its name in its folder (or nothing, for a name holding "~"; a path that begins with
    // "~" because a folder has no name is read as a position).
    for (size_t i = 0; i < list.size(); ++i)
    {
        const YString path = YPresetManager::GetPresetPath(*list[i], list);
        const int32_t found = YPresetManager::FindPresetIndex(manager.GetIndex(), list, path);
        Check(found >= -1 && found < int32_t(list.size()));
        if (list[i]->FindAttribute("name") == nullptr)
            Check(found == int32_t(i));
        else if (found >= 0 && path.GetAt(0) != u'~')
            Check(YPresetManager::GetPresetPath(*list[size_t(found)], list) == path);
    }
    // Each step applies at most one preset (a packed one whose payload does not decode applies
    // none) and makes a listed preset current.
    const int32_t before = target.loads;
    Check(manager.StepPreset(1) == !list.empty());
    Check(manager.StepPreset(-1) == !list.empty());
    Check(manager.LoadRandomPreset() == !list.empty());
    Check(target.loads <= before + 3);
    if (!list.empty())
    {
        std::vector<YXMLNode*> after;
        YPresetManager::CollectPresets(manager.GetIndex(), after, true);
        const YString& current = manager.GetCurrentPreset().path;
        bool listed = false;
        for (YXMLNode* preset : after)
            listed = listed || YPresetManager::GetPresetPath(*preset, after) == current;
        Check(listed);
    }

    try
    {
        manager.SaveIndex();
    }
    catch (const YException&)
    {
        // A document too deep for the writer, say: the file keeps what it had.
        return 0;
    }
    Check(YPresetManager::PackIndex(manager.GetIndex()) == 0);
    YPresetManager reloaded;
    reloaded.SetTarget(&target, YString(), nullptr, path);
    reloaded.LoadXML();
    Check(!reloaded.IsIndexUnreadable());
    YMemoryStream saved;
    YMemoryStream read;
    YXMLNode::SaveYBX(manager.GetIndex(), saved, false);
    YXMLNode::SaveYBX(reloaded.GetIndex(), read, false);
    Check(saved.GetSize() == read.GetSize() &&
          std::memcmp(saved.GetData(), read.GetData(), size_t(saved.GetSize())) == 0);
    Check(YPresetManager::PackIndex(reloaded.GetIndex()) == 0);
    return 0;
}
