#include "gui/graphs/envelopes/YCustomShapeEditor.h"

#include "core/threads/YScopedLock.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YPopupWindow.h"
#include "gui/definitions/YDialogButtons.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/standard/lists/YPresetManagerControls.h"

namespace corvale
{

YCustomShapeEditor::YCustomShapeEditor(YControl* owner, const YString& windowName, const YString& title,
                                       YEnvelope& envelope)
    : YEnvelopeEditor(YPopupWindow::GetPopupParent(owner), windowName, &envelope, YString(), kGraphSize, true)
{
    YControl* ownerWindow =
        owner != nullptr && !owner->HasFlag(control_flags::kWindowContainer) ? owner->GetWindow() : nullptr;
    InitTopLevelWindow(ownerWindow, title, 1, YPoint{}, YSize{1, 1}, false);
    BuildContents();
}

YCustomShapeEditor::~YCustomShapeEditor() = default;

void YCustomShapeEditor::BuildContents()
{
    SetCaptionType(2);
    YEnvelope& envelope = *GetGraph().Envelope;
    {
        YScopedLock hold(envelope.GetLock(), true, false);
        backup.CopyFrom(envelope);
    }
    // The envelope editor window passes the envelope's changes on as the window's, and repaints
    // the graph editor on its edits.
    GetGraphEditor()->SetHelp(YString(kLiteral, "<name>Graph editor</name> lets you edit the envelope graph."));
    cancelButton = AddOkCancelButtons(*this, 0, &okButton, YSharedCaption(), YSharedCaption());
    cancelButton->onClick.Subscribe(this, [this](const YButtonValuePayload&) { OnCancel(); });
    // The presets (type "yenvelope", the graph as target, this window as data control) and the
    // bar come with the envelope editor window; the clipboard buttons follow them.
    CreateClipboardButtons(GetPresets(), this);
}

void YCustomShapeEditor::OnCancel()
{
    YEnvelope& envelope = *GetGraph().Envelope;
    {
        YScopedLock hold(envelope.GetLock());
        // CopyFrom draws a fresh change counter, which may land on the one the envelope's
        // evaluators saw last, and they would keep the edited shape; the restored shape counts on
        // from the counter it had instead.
        const int32_t counter = envelope.GetChangeCounter();
        envelope.CopyFrom(backup);
        envelope.SetChangeCounter(counter);
        envelope.Update();
        envelope.IncreaseChangeCounter();
    }
    ExecuteOnChange();
}

} // namespace corvale
