/*
 * Shows a caption that one thread may replace while another paints it. SetCaption swaps the shared
 * reference under captionLock, then OnCaptionChanged drops the text mask and lays the control out
 * again. Measuring and painting take their own reference through GetShownCaption, so a caption
 * replaced meanwhile stays alive until they are done.
 */
#include "gui/controls/YStatic.h"

#include "core/threads/YScopedLock.h"
#include "core/maps/YHashedName.h"
#include "gui/bitmaps/YAlphaMask.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/drawing/YDrawer.h"
#include "io/xml/YXMLNode.h"

namespace corvale
{

namespace
{

// The attributes a caption reads (YCaption::Load).
const char* const kCaptionAttributes[] = {
    "text", "stml", "icon", "bitmap", "font", "alignment", "borderx", "bordery", "spacebetweentextandbitmap"};

bool HasCaptionAttributes(const YXMLNode& definition)
{
    for (const char* attribute : kCaptionAttributes)
    {
        if (definition.FindAttribute(YHashedName(attribute)) != nullptr)
            return true;
    }
    return false;
}

} // namespace

YStatic::YStatic(YControl* parent, const YString& name, const YSharedCaption& caption)
    : YControl(parent, name), sharedCaption(caption)
{
}

YStatic::~YStatic() = default;

void YStatic::OnCaptionChanged(const YSharedCaption&)
{
    textMask.reset();
    Relayout();
}

void YStatic::SetCaption(const YSharedCaption& newCaption)
{
    YScopedLock hold(captionLock);
    sharedCaption = newCaption;
    // The hook runs with captionLock still held, so an override should be short: another thread
    // asking for the caption waits until it returns.
    OnCaptionChanged(sharedCaption);
}

YSharedCaption YStatic::GetCaptionCopy() const
{
    YScopedLock hold(captionLock);
    return sharedCaption;
}

void YStatic::LoadDefinition(const YXMLNode& definition)
{
    YControl::LoadDefinition(definition);
    // Without any of these attributes the caption given at construction stays, and no new layout
    // is requested here.
    if (!HasCaptionAttributes(definition))
        return;
    // The attributes change a copy of the caption: a caption shared with others (a constant of
    // the owner) stays as it is.
    YSharedCaption own = GetCaptionCopy();
    own.Edit().Load(definition);
    SetCaption(own);
}

void YStatic::ComputeOwnSize(int32_t& width, int32_t& height)
{
    // Both extents are cleared first, so a null caption measures 0 by 0.
    width = 0;
    height = 0;
    const YSharedCaption shown = GetShownCaption();
    if (shown.Get() == nullptr)
        return;
    YControlPaintContext context(this);
    shown.GetSize(context.GetDrawer(), width, height);
}

void YStatic::Paint(YDrawer& drawer)
{
    const YSharedCaption shown = GetShownCaption();
    // Right and bottom belong to the rectangle: left 5 with right 5 is one pixel wide and is
    // drawn, left 5 with right 4 is empty and is skipped.
    if (shown.Get() != nullptr && clientRect.right >= clientRect.left && clientRect.bottom >= clientRect.top)
        shown.Draw(drawer, clientRect, nullptr, textAlpha);
}

void YStatic::ResetPlacement()
{
    textMask.reset();
    YControl::ResetPlacement();
}

} // namespace corvale
