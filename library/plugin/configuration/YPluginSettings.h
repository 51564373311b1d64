#pragma once

#include "core/strings/YString.h"

namespace corvale
{

class YAudioPlugin;
class YPluginDefinition;
class YStream;
class YXMLNode;

// The complete settings of a plug-in instance as one document, taken out of it and put back
// without the host: the editor's settings files and the settings text on the clipboard carry it.
// The document's root is "settings"; its content is what the definition stores for the empty
// preset ID (every public multiparameter, the storable objects and the named IDs' current
// presets). Its text form is one line: "$" and the Base64 of the compressed YBX (of the XML text
// while "DisableYBX" is on). GUI thread; the plug-in's own locks guard the store and the load.

// Empties the document and fills it with the plug-in's settings.
void StoreSettingsDocument(YAudioPlugin& plugin, YPluginDefinition& definition, YXMLNode& document);
// The one-line text form of the plug-in's settings.
YString MakeSettingsText(YAudioPlugin& plugin, YPluginDefinition& definition);

// Whether the document holds nothing at all: no value, no attributes, no children. An empty file,
// an empty clipboard text or a bare "<settings/>" reads as such a document.
bool IsEmptySettingsDocument(const YXMLNode& document);
// Applies a settings document to the plug-in (one undo step). Raises "The settings are empty."
// for an empty document, before anything is applied.
void ApplySettingsDocument(YAudioPlugin& plugin, YPluginDefinition& definition, YXMLNode& document);

// Writes the settings text as the file's only line, ended by CR LF. The file is written under a
// temporary name and replaces the old one only once it is complete, so a failed write leaves the
// old file as it was.
void WriteSettingsFile(YAudioPlugin& plugin, YPluginDefinition& definition, const YString& path);
// Reads a settings file in any document form (the "$" line, XML text, plain or compressed YBX)
// and applies it; a file that does not read, or reads as an empty document, changes nothing.
void ApplySettingsFile(YAudioPlugin& plugin, YPluginDefinition& definition, const YString& path);

} // namespace corvale
