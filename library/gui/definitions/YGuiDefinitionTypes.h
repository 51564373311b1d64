#pragma once

#include "module/YControlTypeRegistry.h"

#include <cstdint>

namespace corvale
{

class YControl;
class YLayout;
class YXMLNode;

// Registers the layouts, the control elements and the value types into a registry. The element
// table knows every element kind, so it lives at the gui's top (composition/YGuiElementTypes.h),
// which installs it at the GUI's start-up (InstallGuiComposition); the definition language below
// it knows only this hook.
using YGuiDefinitionTypesFiller = void (*)(YControlTypeRegistry& registry);
// Installs the filler EnsureGuiDefinitionRegistry fills the registry with and answers the previous
// one (null: none).
YGuiDefinitionTypesFiller SetGuiDefinitionTypesFiller(YGuiDefinitionTypesFiller filler) noexcept;

// The registry of the process with the definition language's 47 element types and 30 value
// types registered by the installed filler (filled on first use; a failed filling leaves it empty
// for the next try). Raises "The GUI element types are not installed." when no filler is.
const YControlTypeRegistry& EnsureGuiDefinitionRegistry();

// Guards one level of definition reading: definitions are outside bytes, so nesting deeper than
// kMaxDepth elements or building more than kMaxControls controls in one load raises YException
// instead of exhausting the stack or the memory. GUI thread only.
class YDefinitionLoadScope
{
public:
    static constexpr int32_t kMaxDepth = 64;
    static constexpr int32_t kMaxControls = 10000;

    YDefinitionLoadScope();
    ~YDefinitionLoadScope();
    YDefinitionLoadScope(const YDefinitionLoadScope&) = delete;
    YDefinitionLoadScope& operator=(const YDefinitionLoadScope&) = delete;

    // Counts a control about to be created; raises past the limit.
    static void CountControl();
};

// Builds the control of one element type under the owner and reads the element into it (the
// control attributes and the type's own); the registry counts it and places it in a layout.
using YDefinitionControlMaker = YControl* (*)(YControl* owner, const YXMLNode& element);

// Puts a control made from a definition into the owner's newest layout when inLayout is not 0
// (not the owner's client control) and reads the element's layout attributes for it.
void PlaceDefinitionControl(YControl* owner, YControl* control, const YXMLNode& element, int32_t inLayout);

// Creates the children of a definition element whose names the element map knows, with the owner
// and the in-layout flag (the layouts' children go to the owner's newest layout).
void CreateDefinitionChildren(YControl* owner, const YXMLNode& definition, bool inLayout);

} // namespace corvale
