#pragma once

#include "core/strings/YString.h"
#include "gui/controls/YControl.h"
#include "gui/graphs/envelopes/YEnvelopeGraph.h"
#include "gui/scales/YScale.h"
#include "presets/YPresetManager.h"

#include <cstdint>

namespace corvale
{

class YEnvelope;
class YGraphEditor;
class YXMLNode;

// The ready-made window that edits one envelope: a graph editor "EnvelopeEditorGraph" showing
// one envelope graph, percent scales on both axes and a preset bar of envelope presets (type
// "yenvelope"). The graph editor fills the window's client area. The envelope stays the caller's;
// without one the graph owns an empty envelope of its own and the window is disabled. Every
// change of a given envelope, made here or elsewhere, is announced as a change of the window
// (later, through the same queue, when the envelope's change came through one). GUI thread.
class YEnvelopeEditor : public YControl
{
public:
    // size > 0: the graph editor's minimum size is size x size style pixels. A non-empty caption
    // becomes the window's caption. presetBarOption: the preset bar's show-name choice.
    YEnvelopeEditor(YControl* parent, const YString& name, YEnvelope* envelope, const YString& caption, int32_t size,
                    bool presetBarOption);
    ~YEnvelopeEditor() override;
    YEnvelopeEditor(const YEnvelopeEditor&) = delete;
    YEnvelopeEditor& operator=(const YEnvelopeEditor&) = delete;

    // Shows the envelope (none: an own empty one, and the window disabled); nothing when it is
    // shown already.
    void SetEnvelope(YEnvelope* envelope);

    // The element "grapheditor": a window with the caption "0", enabled, its own envelope reset
    // to the levels 0 and 1 at the ends of its x range, then the definition's attributes.
    static YControl* CreateFromDefinition(YControl* owner, const YXMLNode& element);

    YEnvelopeGraph& GetGraph() noexcept { return Graph; }
    YGraphEditor* GetGraphEditor() const noexcept { return GraphEditor; }
    YPresetManager& GetPresets() noexcept { return Presets; }
    YScale& GetPercentScaleX() noexcept { return PercentScaleX; }
    YScale& GetPercentScaleY() noexcept { return PercentScaleY; }

private:
    // Members are destroyed in reverse: the scales first, then the presets, then the graph.
    YEnvelopeGraph Graph;
    YGraphEditor* GraphEditor = nullptr;
    YPresetManager Presets;
    YScale PercentScaleX;
    YScale PercentScaleY;
};

} // namespace corvale
