/*
 * Loads and paints a list of orderable items, each drawn either as a coloured rounded box with a
 * caption or as one frame of a stacked image. LoadSkin reads the look first, because whether
 * images were found decides both how CreateItems builds the items and which branch PaintItem
 * takes. Items may also exist before LoadSkin runs, added through AddOrderItem, and are then kept.
 */
#include "gui/skin/YSkinOrderControl.h"

#include "core/YException.h"
#include "core/strings/YStringArray.h"
#include "dsp/colors/YColor.h"
#include "gui/drawing/YDrawer.h"
#include "gui/skin/YSkinDefinitions.h"
#include "io/xml/YXMLNode.h"
#include "plugin/parameters/YParameter.h"

#include <algorithm>

namespace corvale
{

namespace
{

[[noreturn]] void ThrowUnusableItemCount()
{
    throw YException(YString(kLiteral, "Unusable number of items for order control."), 0);
}

// Equals (alpha + 1) * 80 / 256 rounded down: 255 becomes 80 and 0 stays 0.
uint32_t DisabledItemAlpha(uint32_t alpha) noexcept { return ((alpha & 0xFFu) * 80 + 80) >> 8; }

} // namespace

YSkinOrderControl::YSkinOrderControl(YControl* parent, const YString& name, YValueProperty* value)
    : YOrderControl(parent, name, value)
{
    controlType = kControlTypeNoBackground;
}

YSkinOrderControl::~YSkinOrderControl() = default;

void YSkinOrderControl::LoadSkin(YXMLNode& node, YImageMap* imageSource)
{
    const YString vertical = ReadSkinText(node, "vertical");
    // The first character alone decides: "1" stacks the items, while an empty text or one starting
    // with 0 clears the flag.
    const bool stacked = !vertical.IsEmpty() && vertical.GetAt(0) != u'0';
    orderFlags = uint8_t(stacked ? orderFlags | kVertical : orderFlags & ~kVertical);
    const YPoint extent = ReadRequiredSkinPair(node, "size");
    SetSize(YSize{extent.x, extent.y});
    disabledAlpha = ReadSkinDisabledAlpha(node);
    fillStrength[0] = ReadSkinByte(node, "bgalpha", 160);
    fillStrength[1] = ReadSkinByte(node, "bgalphaselected", 160);
    ReadSkinImage(images, node, "image", imageSource);
    ReadSkinImage(disabledImages, node, "imagedisabled", imageSource);
    const bool withImages = !IsSkinSetEmpty(images);
    if (withImages)
        gap = 0;
    else
    {
        textStyle.Load(node);
        cornerRadius = ReadSkinInt(node, "round", 0);
    }
    // Items are present after an earlier call or after AddOrderItem. The look has been refreshed
    // by now, but items, count and value stay untouched, so nothing is added twice.
    if (!items.empty())
        return;
    CreateItems(node, withImages);
    GetOrder().SetCount(GetItemCount());
    ReadValue();
}

void YSkinOrderControl::SetOrderCount(int32_t count) { GetOrder().SetCount(count); }

void YSkinOrderControl::AddOrderItem(const YString& caption, uint32_t color)
{
    AddItem(YSharedCaption(caption, kItemCaptionAlignment), color);
}

void YSkinOrderControl::AddLinkedParameter(YParameter* parameter)
{
    // A parameter may be linked to several items but is subscribed once, so one change refreshes
    // the control once. Null and repeated entries are still appended below, which keeps the list
    // in step with the items.
    if (parameter != nullptr &&
        std::find(linkedParameters.begin(), linkedParameters.end(), parameter) == linkedParameters.end())
        parameter->ChangedLater.Subscribe(this, [this](const YParameterEventPayload&) { Actualise(); });
    linkedParameters.push_back(parameter);
}

void YSkinOrderControl::SetOrderHelp(const YString& markup) { SetHelp(markup); }

void YSkinOrderControl::CreateItems(YXMLNode& node, bool withImages)
{
    if (withImages)
    {
        // More than 12 items cannot reach the order, and fewer than 2 leave nothing to order.
        const int32_t count = node.GetRequiredAttribute("count").GetInt();
        if (count < 2 || count > YOrder::kMaxCount)
            ThrowUnusableItemCount();
        // With images PaintItem uses neither caption nor colour, so the running number and 0
        // merely fill the fields.
        for (int32_t i = 0; i < count; ++i)
            AddItem(YSharedCaption(YString::FromInteger(i), kItemCaptionAlignment), 0);
        return;
    }
    YString text = ReadSkinText(node, "items");
    if (ReadSkinInt(node, "spaceisnewline", 0) != 0)
        text.ReplaceChar(u' ', u'\n');
    // Both replacements come before the split and so reach every caption: "Low^cut;Drive" gives
    // two items, the first on two lines.
    text.ReplaceChar(u'^', u'\n');
    YStringArray captions;
    text.Split(u';', captions);
    if (captions.Count() < 2 || captions.Count() > YOrder::kMaxCount)
        ThrowUnusableItemCount();
    YStringArray colors;
    ReadSkinText(node, "itemcolors").Split(u';', colors);
    if (!colors.IsEmpty() && colors.Count() != captions.Count())
        throw YException(YString(kLiteral, "Incorrect number of item colors for order control."), 0);
    for (int32_t i = 0; i < captions.Count(); ++i)
    {
        // Without given colours the hue steps back by 47 per item, modulo 256: 255, 208, 161 and
        // so on. As 47 is odd, no hue repeats within the permitted number of items.
        uint32_t color = 0xFF000000u;
        if (!colors.IsEmpty())
            color = ColorFromHex(colors[i]);
        else
            HSVToRGB(color, uint8_t(255 - ((47 * i) % 256)), 128, 128);
        AddItem(YSharedCaption(captions[i], kItemCaptionAlignment), color);
    }
}

bool YSkinOrderControl::PaintBackground(YDrawer& drawer)
{
    (void)drawer;
    // PaintItem draws captions with this font and does not select it itself, so a changed scale
    // takes effect here.
    if (IsSkinSetEmpty(images))
        textStyle.UpdateFont(scaleX, scaleY);
    return true;
}

void YSkinOrderControl::PaintItem(YDrawer& drawer, int32_t position, int32_t itemIndex, const YRect& rect, bool current)
{
    if (itemIndex < 0 || itemIndex >= GetItemCount())
        return;
    // Enabling belongs to the place in the order, while caption, colour and image frame belong to
    // the item.
    const bool enabled = IsItemEnabled(position);
    if (IsSkinSetEmpty(images))
    {
        YOrderItem& item = GetItem(itemIndex);
        const uint32_t ownAlpha = item.color >> 24;
        const uint32_t alpha = enabled ? ownAlpha : DisabledItemAlpha(ownAlpha);
        const uint32_t strength = fillStrength[current ? 1 : 0];
        // The item's alpha is scaled by the fill strength: 255 at strength 160 gives 160. A
        // disabled item first drops to 80 and ends at 50.
        const uint32_t fill = (item.color & 0x00FFFFFFu) | ((((alpha + 1) * strength) >> 8) << 24);
        YRect box = rect;
        drawer.FillRoundRectangle(box, cornerRadius, fill, 1);
        const YString text = textStyle.PrepareText(item.caption.GetText());
        if (text.IsEmpty())
            return;
        const int32_t fx = RoundSkinValue(textStyle.textShift.x * scaleX);
        const int32_t fy = RoundSkinValue(textStyle.textShift.y * scaleY);
        YRect textRect{rect.left + fx, rect.top + fy, rect.right + fx, rect.bottom + fy};
        const uint32_t textColor = enabled ? textStyle.textColor
                                           : (textStyle.textColor & 0x00FFFFFFu) |
                                                 (DisabledItemAlpha(textStyle.textColor >> 24) << 24);
        drawer.AlignedTextOut(textStyle.font, textRect, text, textStyle.layout, &textColor, 1);
        return;
    }
    YBitmapSet* set = &images;
    uint8_t opacity = 255;
    if (!IsEnabledInTree() || !enabled)
    {
        if (!IsSkinSetEmpty(disabledImages))
            set = &disabledImages;
        else
            opacity = disabledAlpha;
    }
    YBitmap* bitmap = set->SelectForSize(RoundSkinValue(GetSkinSetSize(*set).width * scaleX), true);
    if (bitmap == nullptr)
        return;
    const int32_t count = GetItemCount();
    // Integer division: a bitmap 100 pixels high with 3 items has frames of 33 rows, and the last
    // row is unused. Fewer rows than items would give 0, which draws nothing.
    const int32_t frameHeight = bitmap->GetHeight() / (count < 2 ? 1 : count);
    if (frameHeight <= 0)
        return;
    // Edges are inclusive, so item 1 of those 33-row frames takes rows 33 to 65. The item index
    // picks the frame, so a picture travels with its item.
    const YRect source{0, itemIndex * frameHeight, bitmap->GetWidth() - 1, (itemIndex + 1) * frameHeight - 1};
    drawer.StretchBlt(rect, *bitmap, source, opacity, 1);
}

} // namespace corvale
