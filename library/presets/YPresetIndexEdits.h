#pragma once

#include "core/strings/YString.h"

#include <cstdint>

namespace corvale
{

class YPresetTarget;
class YXMLNode;

// The edits the preset browser's folder and preset commands make in a preset index document:
// folders are "Directory" elements with a "Name", presets are "preset" elements with "name",
// "info" and "Favourite". They change the document in memory only; the commands write the index
// file once afterwards (and re-read it when something failed). GUI thread.

// The root of the document that holds an element.
YXMLNode& FindDocumentRoot(YXMLNode& element) noexcept;

// Appends a "Directory" element named exactly as given (names are free text: not trimmed, may be
// empty, may repeat) as the folder element's last child and answers it.
YXMLNode& AppendPresetFolder(YXMLNode& folder, const YString& name);

// Unlinks an element from its parent element and destroys it with everything below it. An element
// without a parent (a document's root) is left alone.
void DestroyIndexElement(YXMLNode& element) noexcept;

// Appends an empty "preset" to the folder element and lets the target store into it (not quiet,
// so it may ask for a name; the proposed name, the index it is given) with the document's root
// carrying the preset mark. When the target stored it, the mark is cleared and the new element is
// answered; otherwise the element is removed again and the answer is null. A YException from the
// target also removes the element before it passes on.
YXMLNode* StoreNewPreset(YXMLNode& folder, YPresetTarget& target, int32_t index, void* ownerWindow,
                         const YString& proposedName);

// Replaces a preset element's settings by the target's current ones: the favourite mark and, with
// named presets, "name" and "info" (empty when absent) are kept; the element is emptied; the target
// stores quietly under the preset mark (its answer is not used); then the kept texts (also empty
// ones) and the favourite mark are put back. Other attributes of the element do not return.
void ReplacePresetSettings(YXMLNode& preset, YPresetTarget& target, int32_t index, void* ownerWindow,
                           bool namedPresets);

// A rename's result: "name" becomes the name (also an empty one); "info" becomes the information
// only when that is not empty, so that an emptied field keeps the stored information.
void RenamePresetElement(YXMLNode& preset, const YString& name, const YString& information);

// Whether the element is a favourite ("Favourite" present), and setting the mark (8-bit 1).
bool IsFavouritePreset(const YXMLNode& preset) noexcept;
void MarkFavouritePreset(YXMLNode& preset);

// The formatted-text question of a preset command ("replace", "delete"): with named presets it
// names the preset in red ("name" made plain text, each line break kept as one), otherwise it is
// the plain question.
YString MakePresetQuestion(const char* action, const YXMLNode& preset, bool namedPresets);

// The formatted-text question before a folder is deleted, naming it in red.
YString MakeFolderDeleteQuestion(const YString& folderName);

} // namespace corvale
