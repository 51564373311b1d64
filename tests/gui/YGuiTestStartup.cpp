// The gui tests run with the GUI's wiring installed as a program's GUI start-up installs it
// (InstallGuiComposition; the product's does it as its GUI starts): every hook of the gui's
// rooms, from the definition reader and the element table to the message boxes and the display
// parts. Installed before main, so that every test, in whatever order or filter it runs, finds
// them.

#include "gui/composition/YGuiComposition.h"

namespace
{

const bool guiCompositionInstalled = (corvale::InstallGuiComposition(), true);

} // namespace
