#pragma once

// Shared pieces of the skin value control tests: a recording drawer whose blits and fills are
// recorded with their alpha, the source's first pixel (which picture was drawn) and, for arcs and
// turns, their angles in degrees, and texts with the text itself; a top-level window that counts
// its repaint requests.

#include "YRecordingDrawer.h"
#include "core/YException.h"
#include "gui/controls/YControl.h"
#include "gui/fonts/YFont.h"

#include <cmath>
#include <numbers>
#include <string>

namespace corvale::test
{

class YSkinRecordingDrawer : public YRecordingDrawer
{
public:
    using YRecordingDrawer::YRecordingDrawer;
    using YDrawer::AlignedTextOut;
    using YDrawer::BitBlt;
    using YDrawer::StretchBlt;

    static std::string Pixel(YBitmap& bitmap, YPoint at)
    {
        const uint32_t* pixels = bitmap.GetPixels();
        if (pixels == nullptr || at.x < 0 || at.y < 0 || at.x >= bitmap.GetWidth() || at.y >= bitmap.GetHeight())
            return "?";
        return ColorText(pixels[int64_t(at.y) * bitmap.GetWidth() + at.x]);
    }
    static std::string Degrees(double radians)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", radians * 180.0 / std::numbers::pi);
        return text;
    }

    void BitBlt(YRect& d, YBitmap& bitmap, YPoint s, uint8_t alpha, int32_t) override
    {
        calls.push_back("BitBlt" + RectText(d) + PointText(s) + "a" + std::to_string(alpha) + " " +
                        Pixel(bitmap, s));
    }
    void StretchBlt(const YRect& d, YBitmap& bitmap, const YRect& s, uint8_t alpha, int32_t) override
    {
        calls.push_back("StretchBlt" + RectText(d) + RectText(s) + "a" + std::to_string(alpha) + " " +
                        Pixel(bitmap, YPoint{s.left, s.top}));
    }
    void StretchBlt(const YRectF& d, YBitmap& bitmap, const YRect& s, uint8_t alpha, int32_t) override
    {
        char text[96];
        std::snprintf(text, sizeof text, "StretchBltF(%.2f,%.2f,%.2f,%.2f)", d.left, d.top, d.right, d.bottom);
        calls.push_back(text + RectText(s) + "a" + std::to_string(alpha) + " " + Pixel(bitmap, YPoint{s.left, s.top}));
    }
    void StretchBltArc(const YRect& d, YBitmap&, const YRect& s, double start, double end, uint8_t alpha,
                       int32_t) override
    {
        calls.push_back("Arc" + RectText(d) + RectText(s) + Degrees(start) + ".." + Degrees(end) + "a" +
                        std::to_string(alpha));
    }
    void RotatedBlt(const YRect& d, YBitmap&, const YRect& s, float angle, uint8_t alpha, int32_t) override
    {
        calls.push_back("Rotated" + RectText(d) + RectText(s) + Degrees(angle) + "a" + std::to_string(alpha));
    }
    int32_t AlignedTextOut(YFont&, const YRect& r, const YString& text, int32_t flags, const uint32_t& c,
                           int32_t) override
    {
        const std::u16string units = text.ToU16String();
        calls.push_back("Text" + RectText(r) + ColorText(c) + "/" + std::to_string(flags) + " " +
                        std::string(units.begin(), units.end()));
        return 1;
    }
};

// The module root that top-level test windows are made under.
struct YSkinWindowRoot : YControl
{
    YSkinWindowRoot() { SetFlag(control_flags::kWindowContainer, true); }
};

// A top-level window that counts its repaint requests.
class YSkinCountingWindow : public YControl
{
public:
    explicit YSkinCountingWindow(YControl* root) : YControl(root, YString("Window")) {}
    void Invalidate() override { ++invalidations; }
    int32_t invalidations = 0;
};

// A mouse or key event for a control's handler: position in window coordinates.
inline YControlEvent SkinControlEvent(YControl* target, int32_t kind, YPoint at, uint8_t modifiers = 0)
{
    YControlEvent event;
    event.target = target;
    event.kind = kind;
    event.position = at;
    event.modifiers = modifiers;
    return event;
}

inline std::string ExceptionText(const YException& e)
{
    const std::u16string units = e.GetMessage().ToU16String();
    return std::string(units.begin(), units.end());
}

} // namespace corvale::test
