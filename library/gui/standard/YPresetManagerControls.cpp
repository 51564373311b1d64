/*
 * Hands an envelope graph to a preset manager as the target for the preset type "yenvelope", the
 * one call made on a manager here.
 */
#include "gui/standard/YPresetManagerControls.h"

#include "presets/YPresetManager.h"

namespace corvale
{

void CreatePresetBar(YPresetManager&, YControl*, bool, bool, bool, bool) {}

void CreateClipboardButtons(YPresetManager&, YControl*) {}

void CreateRandomButton(YPresetManager&, YControl*, bool, bool) {}

void SetEnvelopeTarget(YPresetManager& manager, YEnvelopeGraph* graph, YControl*)
{
    manager.SetTarget(nullptr, YString(kLiteral, "yenvelope"), graph, YString());
}

} // namespace corvale
