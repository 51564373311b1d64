#pragma once

#include "dsp/envelopes/YEnvelope.h"
#include "gui/graphs/envelopes/YEnvelopeEditor.h"
#include "gui/graphs/YGraph.h"

namespace corvale
{

class YButton;

// The top-level window in which the user draws a custom shape: the envelope editor window
// (graph editor "EnvelopeEditorGraph" at least 400 x 400, percent scales over the envelope's
// ranges, envelope presets of type "yenvelope" with their bar) owned by the owner's window, with
// the clipboard buttons and Ok and Cancel below. Edits, presets loaded through the bar included,
// change the envelope at once; Ok keeps them, Cancel writes back the shape of the moment the
// window was built. The envelope stays the caller's and outlives the window; the opener sets the
// help text and shows the window. GUI thread.
class YCustomShapeEditor : public YEnvelopeEditor
{
public:
    // The graph editor's minimum size (both sides).
    static constexpr int32_t kGraphSize = 400;

    // windowName: the window-state and help key; title: the window's caption.
    YCustomShapeEditor(YControl* owner, const YString& windowName, const YString& title, YEnvelope& envelope);
    ~YCustomShapeEditor() override;

    // The Cancel button's handler: the backup copied back into the envelope, which is updated and
    // whose change counter moves once more, then the window's change event.
    void OnCancel();

    // The shape as it was when the window was built.
    const YEnvelope& GetBackup() const noexcept { return backup; }
    // A graph item for a picture of the shape; the window does not show it, an opener that has
    // one to draw fills it and adds it to the graph editor.
    YGraph& GetPreviewGraph() noexcept { return previewGraph; }
    YButton* GetOkButton() const noexcept { return okButton; }
    YButton* GetCancelButton() const noexcept { return cancelButton; }

private:
    void BuildContents();

    YEnvelope backup;
    YGraph previewGraph;
    YButton* okButton = nullptr;
    YButton* cancelButton = nullptr;
};

} // namespace corvale
