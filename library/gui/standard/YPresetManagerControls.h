#pragma once

namespace corvale
{

class YControl;
class YEnvelopeGraph;
class YPresetManager;

// The GUI side of a preset manager: the controls and items through which a preset-carrying
// control reaches its presets. The preset data side never sees a control; these build the items
// under the parent for the manager. GUI thread.

// The preset items of a preset bar under the parent: "Presets" (with the current preset's name
// when showName), "Previous" and "Next" (withNavigation), "Random" (withRandom; the parent's own
// random action instead when alternativePresetsAction), "Save" and "Create". Adds nothing yet:
// the bar's items come with the preset bar.
void CreatePresetBar(YPresetManager& manager, YControl* parent, bool showName, bool alternativePresetsAction,
                     bool withRandom, bool withNavigation);

// The "Copy" and "Paste" items of the manager's clipboard under the parent. Adds nothing yet: the
// items come with the preset bar.
void CreateClipboardButtons(YPresetManager& manager, YControl* parent);

// The "Random" item under the parent; subscribe: the item's click runs the manager's random
// preset. Adds nothing yet: the item comes with the preset bar.
void CreateRandomButton(YPresetManager& manager, YControl* parent, bool subscribe, bool enabled);

// Makes the manager keep envelope presets (type "yenvelope") of the graph's envelope, shown by
// the owner.
void SetEnvelopeTarget(YPresetManager& manager, YEnvelopeGraph* graph, YControl* owner);

} // namespace corvale
