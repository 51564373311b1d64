/*
 * Shows a popup of signal shapes, each drawn as a small waveform picture, and applies the picked
 * one to the generator. ShowSignalTypeMenu keeps the menu in subWindows, and when the menu closes,
 * OnSignalTypeChosen reads the choice back through that slot. Pictures are drawn on first need and
 * then reused from menuPictures. A pick and the Ctrl shortcut both write editedShape first, then
 * run the setting's event, commit, repaint and announce the change.
 */
#include "gui/graphs/generators/YSignalGeneratorEditor.h"

#include "generators/YSignalGenerator.h"
#include "generators/YSignalShapeTables.h"
#include "gui/YBitmap.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/controls/YListItem.h"
#include "gui/look/YLook.h"
#include "gui/standard/buttons/YKnob.h"
#include "gui/standard/lists/YPopupMenu.h"
#include "gui/windows/YControlEvent.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace corvale
{

namespace signal_generator_menu
{

constexpr int32_t kMenuColumns = 4;
constexpr uint8_t kMenuItemAlignment = 25;
constexpr int32_t kOverlayBlend = 13;

} // namespace signal_generator_menu

using namespace signal_generator_menu;

YSharedCaption MakePictureCaption(const char* text, YBitmap* picture, int32_t placement)
{
    YSharedCaption caption(YString(text), 0);
    YCaption& edited = caption.Edit();
    edited.SetBitmap(picture);
    edited.imagePosition = placement;
    return caption;
}

YBitmap* YSignalGeneratorEditor::DrawMenuPicture(const float* table, int32_t width, int32_t height, int32_t amplitude,
                                                 uint32_t color)
{
    auto* picture = new YBitmap(width, height);
    YDrawerToYBitmap drawer(picture);
    const uint32_t rgb = color & 0x00FFFFFFu;
    const uint32_t alpha = color >> 24;
    picture->Fill(rgb);
    // A quarter of the colour's alpha: 255 gives 256 << 22 = 0x40000000, an alpha of 64 beneath
    // the opaque line.
    const uint32_t fill = rgb | (((alpha + 1) << 22) & 0x7F000000u);
    const uint32_t line = rgb | 0xFF000000u;
    const int32_t centre = height / 2;
    constexpr int32_t size = YSignalGenerator::kTableSize;
    std::vector<YPointF> points;
    points.reserve(size_t(width) + 2);
    // The curve is periodic: it enters at x = 0 from the last sample and, after the loop, leaves
    // at x = width towards sample 0.
    points.push_back(YPointF{0.0, double(centre) - double(table[size - 1]) * amplitude});
    for (int32_t x = 0; x < width; ++x)
    {
        // Rounding can reach size itself once the picture is at least twice as wide as the table;
        // the modulo wraps that to sample 0.
        const int32_t k = int32_t(std::lround(double(x) * size / double(width))) % size;
        const double y = double(centre) - double(table[k]) * amplitude;
        points.push_back(YPointF{double(x), y});
        const int32_t row = int32_t(std::lround(y));
        drawer.FillRectangle(YRect{x, std::min(centre, row), x, std::max(centre, row)}, fill, kOverlayBlend);
    }
    points.push_back(YPointF{double(width), double(centre) - double(table[0]) * amplitude});
    drawer.PolyLineF(points, YPen{line, 1, kOverlayBlend}, YPoint{});
    return picture;
}

YBitmap* YSignalGeneratorEditor::GetMenuPicture(int32_t index)
{
    if (index < 0 || index >= kMenuPictureCount)
        return nullptr;
    if (menuPictures[index] != nullptr)
        return menuPictures[index];
    // ShowSignalTypeMenu fills this slot before it asks for pictures, so scale and colour then
    // come from the menu. A cached picture keeps the ones it was drawn with.
    YControl* context = subWindows[kSignalTypeMenu] != nullptr ? subWindows[kSignalTypeMenu] : this;
    YLook* look = context->GetLook();
    // Odd sizes give a true middle row: an unscaled height of 40 becomes 41, with centre 20 and
    // amplitude 20, so samples 1 and -1 land on rows 0 and 40.
    const int32_t width = (look != nullptr ? look->ScaleValue(60) : 60) | 1;
    const int32_t scaledHeight = look != nullptr ? look->ScaleValue(40) : 40;
    const int32_t height = scaledHeight | 1;
    YControlDrawerToYBitmap colors(context);
    uint32_t color = 0;
    colors.GetColor(color, 1);
    menuPictures[index] =
        DrawMenuPicture(InitSignalShapeTables().waves[index], width, height, scaledHeight / 2, color);
    return menuPictures[index];
}

void YSignalGeneratorEditor::ShowSignalTypeMenu()
{
    // With Ctrl held no menu opens; the click sets the phase back to 0.
    if ((GetKeyState() & YControlEvent::kControlKey) != 0)
    {
        generator->editedShape.Phase = 0.0;
        generator->settingChanged[YSignalGenerator::kSettingPhase].ExecuteImmediately(
            YSignalGeneratorSettingPayload{nullptr, generator, -1});
        CommitAndUpdate();
        Invalidate();
        ExecuteOnChange();
        return;
    }
    DeleteTypeMenu();
    auto* menu = new YPopupMenu(this, YString(kLiteral, "SignalTypeMenu"));
    subWindows[kSignalTypeMenu] = menu;
    menu->onDestroy.Subscribe(this, [this, menu](const YControlNotifyPayload&) {
        // Keeps the slot from dangling when the menu is destroyed elsewhere; the comparison
        // protects a newer menu already stored there.
        if (subWindows[kSignalTypeMenu] == menu)
            subWindows[kSignalTypeMenu] = nullptr;
    });
    menu->columnCount = kMenuColumns;
    for (int32_t i = 0; i < kMenuPictureCount; ++i)
    {
        YSharedCaption caption = MakePictureCaption(GetSignalShapeName(i), GetMenuPicture(i), YCaption::kImageAbove);
        caption.Edit().alignment = kMenuItemAlignment;
        menu->GetMenuItems().Add(new YListItem(caption, intptr_t(i)));
    }
    menu->onClosed.Subscribe(this, [this](const YControlNotifyPayload&) { OnSignalTypeChosen(); });
    menu->ShowPopup(GetCursorPos());
}

void YSignalGeneratorEditor::DeleteTypeMenu()
{
    YControl* menu = subWindows[kSignalTypeMenu];
    // Emptied before the delete, so the menu's destroy handler finds no match and nothing reaches
    // a half-destroyed menu through the slot.
    subWindows[kSignalTypeMenu] = nullptr;
    delete menu;
}

void YSignalGeneratorEditor::OnSignalTypeChosen()
{
    auto* menu = dynamic_cast<YPopupMenu*>(subWindows[kSignalTypeMenu]);
    // Closing the menu without a pick changes nothing.
    if (menu == nullptr || menu->chosenItem == nullptr)
        return;
    const int32_t chosen = menu->chosenValue;
    // The unsigned cast rejects negative values too: -1 becomes 4294967295.
    if (uint32_t(chosen) > 99u)
        return;
    shapeProperty.holder.changed = true;
    if (shapeProperty.Get() != double(chosen))
        shapeProperty.Write(double(chosen));
    if (shapeKnob != nullptr)
        shapeKnob->Actualise();
    generator->editedShape.position = double(chosen);
    generator->settingChanged[YSignalGenerator::kSettingPosition].ExecuteImmediately(
        YSignalGeneratorSettingPayload{nullptr, generator, -1});
    CommitAndUpdate();
    Invalidate();
    ExecuteOnChange();
}

} // namespace corvale
