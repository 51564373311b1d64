#include "gui/graphs/envelopes/YEnvelopeGraph.h"

#include "core/containers/YAttachedObject.h"
#include "core/threads/YScopedLock.h"
#include "dsp/envelopes/YEnvelope.h"
#include "dsp/envelopes/YEnvelopeEvaluator.h"
#include "gui/controls/YCaption.h"
#include "gui/controls/YControl.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/look/YLook.h"
#include "gui/raster/YBitmapRectangle.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"
#include "presets/YPresetManager.h"

#include <vector>

namespace corvale
{

namespace envelope_graph_presets
{

// The side of a preset picture in style pixels.
constexpr int32_t kPreviewSide = 48;
// The drawer's "Overlay" blend mode.
constexpr int32_t kOverlayBlend = 13;

// A preset picture owned by the caption that shows it.
class YOwnedPreviewBitmap : public YAttachedObject
{
public:
    YOwnedPreviewBitmap(int32_t width, int32_t height) : bitmap(width, height) {}
    YBitmap bitmap;
};

YXMLNode& DocumentRoot(YXMLNode& node)
{
    YXMLNode* root = &node;
    while (root->GetParent() != nullptr)
        root = root->GetParent();
    return *root;
}

} // namespace envelope_graph_presets

bool YEnvelopeGraph::SavePreset(YXMLNode& preset, int32_t index, void* ownerWindow, bool quiet, const YString& name)
{
    if (!YPresetTarget::SavePreset(preset, index, ownerWindow, quiet, name))
        return false;
    YStoreContext context(YStoreContext::kStoring, &preset);
    // Store holds the envelope's lock shared for the points; the ranges are read under it too.
    Envelope->Store(context, false);
    YScopedLock hold(Envelope->GetLock(), true, false);
    preset.SetAttribute(YHashedName("minx"), YVariant(Envelope->minX));
    preset.SetAttribute(YHashedName("maxx"), YVariant(Envelope->maxX));
    preset.SetAttribute(YHashedName("miny"), YVariant(Envelope->minY));
    preset.SetAttribute(YHashedName("maxy"), YVariant(Envelope->maxY));
    return true;
}

void SetEnvelopeTarget(YPresetManager& manager, YEnvelopeGraph* graph, YControl* owner)
{
    manager.SetTarget(graph, YString(kLiteral, "yenvelope"), owner, YString());
}

bool YEnvelopeGraph::LoadPreset(YXMLNode& preset)
{
    // Store takes the envelope's lock exclusively; the change fires after it is released.
    YStoreContext context(0, &preset);
    Envelope->Store(context, true);
    NotifyEnvelopeChanged();
    return true;
}

bool YEnvelopeGraph::GetPresetCaption(YXMLNode& preset, YSharedCaption& caption, YControl& asking)
{
    using namespace envelope_graph_presets;
    YScopedLock hold(Envelope->GetLock(), true, false);
    YEnvelope local;
    local.minX = Envelope->minX;
    local.maxX = Envelope->maxX;
    local.minY = Envelope->minY;
    local.maxY = Envelope->maxY;
    {
        // The preview mark lets other objects' routines skip their part of the document; it is
        // put back as it was before, so that the same document (a cached preset) loads whole.
        YXMLNode& root = DocumentRoot(preset);
        const uint8_t flags = root.DocumentFlags;
        root.DocumentFlags |= YStoreContext::kPreviewMark;
        try
        {
            YStoreContext context(0, &preset);
            local.Store(context, true);
        }
        catch (...)
        {
            root.DocumentFlags = flags;
            throw;
        }
        root.DocumentFlags = flags;
    }

    YLook* look = asking.GetLook();
    const int32_t side = look != nullptr ? look->ScaleValue(kPreviewSide) : kPreviewSide;
    auto* picture = new YOwnedPreviewBitmap(side, side);
    YCaption& edited = caption.Edit();
    edited.SetOwnedObject(picture, 2);
    edited.SetBitmap(&picture->bitmap);

    const uint32_t color = asking.GetStyleColor(4);
    picture->bitmap.Fill(color & 0x00FFFFFFu);
    const uint32_t alpha = (((color >> 24) + 1) >> 3) & 0xFFu;
    Rectangle_Copy(picture->bitmap, YRect{0, 0, side - 1, side - 1}, (color & 0x00FFFFFFu) | (alpha << 24));
    YControlDrawerToYBitmap drawer(&asking, &picture->bitmap);
    RenderPreview(local, drawer, kOverlayBlend);
    return true;
}

void YEnvelopeGraph::RenderPreview(YEnvelope& envelope, YDrawer& drawer, int32_t blendMode)
{
    const int32_t w = drawer.GetWidth();
    const int32_t h = drawer.GetHeight();
    if (w <= 2 || h <= 2 || envelope.GetPointCount() == 0)
        return;
    YEnvelopeEvaluator evaluator;
    evaluator.Prepare(envelope, true, true);
    const int32_t n = w - 2;
    std::vector<double> values(size_t(n), 0.0);
    evaluator.EvaluateRamp(values.data(), envelope.minX, (envelope.maxX - envelope.minX) / n, n);
    const double rangeY = envelope.maxY - envelope.minY;
    const double scale = rangeY != 0.0 ? double(h - 2) / rangeY : 0.0;
    YPen pen;
    drawer.GetColor(pen.color, 1);
    pen.width = 1;
    pen.blendMode = blendMode;
    for (int32_t k = 0; k < n; ++k)
        drawer.LineToF(YPointF{double(k + 1), double(h - 2) - (values[size_t(k)] - envelope.minY) * scale}, pen);
    drawer.EndLineTo();
}

} // namespace corvale
