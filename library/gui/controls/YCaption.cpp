/*
 * Measures and draws what a control shows: custom content, a formatted document, or plain text
 * with or without an image, tested in that order. YSharedCaption is a counted handle on a block
 * that holds one YCaption, and it passes itself into the caption's methods because text and image
 * may come from callbacks that take the handle. Edit gives a handle a block of its own before a
 * change, so other handles keep what they had. The measures and Draw share the same spacing, gap
 * and image size rules, so a change to the layout has to be made in all of them.
 */
#include "gui/controls/YCaption.h"

#include "core/containers/YAttachedObject.h"
#include "core/numbers/YRounding.h"
#include "core/strings/YFormatter.h"
#include "gui/bitmaps/YAlphaMask.h"
#include "gui/drawing/YDrawer.h"
#include "gui/drawing/YStandardNames.h"
#include "gui/fonts/YFont.h"
#include "gui/fonts/YTextLayout.h"
#include "gui/text/YFormattedText.h"
#include "io/xml/YXMLNode.h"

#include <algorithm>
#include <utility>

namespace corvale
{
namespace
{

// ((a + 1) x b) >> 8: the alpha product of the drawing code.
uint32_t CaptionAlpha(uint32_t a, uint32_t b) noexcept
{
    // For values up to 255 the result also stays within 255, and a factor of 255 leaves the other
    // as it is: (255 + 1) x 128 >> 8 = 128, and (128 + 1) x 255 >> 8 = 128.
    return ((a + 1) * b) >> 8;
}

bool ImageBesideText(int32_t position) noexcept
{
    return position == YCaption::kImageLeft || position == YCaption::kImageRight;
}

// The font's measures of a text, zero without a font.
void CaptionTextExtent(YFont* font, const YString& text, int32_t& width, int32_t& height)
{
    width = 0;
    height = 0;
    if (font == nullptr || font->GetFace() == nullptr)
        return;
    // An empty text still takes the height of one line, so a caption does not collapse while its
    // text is empty.
    if (text.IsEmpty())
    {
        height = font->GetFace()->lineHeight;
        return;
    }
    font->GetTextExtent(text, width, height);
}

} // namespace

// Replaces each " # " in the text by a single space. Measuring and drawing both run the text
// through this, so that the width measured is that of the text drawn.
YString RemoveHashSeparators(const YString& text)
{
    YString result = text;
    int32_t from = 0;
    while (from + 3 <= result.GetLength())
    {
        int32_t found = -1;
        for (int32_t i = from; i + 3 <= result.GetLength(); ++i)
            if (result[i] == u' ' && result[i + 1] == u'#' && result[i + 2] == u' ')
            {
                found = i;
                break;
            }
        if (found < 0)
            break;
        result.Replace(found, 3, " ");
        // The search goes on at the space just put in, since it can begin the next separator: "a #
        // # b" becomes "a # b" and then "a b".
        from = found;
    }
    return result;
}

YCaptionContent::~YCaptionContent() = default;

// --- Construction --------------------------------------------------------------------------------

YCaption::YCaption()
{
    Reset();
}

// The flags are copied whole, so the parts must match them: content the source owns is cloned,
// because both captions will delete theirs, while content owned elsewhere is shared by pointer. A
// formatted document is always copied.
YCaption::YCaption(const YCaption& other)
    : flags(other.flags), text(other.text), alignment(other.alignment), alpha(other.alpha),
      colorIndex(other.colorIndex), color(other.color), textCallback(other.textCallback),
      fontIndex(other.fontIndex), imageFlags(other.imageFlags), imageAlpha(other.imageAlpha),
      maskColorIndex(other.maskColorIndex), imageType(other.imageType), imageCallback(other.imageCallback),
      imagePosition(other.imagePosition), imageSpacing(other.imageSpacing), drawCallback(other.drawCallback),
      spacingX(other.spacingX), spacingY(other.spacingY), placement(other.placement),
      blendMode(other.blendMode), endsInEllipsis(other.endsInEllipsis)
{
    imageIndex = other.imageIndex;
    if (other.custom != nullptr)
        custom = (other.flags & kOwnsCustom) != 0 ? other.custom->Clone() : other.custom;
    if (other.formatted != nullptr)
        formatted = new YFormattedText(*other.formatted);
    // Exactly one caption deletes the owned object: the copy takes it over.
    ownedObject = other.ownedObject;
    ownershipMark = other.ownershipMark;
    // Copying a caption with mark 2 therefore also writes to the source, which keeps its pointer
    // but no longer deletes the object.
    if (other.ownershipMark == 2)
        other.ownershipMark = 0;
}

YCaption::~YCaption()
{
    DeleteOwnedParts();
}

// Deletes what the caption owns: custom content under kOwnsCustom, the formatted document, and the
// attached object under mark 2. Image pointers are left alone. The pointers are cleared, so a
// second call does nothing more.
void YCaption::DeleteOwnedParts() noexcept
{
    if ((flags & kOwnsCustom) != 0)
        delete custom;
    custom = nullptr;
    delete formatted;
    formatted = nullptr;
    if (ownershipMark == 2)
        delete ownedObject;
    ownedObject = nullptr;
    ownershipMark = 1;
}

void YCaption::Reset()
{
    // This has to come before the flags are cleared, because kOwnsCustom decides whether the
    // custom content is deleted.
    DeleteOwnedParts();
    // Clearing the flags also ends the caption's own spacing, so the drawer's metrics apply again.
    // The colour value, placement, blend mode and ellipsis setting are not touched by a reset.
    flags = 0;
    text = YString();
    alignment = 8;
    alpha = 255;
    colorIndex = 0;
    textCallback = nullptr;
    fontIndex = -1;
    imageFlags = 0;
    imageAlpha = 255;
    maskColorIndex = 1;
    imageType = kImageBitmap;
    imageIndex = 0;
    imageCallback = nullptr;
    imagePosition = kImageLeft;
    imageSpacing = 0;
    drawCallback = nullptr;
}

// --- Setters -------------------------------------------------------------------------------------

void YCaption::SetText(const YString& newText)
{
    text = newText;
    flags |= kText;
    // GetText prefers a callback to the stored text, so an old callback would hide the new text.
    textCallback = nullptr;
}

// The caption keeps the bare pointer and never deletes the bitmap, so the bitmap must live as long
// as any caption that shows it. A text set earlier stays and is shown with the image.
void YCaption::SetBitmap(YBitmap* bitmap)
{
    imageType = kImageBitmap;
    imagePointer = bitmap;
    flags |= kImage;
}

void YCaption::SetAlphaMask(YAlphaMask* mask, int32_t newMaskColorIndex)
{
    imageType = kImageMask;
    imagePointer = mask;
    // The mask is painted in one colour: this index picks it from the drawer, and -1 stands for
    // the caption's own colour.
    maskColorIndex = newMaskColorIndex;
    flags |= kImage;
}

void YCaption::SetIcon(int32_t index)
{
    imageType = kImageStdIcon;
    imageIndex = index;
    flags |= kImage;
}

void YCaption::SetStdBitmap(int32_t index)
{
    imageType = kImageStdBitmap;
    imageIndex = index;
    flags |= kImage;
}

void YCaption::SetImageCallback(ImageCallback callback)
{
    imageType = kImageCallback;
    imageIndex = 0;
    imageCallback = std::move(callback);
    flags |= kImage;
}

void YCaption::SetMarkup(const YString& markup)
{
    // Reset puts the alignment back to its default, so the old value is read first; its
    // single-line bit carries over to the new document.
    const uint8_t keptAlignment = alignment;
    Reset();
    flags |= kFormatted;
    auto document = std::make_unique<YFormattedText>();
    document->SetSingleLine((keptAlignment & kTextSingleLine) != 0);
    // From here the caption owns the document, so it is not lost if setting the markup raises an
    // exception.
    formatted = document.release();
    formatted->SetText(markup);
}

// Takes ownership of the document and resets the caption. The document must not be the one the
// caption already holds, since Reset deletes that one.
void YCaption::SetFormattedText(YFormattedText* document)
{
    std::unique_ptr<YFormattedText> taken(document);
    Reset();
    flags |= kFormatted;
    formatted = taken.release();
}

void YCaption::SetCustomContent(YCaptionContent* content, bool owned)
{
    // Passing the same content again keeps it alive and changes only who owns it; other content
    // replaces and deletes the old when the caption owned it.
    if ((flags & kOwnsCustom) != 0 && custom != content)
        delete custom;
    custom = content;
    flags = static_cast<uint16_t>((flags & ~kOwnsCustom) | kCustom | (owned ? kOwnsCustom : 0));
}

void YCaption::SetSpacing(YPoint spacing)
{
    // Spacing is kept in 16 bits. Without the two flags the values would be ignored in favour of
    // the drawer's metrics.
    spacingX = static_cast<int16_t>(spacing.x);
    spacingY = static_cast<int16_t>(spacing.y);
    flags |= kOwnSpacingX | kOwnSpacingY;
}

void YCaption::SetOwnedObject(YAttachedObject* object, int32_t mark)
{
    // Only mark 2 makes the caption delete the object. Setting the same object again just changes
    // the mark.
    if (ownershipMark == 2 && ownedObject != object)
        delete ownedObject;
    ownedObject = object;
    ownershipMark = mark;
}

// --- Questions -----------------------------------------------------------------------------------

int32_t YCaption::GetSpacingX(YDrawer& drawer) const
{
    return (flags & kOwnSpacingX) != 0 ? spacingX : drawer.GetMetric(2);
}

int32_t YCaption::GetSpacingY(YDrawer& drawer) const
{
    return (flags & kOwnSpacingY) != 0 ? spacingY : drawer.GetMetric(3);
}

int32_t YCaption::GetImageGap(YDrawer& drawer) const
{
    // The caption's own spacing can widen the gap but not narrow it: with a metric of 4, a spacing
    // of 2 still gives 4 and one of 10 gives 10.
    return std::max(drawer.GetMetric(ImageBesideText(imagePosition) ? 0 : 1), imageSpacing);
}

bool YCaption::CanWrap() const
{
    // Custom content is asked only when it does the drawing itself; a draw callback takes its
    // place in Draw as well.
    if ((flags & kCustom) != 0 && custom != nullptr && !drawCallback)
        return custom->CanWrap();
    if ((flags & kFormatted) != 0 && formatted != nullptr)
        return formatted->CanWrap();
    if ((flags & kText) != 0)
        return (alignment & kTextSingleLine) == 0;
    return false;
}

uint32_t YCaption::GetTextColor(YDrawer& drawer, uint8_t drawAlpha) const
{
    uint32_t value = color;
    // Index -1 means the caption's own colour; any other index is looked up with the drawer.
    if (colorIndex != -1)
        drawer.GetColor(value, colorIndex);
    // ((((A + 1) x caption alpha) >> 8) + 1) x draw alpha >> 8
    const uint32_t scaled = CaptionAlpha(CaptionAlpha(value >> 24, alpha), drawAlpha);
    // Only the top byte, the alpha, is scaled. An opaque colour with caption alpha 128 and draw
    // alpha 255 comes out with alpha 128.
    return (value & 0xFFFFFFu) | (std::min<uint32_t>(scaled, 255) << 24);
}

YPoint YCaption::GetLogicalImageSize(YDrawer& drawer, const YBitmapBase& image)
{
    if (!image.IsMultiResolution())
        return YPoint{image.GetWidth(), image.GetHeight()};
    // An image made for a higher scale counts at the drawer's scale: its pixels scaled, then
    // divided by the scale it was made for.
    const int32_t factor = image.GetResolutionFactor();
    // If the drawer scales a width of 32 to 48 and the image was made for factor 2, it counts as
    // 24 wide. The division drops any remainder.
    return YPoint{drawer.ScaleValue(image.GetWidth()) / factor, drawer.ScaleSize(image.GetHeight()) / factor};
}

YPoint YCaption::GetImageSize(const YSharedCaption& handle, YDrawer& drawer) const
{
    const YBitmapBase* image = (flags & kImage) != 0 ? handle.GetImage(drawer) : nullptr;
    // A missing image measures 0 by 0, and the callers take a width above 0 as the sign that there
    // is an image to leave room for.
    if (image == nullptr)
        return YPoint{0, 0};
    return GetLogicalImageSize(drawer, *image);
}

// --- Measures ------------------------------------------------------------------------------------

void YCaption::GetSize(const YSharedCaption& handle, YDrawer& drawer, int32_t& width, int32_t& height) const
{
    width = 0;
    height = 0;
    if ((flags & kCustom) != 0)
    {
        if (custom != nullptr && !drawCallback)
            custom->GetSize(handle, drawer, width, height);
        // Custom content's size is passed on as it is, without the spacing added at the end. With
        // a draw callback the size stays 0 by 0, since a callback cannot be measured.
        return;
    }
    if ((flags & kFormatted) != 0)
    {
        if (formatted != nullptr)
            formatted->GetSize(drawer, fontIndex, width, height);
    }
    else
    {
        const YPoint image = GetImageSize(handle, drawer);
        if ((flags & kText) != 0)
        {
            // The text is measured at its full extent here, without wrapping; GetWidth asks for
            // the minimum width instead.
            CaptionTextExtent(drawer.GetFont(fontIndex), RemoveHashSeparators(handle.GetText()), width, height);
            if ((flags & kImage) != 0 && image.x > 0)
            {
                const int32_t gap = GetImageGap(drawer);
                // A text of 50 by 12 with an image of 16 by 16 and a gap of 4 takes 70 by 16 side
                // by side, and 50 by 32 one above the other.
                if (ImageBesideText(imagePosition))
                {
                    width += gap + image.x;
                    height = std::max(height, image.y);
                }
                else
                {
                    width = std::max(width, image.x);
                    height += gap + image.y;
                }
            }
        }
        else
        {
            width = image.x;
            height = image.y;
        }
    }
    // A caption without width gets no horizontal spacing, but the vertical spacing is added in any
    // case.
    if (width > 0)
        width += 2 * GetSpacingX(drawer);
    height += 2 * GetSpacingY(drawer);
}

// The minimum width of the contents plus the spacing on both sides. The spacing is added even when
// the contents have no width.
int32_t YCaption::GetWidth(const YSharedCaption& handle, YDrawer& drawer) const
{
    int32_t width = 0;
    if ((flags & kCustom) != 0)
        width = custom != nullptr && !drawCallback ? custom->GetWidth(handle, drawer) : 0;
    else if ((flags & kFormatted) != 0)
        width = formatted != nullptr ? formatted->GetMinimumWidth(drawer, fontIndex) : 0;
    else
    {
        const YPoint image = GetImageSize(handle, drawer);
        if ((flags & kText) != 0)
        {
            YFont* font = drawer.GetFont(fontIndex);
            if (font != nullptr)
            {
                const YString cleaned = RemoveHashSeparators(handle.GetText());
                YTextSource source(cleaned, font);
                // The alignment goes along because the minimum width depends on the layout the
                // text is drawn with.
                width = YTextLayout::GetMinimumWidth(source, alignment);
            }
            if ((flags & kImage) != 0 && image.x > 0)
                width = ImageBesideText(imagePosition) ? width + GetImageGap(drawer) + image.x
                                                       : std::max(width, image.x);
        }
        else
            width = image.x;
    }
    return width + 2 * GetSpacingX(drawer);
}

int32_t YCaption::GetHeight(const YSharedCaption& handle, YDrawer& drawer) const
{
    int32_t height = 0;
    if ((flags & kCustom) != 0)
        height = custom != nullptr && !drawCallback ? custom->GetHeight(handle, drawer) : 0;
    else if ((flags & kFormatted) != 0)
        height = formatted != nullptr ? formatted->GetHeight(drawer, fontIndex) : 0;
    else
    {
        const YPoint image = GetImageSize(handle, drawer);
        if ((flags & kText) != 0)
        {
            int32_t width = 0;
            CaptionTextExtent(drawer.GetFont(fontIndex), RemoveHashSeparators(handle.GetText()), width, height);
            if ((flags & kImage) != 0 && image.x > 0)
                height = ImageBesideText(imagePosition) ? std::max(height, image.y)
                                                        : height + GetImageGap(drawer) + image.y;
        }
        else
            height = image.y;
    }
    return height + 2 * GetSpacingY(drawer);
}

// The given width includes the spacing, and so do the height returned and the used width. It is
// the first half of the measuring in Draw, which feeds the height into GetWidthForHeight.
int32_t YCaption::GetHeightForWidth(const YSharedCaption& handle, YDrawer& drawer, int32_t width,
                                    int32_t* usedWidth) const
{
    const int32_t sx = GetSpacingX(drawer);
    const int32_t inner = width - 2 * sx;
    int32_t height = 0;
    int32_t used = 0;
    if ((flags & kCustom) != 0)
    {
        if (custom != nullptr && !drawCallback)
            height = custom->GetHeightForWidth(handle, drawer, inner, &used);
    }
    else if ((flags & kFormatted) != 0)
    {
        if (formatted != nullptr)
            height = formatted->GetHeightForWidth(drawer, fontIndex, inner, &used);
    }
    else
    {
        const YPoint image = GetImageSize(handle, drawer);
        const bool withImage = (flags & kImage) != 0 && image.x > 0;
        if ((flags & kText) != 0)
        {
            const int32_t gap = withImage ? GetImageGap(drawer) : 0;
            const bool beside = withImage && ImageBesideText(imagePosition);
            // Only an image beside the text narrows it: a width of 100 with spacing 2, an image 16
            // wide and a gap of 4 leaves 96 inside and 76 for the text.
            const int32_t textWidth = beside ? inner - image.x - gap : inner;
            YFont* font = drawer.GetFont(fontIndex);
            // When the image leaves no room, the text is not laid out and counts with no height,
            // so the image alone sets the size.
            if (font != nullptr && textWidth > 0)
            {
                const YString cleaned = RemoveHashSeparators(handle.GetText());
                YTextSource source(cleaned, font);
                height = YFont::GetWrappedTextSize(source, textWidth, &used, alignment);
            }
            // Side by side, the taller part sets the height and the widths add up; stacked, it is
            // the other way round.
            if (beside)
            {
                height = std::max(height, image.y);
                used += gap + image.x;
            }
            else if (withImage)
            {
                height += gap + image.y;
                used = std::max(used, image.x);
            }
        }
        else
        {
            height = image.y;
            used = image.x;
        }
    }
    if (usedWidth != nullptr)
        *usedWidth = used + 2 * sx;
    return height + 2 * GetSpacingY(drawer);
}

// The counterpart of GetHeightForWidth: the width the contents need within a given height, both
// including the spacing.
int32_t YCaption::GetWidthForHeight(const YSharedCaption& handle, YDrawer& drawer, int32_t height) const
{
    const int32_t inner = height - 2 * GetSpacingY(drawer);
    int32_t width = 0;
    if ((flags & kCustom) != 0)
        width = custom != nullptr && !drawCallback ? custom->GetWidthForHeight(handle, drawer, inner) : 0;
    else if ((flags & kFormatted) != 0)
        width = formatted != nullptr ? formatted->GetWidthForHeight(drawer, fontIndex, inner) : 0;
    else
    {
        const YPoint image = GetImageSize(handle, drawer);
        const bool withImage = (flags & kImage) != 0 && image.x > 0;
        if ((flags & kText) != 0)
        {
            const int32_t gap = withImage ? GetImageGap(drawer) : 0;
            const bool beside = withImage && ImageBesideText(imagePosition);
            // Only an image above or below takes height from the text: a height of 40 with spacing
            // 2, an image 16 high and a gap of 4 leaves 36 inside and 16 for the text.
            const int32_t textHeight = withImage && !beside ? inner - image.y - gap : inner;
            YFont* font = drawer.GetFont(fontIndex);
            if (font != nullptr)
            {
                const YString cleaned = RemoveHashSeparators(handle.GetText());
                YTextSource source(cleaned, font);
                width = YTextLayout::GetWidthForHeight(source, textHeight, alignment);
            }
            if (beside)
                width += gap + image.x;
            else if (withImage)
                width = std::max(width, image.x);
        }
        else
            width = image.x;
    }
    return width + 2 * GetSpacingX(drawer);
}

// --- Drawing -------------------------------------------------------------------------------------

void YCaption::DrawImage(YDrawer& drawer, const YRect& rect, YBitmapBase* image, uint8_t imageFlagsToUse,
                         uint8_t imageAlphaToUse, int32_t blendMode) const
{
    if (image == nullptr || image->IsEmpty())
        return;
    // Rectangles include their right and bottom edges, hence the minus one. The source is in the
    // image's own pixels, while the size beside it is the scaled one.
    const YRect source{0, 0, image->GetWidth() - 1, image->GetHeight() - 1};
    const YPoint size = GetLogicalImageSize(drawer, *image);
    // The object's real class decides, not the caption's image type, because an image callback may
    // return either kind. An image of neither class draws nothing.
    if (auto* mask = dynamic_cast<YAlphaMask*>(image); mask != nullptr)
    {
        uint32_t maskColor = color;
        if (maskColorIndex != -1)
            drawer.GetColor(maskColor, maskColorIndex);
        const uint32_t a = CaptionAlpha(maskColor >> 24, imageAlphaToUse);
        maskColor = (maskColor & 0xFFFFFFu) | (a << 24);
        drawer.PaintIcon(rect, *mask, source, imageFlagsToUse, maskColor, blendMode, size);
    }
    else if (auto* bitmap = dynamic_cast<YBitmap*>(image); bitmap != nullptr)
    {
        // Only the alpha of style colour 1 is used for a bitmap; it fades the bitmap together with
        // the image alpha and does not tint it.
        uint32_t styleColor = 0xFFFFFFFFu;
        drawer.GetColor(styleColor, 1);
        const uint32_t a = CaptionAlpha(styleColor >> 24, imageAlphaToUse);
        drawer.DrawBitmapFitted(rect, *bitmap, source, imageFlagsToUse, static_cast<uint8_t>(a), blendMode, size);
    }
}

void YCaption::Draw(const YSharedCaption& handle, YDrawer& drawer, const YRect& rect, const uint8_t* placementOverride,
                    uint8_t drawAlpha) const
{
    const int32_t sx = GetSpacingX(drawer);
    const int32_t sy = GetSpacingY(drawer);
    const uint32_t textColor = GetTextColor(drawer, drawAlpha);
    const uint8_t imageAlphaInForce = static_cast<uint8_t>(CaptionAlpha(drawAlpha, imageAlpha));

    // The caller can replace the caption's placement for this one call; null keeps the caption's
    // own.
    const uint8_t where = placementOverride != nullptr ? *placementOverride : placement;
    YRect box = rect;
    if (where != kPlacementLeftTop)
    {
        const int32_t boxWidth = rect.right - rect.left + 1;
        const int32_t boxHeight = rect.bottom - rect.top + 1;
        // The height at the full width comes first, then the width needed for that height, so
        // wrapped text is placed as a block of its real width rather than the whole rectangle's.
        const int32_t h = GetHeightForWidth(handle, drawer, boxWidth, nullptr);
        const int32_t w = GetWidthForHeight(handle, drawer, h);
        // Contents that measure nothing, such as those of a draw callback without spacing, keep
        // the whole rectangle.
        if (w >= 1 && h >= 1)
        {
            const int32_t contentWidth = std::min(w, boxWidth);
            // Bit 1 keeps the full width, bit 2 moves the contents to the right edge, and neither
            // centres them. In a rectangle from 0 to 99, contents 30 wide go to 70 to 99 on the
            // right, or 35 to 64 centred.
            if ((where & 1) == 0)
            {
                if ((where & 2) != 0)
                    box.left = box.right - contentWidth + 1;
                else
                {
                    box.left += (boxWidth - contentWidth) / 2;
                    box.right = box.left + contentWidth - 1;
                }
            }
            // The vertical bits work alike: 4 keeps the full height, 8 moves the contents to the
            // bottom, and neither centres them.
            if ((where & 4) == 0)
            {
                const int32_t contentHeight = std::min(h, boxHeight);
                if ((where & 8) != 0)
                    box.top = box.bottom - contentHeight + 1;
                else
                {
                    box.top += (boxHeight - contentHeight) / 2;
                    box.bottom = box.top + contentHeight - 1;
                }
            }
        }
    }
    // The measures above include the spacing, so it comes off only after the box is placed; taking
    // it off earlier would count it twice.
    box.left += sx;
    box.right -= sx;
    box.top += sy;
    box.bottom -= sy;

    // The clip is the caller's rectangle, not the smaller box, so contents may run into the
    // spacing but not beyond the rectangle.
    YClipScope clip(drawer, rect, true);
    if (clip.IsEmpty())
        return;

    if ((flags & kCustom) != 0)
    {
        // The callback wins over the content object. Both get the alpha of the text colour, which
        // already combines the colour's, the caption's and the caller's.
        if (drawCallback)
            drawCallback(handle, drawer, box, static_cast<uint8_t>(textColor >> 24));
        else if (custom != nullptr)
            custom->Draw(handle, drawer, box, static_cast<uint8_t>(textColor >> 24));
        return;
    }
    if ((flags & kFormatted) != 0)
    {
        // The font index may be -1 here, which becomes 0 for a document. The alpha is passed
        // separately and does not include that of the colour.
        if (formatted != nullptr)
            formatted->DrawInRect(drawer, box, fontIndex < 0 ? 0 : fontIndex, colorIndex == -1 ? color : 0u,
                                  static_cast<uint8_t>(CaptionAlpha(drawAlpha, alpha)));
        return;
    }
    YFont* font = drawer.GetFont(fontIndex);
    if ((flags & kText) != 0 && (flags & kImage) != 0)
    {
        YBitmapBase* image = handle.GetImage(drawer);
        const int32_t gap = GetImageGap(drawer);
        const YPoint imageSize = image != nullptr ? GetLogicalImageSize(drawer, *image) : YPoint{0, 0};
        const int32_t iw = imageSize.x;
        const int32_t ih = imageSize.y;
        YRect textRect;
        YRect imageRect;
        // Edges are inclusive. In a box from 0 to 99 with an image 16 wide and a gap of 4, the
        // image on the left takes 0 to 15 and the text 20 to 99; on the right the text takes 0 to
        // 79 and the image 84 to 99.
        switch (imagePosition)
        {
        case kImageRight:
            textRect = YRect{box.left, box.top, box.right - gap - iw, box.bottom};
            imageRect = YRect{box.right - iw + 1, box.top, box.right, box.bottom};
            break;
        case kImageLeft:
            imageRect = YRect{box.left, box.top, box.left + iw - 1, box.bottom};
            textRect = YRect{box.left + iw + gap, box.top, box.right, box.bottom};
            break;
        case kImageBelow:
            textRect = YRect{box.left, box.top, box.right, box.bottom - ih - gap};
            imageRect = YRect{box.left, box.bottom - ih + 1, box.right, box.bottom};
            break;
        case kImageAbove:
            imageRect = YRect{box.left, box.top, box.right, box.top + ih - 1};
            textRect = YRect{box.left, box.top + ih + gap, box.right, box.bottom};
            break;
        default:
            // An unknown position draws neither the text nor the image.
            return;
        }
        if (font != nullptr)
            if (const YString shown = GetShownText(handle, *font, textRect); !shown.IsEmpty())
                drawer.AlignedTextOut(*font, textRect, shown, alignment, &textColor, blendMode);
        DrawImage(drawer, imageRect, image, imageFlags, imageAlphaInForce, blendMode);
        return;
    }
    if ((flags & kText) != 0)
    {
        if (font != nullptr)
            if (const YString shown = GetShownText(handle, *font, box); !shown.IsEmpty())
                drawer.AlignedTextOut(*font, box, shown, alignment, &textColor, blendMode);
        return;
    }
    if ((flags & kImage) != 0)
        DrawImage(drawer, box, handle.GetImage(drawer), imageFlags, imageAlphaInForce, blendMode);
}

YString YCaption::GetShownText(const YSharedCaption& handle, const YFont& font, const YRect& rect) const
{
    const YString cleaned = RemoveHashSeparators(handle.GetText());
    // Shortening applies to single-line text only; text that may wrap is handed on whole.
    if (!endsInEllipsis || (alignment & kTextSingleLine) == 0)
        return cleaned;
    // The right edge belongs to the rectangle, so 20 to 99 is 80 wide. The 64-bit sum keeps
    // extreme edges from overflowing before the result is limited to 32 bits.
    return font.FitWithEllipsis(cleaned, SaturateToInt32(int64_t(rect.right) - rect.left + 1));
}

// --- Loading -------------------------------------------------------------------------------------

void YCaption::Load(const YXMLNode& node)
{
    // Markup excludes text, icon and bitmap. It has to be read before the attributes below,
    // because SetMarkup resets the font, the spacing flags and the image spacing.
    if (const YXMLAttribute* markup = node.FindAttribute("stml"); markup != nullptr)
        SetMarkup(markup->GetValue().GetString());
    else
    {
        if (const YXMLAttribute* found = node.FindAttribute("text"); found != nullptr)
            SetText(found->GetValue().GetString());
        if (const YXMLAttribute* icon = node.FindAttribute("icon"); icon != nullptr)
            SetIcon(YStandardNames::FindIcon(icon->GetValue().GetString()));
        else if (const YXMLAttribute* bitmap = node.FindAttribute("bitmap"); bitmap != nullptr)
            SetStdBitmap(YStandardNames::FindBitmap(bitmap->GetValue().GetString()));
    }
    if (const YXMLAttribute* font = node.FindAttribute("font"); font != nullptr)
        fontIndex = YStandardNames::FindFont(font->GetValue().GetString());
    // This attribute sets where the contents sit in the rectangle, not the alignment of the text
    // lines. A missing attribute leaves its field unchanged.
    if (const YXMLAttribute* where = node.FindAttribute("alignment"); where != nullptr)
        placement = static_cast<uint8_t>(YStandardNames::FindPlacement(where->GetValue().GetString()));
    if (const YXMLAttribute* border = node.FindAttribute("borderx"); border != nullptr)
    {
        spacingX = static_cast<int16_t>(border->GetValue().GetInt());
        flags |= kOwnSpacingX;
    }
    if (const YXMLAttribute* border = node.FindAttribute("bordery"); border != nullptr)
    {
        spacingY = static_cast<int16_t>(border->GetValue().GetInt());
        flags |= kOwnSpacingY;
    }
    if (const YXMLAttribute* space = node.FindAttribute("spacebetweentextandbitmap"); space != nullptr)
        imageSpacing = space->GetValue().GetInt();
}

// --- Shared handle -------------------------------------------------------------------------------

YSharedCaption::YSharedCaption(const YString& text, uint8_t alignment) : block(new Block)
{
    block->caption.text = text;
    block->caption.flags = YCaption::kText;
    block->caption.alignment = alignment;
}

YSharedCaption::YSharedCaption(const char* text, uint8_t alignment) : YSharedCaption(YString(text), alignment) {}

YSharedCaption::YSharedCaption(const char* text, int32_t icon, int32_t iconPosition)
{
    YCaption& caption = Edit();
    caption.SetText(YString(text));
    caption.SetIcon(icon);
    caption.imagePosition = iconPosition;
}

YSharedCaption::YSharedCaption(int32_t icon, uint8_t iconAlignment) : block(new Block)
{
    block->caption.SetIcon(icon);
    // The alignment of an icon goes to the image flags, which DrawImage passes on; the caption's
    // text alignment is left alone.
    block->caption.imageFlags = iconAlignment;
}

YSharedCaption::YSharedCaption(YAlphaMask* mask, int32_t color, uint8_t alignment) : block(new Block)
{
    block->caption.SetAlphaMask(mask, color);
    block->caption.alignment = alignment;
}

YSharedCaption::YSharedCaption(const YFormatter& message, int32_t alignment)
    : YSharedCaption(message.GetResult(), static_cast<uint8_t>(alignment))
{
}

YSharedCaption::YSharedCaption(const YSharedCaption& other) noexcept : block(other.block)
{
    // Relaxed order is enough here, since the source handle keeps the block alive while the count
    // goes up.
    if (block != nullptr)
        block->count.fetch_add(1, std::memory_order_relaxed);
}

// The source is left without a block; such a handle has an empty text, measures 0 and draws
// nothing.
YSharedCaption::YSharedCaption(YSharedCaption&& other) noexcept : block(std::exchange(other.block, nullptr)) {}

YSharedCaption& YSharedCaption::operator=(const YSharedCaption& other) noexcept
{
    // Handles on the same block, including a handle assigned to itself, need no change of the
    // count. Otherwise the new reference is counted before the old one is dropped.
    if (other.block != block)
    {
        if (other.block != nullptr)
            other.block->count.fetch_add(1, std::memory_order_relaxed);
        Release();
        block = other.block;
    }
    return *this;
}

YSharedCaption& YSharedCaption::operator=(YSharedCaption&& other) noexcept
{
    // A handle moved to itself would release its block and then find null, losing the caption.
    if (&other != this)
    {
        Release();
        block = std::exchange(other.block, nullptr);
    }
    return *this;
}

YSharedCaption::~YSharedCaption()
{
    Release();
}

void YSharedCaption::Release() noexcept
{
    // The handle that takes the count from 1 to 0 deletes the block. The acquire-release order
    // lets it see the writes other threads made before they dropped theirs.
    if (block != nullptr && block->count.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete block;
    block = nullptr;
}

int32_t YSharedCaption::GetReferenceCount() const noexcept
{
    return block != nullptr ? block->count.load(std::memory_order_acquire) : 0;
}

// Gives the caption for changing. A sole owner changes it in place; with three handles on a block,
// the one editing moves to a copy with count 1 and leaves 2 on the old block. Do not keep the
// reference across a copy of the handle, since later writes through it would show in both.
YCaption& YSharedCaption::Edit()
{
    if (block == nullptr)
        block = new Block;
    else if (block->count.load(std::memory_order_acquire) > 1)
    {
        Block* copy = new Block{1, YCaption(block->caption)};
        block->count.fetch_sub(1, std::memory_order_acq_rel);
        block = copy;
    }
    return block->caption;
}

YString YSharedCaption::GetText() const
{
    if (block == nullptr)
        return YString();
    // A callback is asked afresh on every call and nothing is stored, so measuring and drawing may
    // see different texts if its answer changes between them.
    if (block->caption.textCallback)
    {
        YString text;
        block->caption.textCallback(text, *this);
        return text;
    }
    return block->caption.text;
}

void YSharedCaption::SetText(const YString& text)
{
    YCaption& caption = Edit();
    caption.text = text;
    caption.flags |= YCaption::kText;
}

// Finds the image for the caption's type; the result may be null. The image flag is not tested
// here, so callers check it themselves.
YBitmapBase* YSharedCaption::GetImage(YDrawer& drawer) const
{
    if (block == nullptr)
        return nullptr;
    const YCaption& caption = block->caption;
    switch (caption.imageType)
    {
    case YCaption::kImageBitmap:
    case YCaption::kImageMask:
        return caption.imagePointer;
    // Standard icons and bitmaps are looked up with the drawer on each call; the caption holds
    // just the index.
    case YCaption::kImageStdIcon:
        return drawer.GetStdIcon(static_cast<int32_t>(caption.imageIndex));
    case YCaption::kImageStdBitmap:
        return drawer.GetStdBitmap(static_cast<int32_t>(caption.imageIndex));
    case YCaption::kImageCallback:
        return caption.imageCallback ? caption.imageCallback(*this) : nullptr;
    default:
        return nullptr;
    }
}

void YSharedCaption::GetSize(YDrawer& drawer, int32_t& width, int32_t& height) const
{
    width = 0;
    height = 0;
    if (block != nullptr)
        block->caption.GetSize(*this, drawer, width, height);
}

int32_t YSharedCaption::GetWidth(YDrawer& drawer) const
{
    return block != nullptr ? block->caption.GetWidth(*this, drawer) : 0;
}

int32_t YSharedCaption::GetHeight(YDrawer& drawer) const
{
    return block != nullptr ? block->caption.GetHeight(*this, drawer) : 0;
}

int32_t YSharedCaption::GetHeightForWidth(YDrawer& drawer, int32_t width, int32_t* usedWidth) const
{
    if (block == nullptr)
    {
        // The used width is written even without a block, so the caller does not read an unset
        // value.
        if (usedWidth != nullptr)
            *usedWidth = 0;
        return 0;
    }
    return block->caption.GetHeightForWidth(*this, drawer, width, usedWidth);
}

int32_t YSharedCaption::GetWidthForHeight(YDrawer& drawer, int32_t height) const
{
    return block != nullptr ? block->caption.GetWidthForHeight(*this, drawer, height) : 0;
}

void YSharedCaption::Draw(YDrawer& drawer, const YRect& rect, const uint8_t* placement, uint8_t alpha) const
{
    if (block != nullptr)
        block->caption.Draw(*this, drawer, rect, placement, alpha);
}

} // namespace corvale
