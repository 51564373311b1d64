/*
 * Fills a help element: the name and description become attributes, while each help line becomes
 * the value of a new "controlitem" sub item, one per AddHelpItem call.
 */
#include "gui/standard/YStandardHelp.h"

#include "core/maps/YHashedName.h"
#include "io/xml/YXMLNode.h"

namespace corvale
{

void SetHelpDescription(YXMLNode& help, const char* controlName, const char* description)
{
    help.SetAttribute(YHashedName("controlname"), YVariant(YString(kLiteral, controlName)));
    help.SetAttribute(YHashedName("control"), YVariant(YString(kLiteral, description)));
}

void AddHelpItem(YXMLNode& help, const YString& line)
{
    help.AddSubItem(YString(kLiteral, "controlitem").GetRef())->SetValue(YVariant(line));
}

} // namespace corvale
