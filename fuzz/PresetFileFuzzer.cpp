// Loads fuzzed bytes as a ".preset" file of the product's whole plug-in (the empty preset ID;
// YPluginDefinition::LoadPresetFile) and as an editor settings file (ApplySettingsFile), then runs
// one stereo block. Whatever the bytes hold, each load ends or raises YException; every
// multiparameter stays inside 0..1, every preset ID's record stays inside its ID folder, and the
// block's output is finite.

#include "io/streams/YFileStream.h"
#include "io/files/YPath.h"
#include "io/xml/YDocumentSettings.h"
#include "io/xml/YXMLNode.h"
#include "platform/MessageBox.h"
#include "plugin/configuration/YPluginSettings.h"
#include "product/YProductPlugin.h"
#include "product/YProductStartup.h"

#include "PluginFuzzSupport.h"

#include <cmath>
#include <cstdint>

using namespace corvale;

namespace
{

using fuzz::Check;

// The product with a named preset ID "Early Reflections" (multiparameters 1 and 3, the processor
// "Ratio 1"), made once for the run on a data root of its own.
struct Target
{
    Target()
    {
        platform::SetMessageBoxSink([](const std::string&) {});
        fuzz::UseOwnDataRoot("presetfile");
        RegisterProductKinds();
        product = new YProductPlugin(YPluginCreateInfo{nullptr, YString("Corvale"), YString("Reverb")});
        YXMLNode* id = product->GetDefinition().root.AddSubItem(YTextRef("presetid"));
        id->SetAttribute(YHashedName("name"), YVariant(YString("Early Reflections")));
        id->SetValue(YVariant(YString("1,3")));
        id->SetAttribute(YHashedName("Modules"), YVariant(YString("Ratio 1")));
        rig = std::make_unique<fuzz::PluginRig<YProductPlugin>>(
            product, 48000.0, [](size_t channel, int32_t frame) { return frame == int32_t(channel) ? 0.5f : 0.0f; });
        path = product->GetDefinition().GetPresetFilePath(*product, YString(), YString("Fuzz"), YString());
    }

    YProductPlugin* product = nullptr;
    std::unique_ptr<fuzz::PluginRig<YProductPlugin>> rig;
    YString path;
};

Target& GetTarget()
{
    static Target* target = new Target();
    return *target;
}

// A "$" line's characters as bytes, ended by CR LF as a settings file holds it.
std::string LineBytes(const YString& text)
{
    std::string bytes;
    for (int32_t i = 0; i < text.GetLength(); ++i)
        bytes.push_back(char(text.GetAt(i) & 0xFF));
    return bytes;
}

void WriteSeeds(fuzz::SeedWriter& writer)
{
    Target& target = GetTarget();
    YPluginDefinition& definition = target.product->GetDefinition();
    definition.GetCurrentPresetFolder(YString("Early Reflections")) = YString("Rooms");
    definition.SavePresetFile(*target.product, YString(), YString("Seed"), YString());
    YXMLNode document;
    YXMLNode::LoadFromFile(document,
                           definition.GetPresetFilePath(*target.product, YString(), YString("Seed"), YString()));
    writer.Add(fuzz::DocumentSeed(document));
    writer.Add(fuzz::TextSeed(document));
    // Settings files read through the same loader: their "$" line (compressed YBX, and compressed
    // XML text with "DisableYBX"), and the empty document in its forms.
    for (const bool xml : {false, true})
    {
        SetYBXDisabled(xml);
        writer.Add(LineBytes(MakeSettingsText(*target.product, definition)).append("\r\n"));
    }
    SetYBXDisabled(false);
    const YXMLNode empty(YTextRef("settings"));
    writer.Add(LineBytes(YXMLNode::SaveToText(empty)).append("\r\n"));
    writer.Add(fuzz::DocumentSeed(empty));
    writer.Add(std::string_view("<?xml version=\"1.0\"?>\n<settings/>\n"));
    writer.Add(std::string_view());
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::PoolKeeper();
    Target& target = GetTarget();
    YPluginDefinition& definition = target.product->GetDefinition();
    {
        YFileStream file(target.path, YFileStream::kWrite | YFileStream::kCreate);
        if (size > 0)
            file.Write(data, int64_t(size));
        file.Close();
    }
    target.rig->Restore();
    definition.GetCurrentPresetFolder(YString()) = YString();
    definition.GetCurrentPresetName(YString()) = YString("Fuzz");
    try
    {
        definition.LoadPresetFile(*target.product, YString());
    }
    catch (const YException&)
    {
        // A file that does not read, or settings a store refused: what applied stays.
    }
    // The same bytes as a settings file of the editor: one more reader over the same loader,
    // which refuses an empty document.
    try
    {
        ApplySettingsFile(*target.product, definition, target.path);
    }
    catch (const YException&)
    {
    }
    for (int32_t i = 0; i < target.product->GetMultiParameterCount(); ++i)
    {
        const double value = target.product->GetMultiParameter(i)->GetCurrentValue();
        Check(std::isfinite(value) && value >= 0.0 && value <= 1.0);
    }
    for (int32_t slot = 0; slot < 2; ++slot)
    {
        for (size_t id = 0; id < definition.presetIDs.size(); ++id)
        {
            Check(IsSafePresetFolder(definition.presetFolders[slot][id]));
            Check(IsSafePresetName(definition.presetNames[slot][id]));
        }
    }
    target.rig->RunBlock();
    return 0;
}
