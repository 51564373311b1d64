#include "plugin/configuration/YPluginSettings.h"

#include "core/YException.h"
#include "io/streams/YFileStream.h"
#include "io/xml/YXMLNode.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/configuration/YPluginDefinition.h"

namespace corvale
{

void StoreSettingsDocument(YAudioPlugin& plugin, YPluginDefinition& definition, YXMLNode& document)
{
    document.Reset();
    document.SetName(YTextRef("settings"));
    definition.StorePresetNode(plugin, document, YString());
}

YString MakeSettingsText(YAudioPlugin& plugin, YPluginDefinition& definition)
{
    YXMLNode document;
    StoreSettingsDocument(plugin, definition, document);
    return YXMLNode::SaveToText(document);
}

bool IsEmptySettingsDocument(const YXMLNode& document)
{
    return !document.HasValue() && document.GetAttributeCount() == 0 && document.GetSubItemCount() == 0;
}

void ApplySettingsDocument(YAudioPlugin& plugin, YPluginDefinition& definition, YXMLNode& document)
{
    // Applied, an empty document would reset every multiparameter to its default (each one
    // missing from it loads so): it is refused before anything changes.
    if (IsEmptySettingsDocument(document))
        throw YException(YString::Literal("The settings are empty."));
    definition.LoadPresetNode(plugin, document, YString());
}

void WriteSettingsFile(YAudioPlugin& plugin, YPluginDefinition& definition, const YString& path)
{
    // The text is made before the file is touched; the created stream replaces the old file only
    // when it closes after a complete write.
    const YString text = MakeSettingsText(plugin, definition);
    YFileStream file(path, YFileStream::kWrite | YFileStream::kCreate);
    file.WriteLine(text);
    file.Close();
}

void ApplySettingsFile(YAudioPlugin& plugin, YPluginDefinition& definition, const YString& path)
{
    YXMLNode document;
    YXMLNode::LoadFromFile(document, path);
    ApplySettingsDocument(plugin, definition, document);
}

} // namespace corvale
