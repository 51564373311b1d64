#pragma once

#include "core/strings/YString.h"
#include "gui/YBitmap.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace corvale
{

class YAlphaMask;
class YAttachedObject;
class YDrawer;
class YFont;
class YFormattedText;
class YFormatter;
class YSharedCaption;
class YXMLNode;

// Replaces every " # " by one blank (searching on after each replacement): the separator that
// definitions put between a value and its unit.
YString RemoveHashSeparators(const YString& text);

// Content a caption's owner draws and measures itself.
class YCaptionContent
{
public:
    virtual ~YCaptionContent();
    virtual YCaptionContent* Clone() const = 0;
    virtual void Draw(const YSharedCaption& handle, YDrawer& drawer, const YRect& rect, uint8_t alpha) = 0;
    virtual void GetSize(const YSharedCaption& handle, YDrawer& drawer, int32_t& width, int32_t& height) = 0;
    virtual bool CanWrap() = 0;
    virtual int32_t GetWidthForHeight(const YSharedCaption& handle, YDrawer& drawer, int32_t height) = 0;
    virtual int32_t GetHeightForWidth(const YSharedCaption& handle, YDrawer& drawer, int32_t width,
                                      int32_t* usedWidth) = 0;
    virtual int32_t GetWidth(const YSharedCaption& handle, YDrawer& drawer) = 0;
    virtual int32_t GetHeight(const YSharedCaption& handle, YDrawer& drawer) = 0;
};

// What a control shows as its label: a text, a formatted mark-up text, an image (bitmap,
// coloured mask, standard icon or standard bitmap of the style), a text with an image beside it,
// or custom content. It measures itself for the size pass and draws itself into a rectangle
// through a drawer, asking the drawer (the paint context) for fonts, colours, metrics and
// standard images. A value: controls share captions through YSharedCaption. GUI thread.
class YCaption
{
public:
    // Content flags.
    enum : uint16_t
    {
        kText = 0x01,
        kImage = 0x02,
        kCustom = 0x04,
        kFormatted = 0x08,
        kOwnsCustom = 0x10,
        kOwnSpacingX = 0x20,
        kOwnSpacingY = 0x40,
    };
    // Image types.
    enum : int32_t
    {
        kImageBitmap = 0,
        kImageMask = 1,
        kImageStdIcon = 2,
        kImageStdBitmap = 3,
        kImageCallback = 4,
    };
    // Positions of the image relative to the text.
    enum : int32_t
    {
        kImageRight = 0,
        kImageLeft = 1,
        kImageBelow = 2,
        kImageAbove = 3,
    };
    // Placement 5, "left,top": drawn from the top-left corner without fitting.
    static constexpr uint8_t kPlacementLeftTop = 5;

    using TextCallback = std::function<void(YString& text, const YSharedCaption& handle)>;
    using ImageCallback = std::function<YBitmapBase*(const YSharedCaption& handle)>;
    using DrawCallback =
        std::function<void(const YSharedCaption& handle, YDrawer& drawer, const YRect& rect, uint8_t alpha)>;

    YCaption();
    // Copies every field; clones an owned custom-content object, deep-copies the formatted text
    // and takes the owned object over (the source's mark 2 becomes 0).
    YCaption(const YCaption& other);
    YCaption& operator=(const YCaption&) = delete;
    virtual ~YCaption();

    // Back to a plain empty caption; the explicit colour, own spacing and placement stay.
    void Reset();

    void SetText(const YString& text);
    void SetBitmap(YBitmap* bitmap);
    void SetAlphaMask(YAlphaMask* mask, int32_t maskColorIndex);
    void SetIcon(int32_t index);
    void SetStdBitmap(int32_t index);
    void SetImageCallback(ImageCallback callback);
    void SetMarkup(const YString& markup);
    // Takes ownership of the document.
    void SetFormattedText(YFormattedText* document);
    void SetCustomContent(YCaptionContent* content, bool owned);
    void SetSpacing(YPoint spacing);
    // An object deleted with the caption when mark is 2.
    void SetOwnedObject(YAttachedObject* object, int32_t mark);

    int32_t GetSpacingX(YDrawer& drawer) const;
    int32_t GetSpacingY(YDrawer& drawer) const;
    bool CanWrap() const;

    // Measures; the results include the spacing in force.
    void GetSize(const YSharedCaption& handle, YDrawer& drawer, int32_t& width, int32_t& height) const;
    int32_t GetWidth(const YSharedCaption& handle, YDrawer& drawer) const;
    int32_t GetHeight(const YSharedCaption& handle, YDrawer& drawer) const;
    int32_t GetHeightForWidth(const YSharedCaption& handle, YDrawer& drawer, int32_t width,
                              int32_t* usedWidth) const;
    int32_t GetWidthForHeight(const YSharedCaption& handle, YDrawer& drawer, int32_t height) const;

    // Draws the caption into the rectangle, placed by the override (when given) or its own
    // placement, at alpha 0 to 255.
    void Draw(const YSharedCaption& handle, YDrawer& drawer, const YRect& rect, const uint8_t* placement,
              uint8_t alpha) const;
    // One image into a rectangle: a bitmap fitted, a mask or standard icon in the mask colour.
    void DrawImage(YDrawer& drawer, const YRect& rect, YBitmapBase* image, uint8_t flags, uint8_t alpha,
                   int32_t blendMode) const;
    // Reads "stml" or "text", "icon", "bitmap", then "font", "alignment", "borderx", "bordery"
    // and "spacebetweentextandbitmap"; absent attributes leave their fields.
    void Load(const YXMLNode& node);

    // The fields, in the order of the caption record.
    uint16_t flags = 0;
    YString text;
    uint8_t alignment = 8;
    uint8_t alpha = 255;
    int32_t colorIndex = 0;
    uint32_t color = 0xFFFFFFFFu;
    TextCallback textCallback;
    int32_t fontIndex = -1;
    uint8_t imageFlags = 0;
    uint8_t imageAlpha = 255;
    int32_t maskColorIndex = 1;
    int32_t imageType = kImageBitmap;
    union
    {
        YBitmapBase* imagePointer = nullptr;
        int64_t imageIndex;
    };
    ImageCallback imageCallback;
    int32_t imagePosition = kImageLeft;
    int32_t imageSpacing = 0;
    DrawCallback drawCallback;
    YCaptionContent* custom = nullptr;
    YFormattedText* formatted = nullptr;
    int16_t spacingX = 0;
    int16_t spacingY = 0;
    uint8_t placement = kPlacementLeftTop;
    // The blend mode of the caption's text and image (1, "AlphaBlend", unless set otherwise);
    // Reset leaves it.
    int32_t blendMode = 1;
    // A single-line text (kTextSingleLine in the alignment) wider than the rectangle it is drawn
    // in ends in an ellipsis there (YFont::FitWithEllipsis) instead of running past the
    // rectangle's edges; measuring is unchanged. Reset leaves it.
    bool endsInEllipsis = false;
    // Mutable: copying a caption takes the owned object over from the source.
    mutable int32_t ownershipMark = 1;
    YAttachedObject* ownedObject = nullptr;

private:
    // The gap between text and image in force.
    int32_t GetImageGap(YDrawer& drawer) const;
    // The caption's text for the drawing in the rectangle: without its " # " separators, and
    // fitted with an ellipsis when the caption asks for it.
    YString GetShownText(const YSharedCaption& handle, const YFont& font, const YRect& rect) const;
    // The text colour with the caption's and the drawing's alpha.
    uint32_t GetTextColor(YDrawer& drawer, uint8_t drawAlpha) const;
    YPoint GetImageSize(const YSharedCaption& handle, YDrawer& drawer) const;
    // The size an image counts with at the drawer's scale: its pixel size, or for a
    // multi-resolution image its pixel size scaled and divided by its resolution factor.
    static YPoint GetLogicalImageSize(YDrawer& drawer, const YBitmapBase& image);
    void DeleteOwnedParts() noexcept;
};

// A counted, copy-on-write handle of a caption. Copies share the caption; the last handle
// destroys it; writing (Edit, SetText) first makes the caption this handle's own. The count is
// atomic, so handles may be copied and released on any thread; writing is for the GUI thread.
class YSharedCaption
{
public:
    YSharedCaption() noexcept = default;
    // A caption holding the text (flag 0x01) with the alignment.
    YSharedCaption(const YString& text, uint8_t alignment);
    YSharedCaption(const char* text, uint8_t alignment);
    // A new caption of the text with the style's standard icon of the index, the icon placed at
    // the image position (YCaption::kImageRight, kImageLeft, kImageBelow or kImageAbove).
    YSharedCaption(const char* text, int32_t icon, int32_t iconPosition);
    // A new caption showing the style's standard icon of the index, placed in the caption's
    // rectangle by the image placement flags (0 centres it; YDrawer::DrawBitmapFitted's flags).
    YSharedCaption(int32_t icon, uint8_t iconAlignment);
    // A new caption whose content is the mask drawn in the colour (a drawer colour index, or -1 for
    // the caption's own colour), with the alignment. The mask is not owned and must outlive it.
    YSharedCaption(YAlphaMask* mask, int32_t color, uint8_t alignment);
    // A caption holding the formatter's result as its text, with the alignment.
    YSharedCaption(const YFormatter& message, int32_t alignment);
    YSharedCaption(const YSharedCaption& other) noexcept;
    YSharedCaption(YSharedCaption&& other) noexcept;
    YSharedCaption& operator=(const YSharedCaption& other) noexcept;
    YSharedCaption& operator=(YSharedCaption&& other) noexcept;
    ~YSharedCaption();

    // The caption, or null when the handle has none yet.
    const YCaption* Get() const noexcept { return block != nullptr ? &block->caption : nullptr; }
    // The caption made this handle's own (a new reset one when there is none).
    YCaption& Edit();
    int32_t GetReferenceCount() const noexcept;
    void Release() noexcept;

    // The text callback's text when set, else the text.
    YString GetText() const;
    // Sets the text and flag 0x01 (a text callback stays).
    void SetText(const YString& text);
    // The image of the descriptor: the pointer, the drawer's standard icon or bitmap, or the
    // callback's result; null for any other type.
    YBitmapBase* GetImage(YDrawer& drawer) const;

    // The caption's operations with this handle; an empty handle measures 0 and draws nothing.
    void GetSize(YDrawer& drawer, int32_t& width, int32_t& height) const;
    int32_t GetWidth(YDrawer& drawer) const;
    int32_t GetHeight(YDrawer& drawer) const;
    int32_t GetHeightForWidth(YDrawer& drawer, int32_t width, int32_t* usedWidth = nullptr) const;
    int32_t GetWidthForHeight(YDrawer& drawer, int32_t height) const;
    void Draw(YDrawer& drawer, const YRect& rect, const uint8_t* placement = nullptr, uint8_t alpha = 255) const;

private:
    struct Block
    {
        std::atomic<int32_t> count{1};
        YCaption caption;
    };
    Block* block = nullptr;
};

} // namespace corvale
