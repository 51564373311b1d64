#pragma once

namespace corvale
{

// Installs into the rooms below what only the gui's top can make: the definition language as the
// control base's definition reader (InstallDefinitionReader), the element table as the definition
// language's filler (RegisterGuiDefinitionTypes), the "Color settings" panel as the textured
// style's panel maker (CreateStyleSettingsPanel) and the value controls' text entry and menus
// (YStandardValuePopups). A program that shows a GUI calls it
// before it loads its first definition (the product's GUI start-up does); calling it again
// changes nothing. GUI thread.
void InstallGuiComposition() noexcept;

} // namespace corvale
