#pragma once

#include "io/xml/YXMLNode.h"
#include "support/DataRootSandbox.h"

#include <string>
#include <vector>

namespace corvale::test
{

// Builders of preset index trees for tests: a "preset" with its "name" (none for null) and "info"
// (none for null), and a "Directory" with its "Name" (none for null).
inline YXMLNode* AddIndexPreset(YXMLNode& parent, const char* name, const char* info = nullptr)
{
    YXMLNode* preset = parent.AddSubItem(YTextRef("preset"));
    if (name != nullptr)
        preset->SetAttribute("name", YVariant(YString(name)));
    if (info != nullptr)
        preset->SetAttribute("info", YVariant(YString(info)));
    return preset;
}

inline YXMLNode* AddIndexFolder(YXMLNode& parent, const char* name)
{
    YXMLNode* folder = parent.AddSubItem(YTextRef("Directory"));
    if (name != nullptr)
        folder->SetAttribute("Name", YVariant(YString(name)));
    return folder;
}

// The attribute's text of each child of that element name, in order (empty when absent).
inline std::vector<std::string> ChildTexts(const YXMLNode& folder, const char* element, const char* attribute)
{
    std::vector<std::string> texts;
    for (const YXMLNode* child = folder.GetFirstSubItem(); child != nullptr; child = child->GetNext())
    {
        if (CompareNoCase(child->GetName().GetRef(), YTextRef(element)) == 0)
            texts.push_back(DataRootSandbox::Native(child->GetAttributeString(attribute, YString())).string());
    }
    return texts;
}

} // namespace corvale::test
