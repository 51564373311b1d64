/*
 * Supplies the behaviour a graph item has until a subclass overrides it: a colour blended from the
 * item and the style, a unit value range, and no painting, events, help or state.
 */
#include "gui/graphs/YGraph.h"

#include "gui/drawing/YDrawer.h"
#include "gui/graphs/YGraphEditor.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

// An alpha times a factor, held to 1 .. 255.
uint32_t ScaleGraphAlpha(uint32_t alpha, double factor) noexcept
{
    const double scaled = double(alpha) * factor;
    // Written as a negated test so that NaN also ends at 1 instead of reaching the integer
    // conversion.
    if (!(scaled >= 1.0))
        return 1;
    return scaled >= 255.0 ? 255u : uint32_t(scaled);
}

} // namespace

YGraph::~YGraph()
{
    // An editor destroyed first has already cleared this link; otherwise RemoveGraph unlists the
    // item and deletes its item control.
    if (editor != nullptr)
        editor->RemoveGraph(this);
    if (bitmapMode == kOwnedBitmap)
        delete bitmap;
    bitmap = nullptr;
    bitmapMode = 0;
    UnsubscribeAll();
}

uint32_t& YGraph::GetColor(uint32_t& out, YGraphEditor&, YDrawer& drawer)
{
    uint32_t style = 0xFF000000u;
    drawer.GetColor(style, colorIndex);
    const uint32_t styleAlpha = style >> 24;
    if ((color >> 24) != 0)
    {
        // With own alpha 128, style alpha 128 and factor 1 the result is 64 (128 * 128 / 255 =
        // 64.25, cut down).
        const double factor = double(alphaFactor) * double(styleAlpha) / 255.0;
        out = (color & 0x00FFFFFFu) | (ScaleGraphAlpha(color >> 24, factor) << 24);
    }
    else
    {
        out = (style & 0x00FFFFFFu) | (ScaleGraphAlpha(styleAlpha, double(alphaFactor)) << 24);
    }
    return out;
}

void YGraph::GetRange(double& rangeMinX, double& rangeMaxX, double& rangeMinY, double& rangeMaxY)
{
    rangeMinX = 0.0;
    rangeMaxX = 1.0;
    rangeMinY = 0.0;
    rangeMaxY = 1.0;
}

void YGraph::Paint(YGraphEditor&, YDrawer&) {}

void YGraph::GetOwnSize(int32_t& width, int32_t& height, YGraphEditor&)
{
    width = 0;
    height = 0;
}

int32_t YGraph::HandleEvent(YGraphEditor&, YControlEvent&) { return 0; }

int32_t YGraph::GetCursor(YGraphEditor&, YPoint) { return -1; }

void YGraph::BuildHelp(YXMLNode&) {}

void YGraph::ResetState(YGraphEditor&) {}

void YGraph::UpdateMapping(YGraphEditor&) {}

bool YGraph::SaveState(YXMLNode&) { return false; }

void YGraph::LoadState(YXMLNode&) {}

} // namespace corvale
