#pragma once

#include "core/strings/YString.h"
#include "gui/YBitmap.h"
#include "presets/YPresetTarget.h"

#include <cstdint>

namespace corvale
{

class YControl;
class YDrawer;
class YGraphEditor;
class YXMLNode;
struct YControlEvent;

// The flag byte of a graph item.
namespace graph_flags
{
// Receives events and cursor queries.
inline constexpr uint8_t kInteractive = 0x01;
// Painted; gets help and cursor queries.
inline constexpr uint8_t kVisible = 0x02;
// Painted by an item control of its own when the windows draw in software.
inline constexpr uint8_t kOwnControl = 0x04;
// Painted in the second pass, over the other items.
inline constexpr uint8_t kOnTop = 0x08;
// The item shows its name.
inline constexpr uint8_t kShowName = 0x10;
// The x axis follows the editor's horizontal view window.
inline constexpr uint8_t kFollowViewX = 0x20;
// The y axis follows the editor's vertical view window.
inline constexpr uint8_t kFollowViewY = 0x40;
// The value-graph default: interactive, visible, name shown, both view windows followed, top bit.
inline constexpr uint8_t kDefault = 0x73;
} // namespace graph_flags

// One thing a graph editor shows in its plot: a curve, an envelope, a waveform, a marker. The
// editor links (never owns) its items; the item's owner creates and destroys it. Destroying an
// item takes it out of its editor's list. Items map their values to pixels through the editor's
// view (YGraphMapping); the editor calls UpdateMapping whenever the plot area or the view changes.
// Event and cursor points are in the editor's own coordinates (the editor has subtracted its
// origin). GUI thread.
class YGraph : public YPresetTarget
{
public:
    // The bitmap's ownership mode in which the item deletes it.
    static constexpr uint8_t kOwnedBitmap = 2;

    YGraph() = default;
    YGraph(const YGraph&) = delete;
    YGraph& operator=(const YGraph&) = delete;
    // Leaves the editor's list (deleting the item control it made for the item) when the editor
    // still lists the item, deletes an owned bitmap and leaves every event.
    ~YGraph() override;

    // --- Operations the editor calls ----------------------------------------------------------

    // The drawer's colour for the style colour index; an own colour with non-zero alpha instead
    // (its alpha times the alpha factor and scaled by the style colour's alpha), otherwise the
    // style colour with its alpha times the factor. Alphas are held to 1 .. 255.
    virtual uint32_t& GetColor(uint32_t& out, YGraphEditor& owner, YDrawer& drawer);
    // The item's value range; the base answers 0, 1, 0, 1.
    virtual void GetRange(double& minX, double& maxX, double& minY, double& maxY);
    // Draws the item in the editor's coordinates; the base draws nothing.
    virtual void Paint(YGraphEditor& owner, YDrawer& drawer);
    // The size the item needs of the plot; the base needs none (0, 0).
    virtual void GetOwnSize(int32_t& width, int32_t& height, YGraphEditor& owner);
    // Non-zero when the item consumed the event; the base consumes nothing.
    virtual int32_t HandleEvent(YGraphEditor& owner, YControlEvent& event);
    // A style cursor index for the point, or -1 to leave the choice to others (the base).
    virtual int32_t GetCursor(YGraphEditor& owner, YPoint point);
    // Fills a help node ("controlname", "control", "controlitem" entries); the base adds nothing.
    virtual void BuildHelp(YXMLNode& help);
    virtual void ResetState(YGraphEditor& owner);
    // Recomputes the item's mapping after a change of the plot area or the view.
    virtual void UpdateMapping(YGraphEditor& owner);
    // The item's part of the editor's window state: true when anything was written.
    virtual bool SaveState(YXMLNode& node);
    virtual void LoadState(YXMLNode& node);

    // --- Fields -------------------------------------------------------------------------------

    // Set by YGraphEditor::AddGraph, cleared when the editor goes.
    YGraphEditor* editor = nullptr;
    // The control that paints the item by itself in software drawing (made and owned by the
    // editor's tree, deleted with the item).
    YControl* itemControl = nullptr;
    int32_t colorIndex = 1;
    // 0xAARRGGBB; an alpha of 0 means the style colour serves.
    uint32_t color = 0x00FFFFFFu;
    float alphaFactor = 1.0f;
    YString name;
    uint8_t flags = graph_flags::kDefault;
    // The value-graph range (x, then y).
    double minX = 0.0;
    double maxX = 1.0;
    double minY = 0.0;
    double maxY = 1.0;
    // A bitmap the item draws; deleted with the item when its mode is kOwnedBitmap.
    YBitmap* bitmap = nullptr;
    uint8_t bitmapMode = 0;
};

} // namespace corvale
