#pragma once

#include "core/strings/YString.h"

#include <cstdint>
#include <string>

namespace corvale
{

class YControl;
class YFileMask;

// Asks for a file through the system's open or save dialog (save nonzero) with the title and the
// file types (null: "All files"); the result is the chosen full path, or an empty text when the
// user cancels or the dialog fails. GUI thread.
void ShowSystemFileDialog(YString& result, YControl* control, uint8_t save, const YString& title,
                          const YFileMask* filters);

// The dialog's filter text: for each filter its description, a zero unit, its extensions as
// "*.ext" joined by ";" ("*.*" for a filter without extensions), a zero unit; then one more zero
// unit. Without filters "All files" with "*.*". Sized from the filters, so nothing is ever cut.
std::u16string BuildSystemFileDialogFilter(const YFileMask* filters);

// Installs the framework's file selection window (key "SystemFileDialog", save or load by the
// record's flags, one filter per description and pattern pair) as the system dialog's provider.
// InstallGuiComposition calls it.
void InstallSystemFileDialogProvider();

} // namespace corvale
