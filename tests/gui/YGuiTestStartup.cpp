// The gui tests run with what a program's GUI start-up installs from the gui's top (the product's
// does it as its GUI starts): the definition reader that reads a control's definition element, the
// element table that the definitions build their controls from, the textured style's "Color
// settings" panel and the value controls' text entry and menus. Installed before main, so that
// every test, in whatever order or filter it runs, finds them.

#include "gui/composition/YGuiComposition.h"

namespace
{

const bool guiCompositionInstalled = (corvale::InstallGuiComposition(), true);

} // namespace
