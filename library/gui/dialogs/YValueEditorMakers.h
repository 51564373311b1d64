#pragma once

// The classes whose makers fill the definition language's rows of the colour and vector editors.
#include "gui/dialogs/YColorButton.h"
#include "gui/dialogs/YColorEditor.h"
#include "gui/dialogs/YVectorEditor.h"
