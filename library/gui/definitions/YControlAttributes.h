#pragma once

namespace corvale
{

class YControl;
class YXMLNode;

// The attributes every control reads from its definition element, in their fixed order ("id",
// "visible", "controltype", ... "savesubcontrolstate"): identity, visibility and enabling, font and
// colour, position and sizes, layout ratios, borders and placement, caption, help and the window
// state flags. GUI thread.
void LoadCommonControlAttributes(YControl& control, const YXMLNode& element);

// Installs the definition language as the control base's definition reader (YDefinitionReader):
// a control's LoadDefinition then reads the common attributes and creates the element's children
// through the type registry, unknown element names skipped. InstallGuiComposition calls it.
void InstallDefinitionReader() noexcept;

} // namespace corvale
