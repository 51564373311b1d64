/*
 * Builds the window around one graph editor and keeps it tied to the envelope on show. The
 * constructor sets up the scales, the graph editor, the envelope and the preset bar in that order.
 * SetEnvelope swaps the graph's envelope, takes the repaint subscription along and enables or
 * disables the window.
 */
#include "gui/graphs/envelopes/YEnvelopeEditor.h"

#include "dsp/envelopes/YEnvelope.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/standard/lists/YPresetManagerControls.h"

#include <cmath>

namespace corvale
{

namespace
{

constexpr int32_t kEnvelopeEditorFrameKind = 5;
constexpr int32_t kGraphEditorFrameKind = 1;
constexpr int32_t kPercentStep = 20;

int32_t RoundPercent(double value)
{
    // Rounds to nearest because a product such as 100 * 0.29 falls just below the whole number:
    // lround gives 29, where a cast would give 28.
    return int32_t(std::lround(100.0 * value));
}

} // namespace

YEnvelopeEditor::YEnvelopeEditor(YControl* parent, const YString& name, YEnvelope* envelope, const YString& caption,
                                 int32_t size, bool presetBarOption)
    : YControl(parent, name)
{
    controlType = kEnvelopeEditorFrameKind;
    if (envelope != nullptr)
    {
        PercentScaleX.BuildPercentSteps(RoundPercent(envelope->minX), RoundPercent(envelope->maxX), kPercentStep);
        PercentScaleY.BuildPercentSteps(RoundPercent(envelope->minY), RoundPercent(envelope->maxY), kPercentStep);
    }
    else
    {
        PercentScaleX.BuildPercentSteps(0, 100, kPercentStep);
        PercentScaleY.BuildPercentSteps(0, 100, kPercentStep);
    }
    if (!caption.IsEmpty())
        SetCaption(caption, captionType);

    GraphEditor = new YGraphEditor(this, YString(kLiteral, "EnvelopeEditorGraph"));
    GraphEditor->controlType = kGraphEditorFrameKind;
    if (size > 0)
        GraphEditor->minimalClientSize = YSize{size, size};
    // The graph editor keeps pointers to the member scales, and gets them only when an envelope
    // was given.
    if (envelope != nullptr)
    {
        GraphEditor->scaleX = &PercentScaleX;
        GraphEditor->scaleY = &PercentScaleY;
    }
    SetClientControl(this, GraphEditor);
    AddDefaultControl(GraphEditor);
    // Needs GraphEditor, to which it ties the repaint subscription, so it cannot run earlier.
    SetEnvelope(envelope);
    // A change delivered through a queue is passed on through the same queue, others at once.
    if (envelope != nullptr)
        envelope->changeEvent.Subscribe(this, [this](const YEnvelopeEventPayload& payload) {
            if (payload.queue != nullptr)
                onChange.ExecuteLater(payload.queue, YControlNotifyPayload{nullptr, this, 0});
            else
                ExecuteOnChange();
        });
    GraphEditor->AddGraph(&Graph, true);
    SetEnvelopeTarget(Presets, &Graph, this);
    CreatePresetBar(Presets, this, presetBarOption, false, true, true);
}

YEnvelopeEditor::~YEnvelopeEditor() = default;

void YEnvelopeEditor::SetEnvelope(YEnvelope* envelope)
{
    // Null is not cut short: each such call gives the graph a fresh empty envelope.
    if (envelope != nullptr && envelope == Graph.Envelope)
        return;
    // Must come before the graph changes envelopes, since an envelope the graph owns is deleted in
    // the switch.
    if (Graph.Envelope != nullptr)
        Graph.Envelope->editEvent.RemoveSubscriber(GraphEditor);
    if (envelope != nullptr)
        Graph.SetEnvelope(envelope, false);
    else
        Graph.CreateOwnEnvelope();
    SetEnabled(envelope != nullptr);
    // One repaint subscription per envelope, however often it is shown.
    YEvent<YEnvelopeEventPayload>& edits = Graph.Envelope->editEvent;
    edits.RemoveSubscriber(GraphEditor);
    YGraphEditor* editor = GraphEditor;
    edits.Subscribe(GraphEditor, [editor](const YEnvelopeEventPayload&) { editor->Invalidate(); });
}

YControl* YEnvelopeEditor::CreateFromDefinition(YControl* owner, const YXMLNode& element)
{
    auto* editor = new YEnvelopeEditor(owner, YString(), nullptr, YString::FromInteger(0), 0, false);
    // The constructor disabled the window for want of an envelope; this undoes it. The definition
    // is loaded last so that its attributes apply over these settings.
    editor->SetEnabled(true);
    editor->Graph.Envelope->Reset(0.0, 1.0);
    editor->LoadDefinition(element);
    return editor;
}

} // namespace corvale
