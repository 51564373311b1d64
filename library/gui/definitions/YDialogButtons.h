#pragma once

#include "gui/controls/YCaption.h"

#include <cstdint>

namespace corvale
{

class YButton;
class YControl;

// The buttons a dialog built in code puts at its bottom: single buttons in its last layout and the
// rows of "Ok" and "Cancel" or "Close" in a side layout of their own. GUI thread.

// A button under the dialog with the caption and modal result, 24 high at least, added to the
// dialog's last layout (raises YException when it has none); with isDefault the window's default
// button.
YButton* AddDialogButton(YControl& dialog, const YSharedCaption& buttonCaption, int32_t result,
                         bool isDefault);
// A bottom row of "Ok" (result 1) and "Cancel" (result 2), moved to the front of the dialog's
// layouts so that it takes its band first; defaultButton 0 makes Ok the default, 1 Cancel. Non-empty
// captions replace the names. Answers the Cancel button, and Ok through okButton when given.
YButton* AddOkCancelButtons(YControl& dialog, int32_t defaultButton, YButton** okButton,
                            const YSharedCaption& okCaption, const YSharedCaption& cancelCaption);
// The same row with one default "Close" button (result 1).
YButton* AddCloseButton(YControl& dialog, const YSharedCaption& closeCaption);

} // namespace corvale
