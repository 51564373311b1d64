#pragma once

// The classes whose makers fill the definition language's rows of the basic standard controls.
#include "gui/controls/YButton.h"
#include "gui/standard/YCheckBox.h"
#include "gui/standard/YEdit.h"
#include "gui/standard/YLabel.h"
#include "gui/standard/YPanel.h"
#include "gui/standard/YProgressBar.h"
#include "gui/standard/YRepeaterButton.h"
#include "gui/standard/YSplitter.h"
#include "gui/standard/YStaticText.h"
