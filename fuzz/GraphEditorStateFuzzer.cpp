// Reads fuzzed bytes as a document in any of its forms and loads it as the window state of a graph
// editor whose view is bound to a stored view range and whose zoomers keep their own state.
// Whatever the bytes hold, the read and the load end or raise YException, and the
// view limits stay within 0 .. 1 with each maximum above its minimum (in the editor and in the
// bound range alike); the envelope that the editor's envelope graph loaded from its element
// prepares and evaluates to finite values over the plot's columns; the state then saves again.

#include "core/YException.h"
#include "dsp/envelopes/YEnvelope.h"
#include "dsp/envelopes/YEnvelopeEvaluator.h"
#include "dsp/analysis/YGraphRange.h"
#include "gui/controls/YControl.h"
#include "gui/graphs/envelopes/YEnvelopeGraph.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/standard/containers/YZoomer.h"
#include "gui/composition/YWindowsModule.h"
#include "io/xml/YXMLNode.h"

#include "FuzzSupport.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace corvale;

namespace
{

using fuzz::Check;

struct GraphEditorScene
{
    GraphEditorScene()
    {
        root.SetFlag(control_flags::kWindowContainer, true);
        root.SetModule(&module);
        window = new YControl(&root, YString("FuzzWindow"));
        editor = new YGraphEditor(window, YString("Graph"));
        editor->SetFlag(control_flags::kSaveSubControlState, true);
        for (YZoomer* zoomer : {editor->GetZoomerX(), editor->GetZoomerY()})
            zoomer->SetFlag(control_flags::kEnableSaveState, true);
        editor->clientRect = YRect{0, 0, 299, 199};
        editor->BindViewRange(range);
        editor->AddGraph(&envelopeGraph, true);
    }
    ~GraphEditorScene() { delete window; }

    void CheckView() const
    {
        const double limits[4] = {editor->GetViewMinX(), editor->GetViewMaxX(), editor->GetViewMinY(),
                                  editor->GetViewMaxY()};
        for (int32_t axis = 0; axis < 2; ++axis)
        {
            const double low = limits[2 * axis];
            const double high = limits[2 * axis + 1];
            Check(low >= 0.0 && high <= 1.0 && high > low);
        }
        Check(range.MinX == limits[0] && range.MaxX == limits[1] && range.MinY == limits[2] && range.MaxY == limits[3]);
    }

    // The loaded envelope compiles, and its values over the plot's columns (as a paint samples
    // them) and at single points are finite.
    void CheckEnvelope()
    {
        YEnvelope& envelope = *envelopeGraph.GetEnvelope();
        YEnvelopeEvaluator evaluator;
        try
        {
            evaluator.Prepare(envelope, true, true);
        }
        catch (const YException&)
        {
            // Loaded point types are always valid: preparing must not fail.
            std::abort();
        }
        envelopeGraph.UpdateMapping(*editor);
        const YRect plot = editor->plotRect;
        const int32_t columns = std::max(1, plot.right - plot.left + 1);
        std::vector<double> samples(static_cast<size_t>(columns));
        const double start = envelopeGraph.HasMapping() ? envelopeGraph.PixelToXValue(plot.left) : envelope.minX;
        const double step = (envelope.maxX - envelope.minX) / columns;
        evaluator.EvaluateRamp(samples.data(), start, step, columns);
        for (int32_t i = 0; i < columns; ++i)
            Check(std::isfinite(samples[size_t(i)]) && std::isfinite(evaluator.GetValue(start + i * step)));
    }

    YWindowsModule module;
    YControl root;
    YControl* window = nullptr;
    YGraphEditor* editor = nullptr;
    YGraphRange range;
    YEnvelopeGraph envelopeGraph;
};

GraphEditorScene& TheScene()
{
    static GraphEditorScene* scene = new GraphEditorScene();
    return *scene;
}

// Seeds: the editor's own state after a zoom into a corner, with an envelope of every segment
// type, as YBX and as text.
void WriteSeeds(fuzz::SeedWriter& writer)
{
    GraphEditorScene& scene = TheScene();
    YEnvelope& envelope = *scene.envelopeGraph.GetEnvelope();
    for (int32_t type = 0; type < YEnvelopePoint::kTypeCount; ++type)
    {
        YEnvelopePoint* point = envelope.AddPoint(new YEnvelopePoint(type / 12.0, (type % 3) / 2.0, 0.3));
        point->type = type;
        point->cx = -0.4;
        point->SmoothX1 = type % 4 == 0 ? 0.5 : 0.0;
    }
    envelope.Update();
    scene.editor->GetZoomerX()->SetView(0.0, 1.0, 0.6, 0.25, false);
    scene.editor->GetZoomerY()->SetView(0.0, 1.0, 0.1, 0.5, false);
    scene.editor->ReadZoomers();
    YXMLNode state(YTextRef("Graph"));
    scene.editor->SaveWindowState(state);
    writer.Add(fuzz::DocumentSeed(state));
    writer.Add(fuzz::TextSeed(state));
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::PoolKeeper();
    GraphEditorScene& scene = TheScene();
    YXMLNode state;
    if (!fuzz::LoadDocument(data, size, state))
        return 0;
    try
    {
        scene.editor->LoadWindowState(state);
    }
    catch (const YException&)
    {
    }
    catch (...)
    {
        std::abort();
    }
    scene.CheckView();
    scene.CheckEnvelope();
    YXMLNode saved(YTextRef("Graph"));
    scene.editor->SaveWindowState(saved);
    return 0;
}
