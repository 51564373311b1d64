#pragma once

// The classes whose makers fill the definition language's rows of the basic standard controls.
#include "gui/controls/YButton.h"
#include "gui/standard/buttons/YCheckBox.h"
#include "gui/standard/edits/YEdit.h"
#include "gui/standard/buttons/YLabel.h"
#include "gui/standard/containers/YPanel.h"
#include "gui/standard/buttons/YProgressBar.h"
#include "gui/standard/buttons/YRepeaterButton.h"
#include "gui/standard/containers/YSplitter.h"
#include "gui/standard/buttons/YStaticText.h"
