#pragma once

#include "core/threads/YCriticalSection.h"
#include "gui/controls/YCaption.h"
#include "gui/controls/YControl.h"

#include <memory>

namespace corvale
{

class YAlphaMask;

// The base of the controls that show a caption (static texts, labels, buttons): the shared
// caption with the lock that guards it while it is replaced, the caption's text and the cached
// mask of the laid-out text. Painters may read the caption on the GUI thread while another
// thread replaces it under the lock.
class YStatic : public YControl
{
public:
    YStatic(YControl* parent, const YString& name, const YSharedCaption& caption);
    ~YStatic() override;

    // Told that the shared caption was replaced; the base drops the cached text mask and
    // re-lays the control out.
    virtual void OnCaptionChanged(const YSharedCaption& newCaption);
    // The static control's own caption member.
    virtual YSharedCaption* GetStaticCaption() { return &sharedCaption; }
    // Static texts and buttons grow in both directions.
    void GetResizableAxes(uint8_t& axes) override { axes = 3; }
    // The common attributes and children, then the caption attributes ("text" or "stml", "icon",
    // "bitmap", "font", "alignment", "borderx", "bordery", "spacebetweentextandbitmap") when the
    // element has any, on a caption of the control's own.
    void LoadDefinition(const YXMLNode& definition) override;
    // The shown caption's size.
    void ComputeOwnSize(int32_t& width, int32_t& height) override;
    // The shown caption in the client rectangle at the text alpha.
    void Paint(YDrawer& drawer) override;
    // Drops the cached text mask with the placement.
    void ResetPlacement() override;
    // The caption the control shows now; buttons show another one while switched on.
    virtual YSharedCaption GetShownCaption() const { return GetCaptionCopy(); }

    // Under the caption lock: releases the current caption, takes a new reference to the given
    // one and runs OnCaptionChanged with it.
    void SetCaption(const YSharedCaption& newCaption);
    // A new reference to the caption, taken under the lock.
    YSharedCaption GetCaptionCopy() const;

    YSharedCaption sharedCaption;
    mutable YCriticalSection captionLock;
    YString text;
    std::unique_ptr<YAlphaMask> textMask;
    // The alpha at which the caption is drawn.
    uint8_t textAlpha = 255;
};

} // namespace corvale
