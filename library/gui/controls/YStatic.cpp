#include "gui/controls/YStatic.h"

#include "core/YScopedLock.h"
#include "gui/bitmaps/YAlphaMask.h"

namespace corvale
{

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
    OnCaptionChanged(sharedCaption);
}

YSharedCaption YStatic::GetCaptionCopy() const
{
    YScopedLock hold(captionLock);
    return sharedCaption;
}

} // namespace corvale
