#pragma once

#include "gui/graphs/YPointGraph.h"

#include <cstdint>

namespace corvale
{

class YEqualizerBand;
class YIntegratedEqualizer;

// The band handles of one equalizer in a graph editor: every band is a handle at its frequency
// (x, log10 Hz) and gain (y, dB) with marks for its width and, in the dynamic configuration, its
// dynamic gain. The points are the equalizer's band records, which the equalizer owns and lays
// out; the item edits their targets under the equalizer's processing lock and reports every edit
// through changeEvent, whose listener (the editor that shows the graph) passes it on to the band
// parameters. GUI thread.
class YEqualizerGraph : public YPointGraph
{
public:
    // The unscaled distances of the width ticks and gain marks from the handle centre (beyond the
    // base handle radius) at width (gain) 0 and 1.
    static constexpr int32_t kNearExtra = 10;
    static constexpr int32_t kFarExtra = 50;
    // Point colours of bands 0 .. 9 (0xRRGGBB); band k takes entry k mod 10.
    static constexpr int32_t kPointColorCount = 10;
    static const uint32_t kPointColors[kPointColorCount];
    // Cursor kinds answered by GetCursor.
    static constexpr int32_t kCursorMove = 9;
    static constexpr int32_t kCursorVertical = 11;
    static constexpr int32_t kCursorHorizontal = 12;
    static constexpr int32_t kCursorHidden = 13;

    // Over the equalizer's bands: the band range (log10 20 .. log10 20000 Hz, -24 .. +24 dB), mark
    // options 0x7E (plain) or 0x7F (dynamic), selected and held bands the equalizer's own.
    explicit YEqualizerGraph(YIntegratedEqualizer& owner);

    // --- The points ----------------------------------------------------------------------------

    int32_t GetPointCount() const override;
    double GetPointX(int32_t index) const override;
    double GetPointY(int32_t index) const override;
    void SetPointPosition(int32_t index, double x, double y) override;
    bool IsPointEnabled(int32_t index) const override;
    bool IsPointSelected(int32_t index) const override;
    void SetPointSelected(int32_t index, bool selected) override;
    YEqualizerBand& GetBand(int32_t index) const;
    YIntegratedEqualizer& GetEqualizer() const noexcept { return *equalizer; }

    // --- YGraph --------------------------------------------------------------------------------

    void Paint(YGraphEditor& owner, YDrawer& drawer) override;
    int32_t HandleEvent(YGraphEditor& owner, YControlEvent& event) override;
    int32_t GetCursor(YGraphEditor& owner, YPoint point) override;
    // The point help and the right-button line.
    void BuildHelp(YXMLNode& help) override;
    // The bands in the band list form of the equalizer's store.
    bool SaveState(YXMLNode& node) override;
    // Loads the stored bands into the existing band records, which the equalizer and its band
    // parameters keep referring to (the count stays; bands without a stored point end off), then
    // clamps them into the range.
    void LoadState(YXMLNode& node) override;

    // The axis lines of one band: from the frame's left edge to the centre and over the frame's
    // height, one pixel wide.
    void PaintPointAxes(YDrawer& drawer, const YRect& frame, YPoint centre, uint32_t axisColor);

    // --- Band rules ----------------------------------------------------------------------------

    // The band's type has a width (width marks, zones, wheel and Alt+Shift editing).
    bool HasWidth(const YEqualizerBand& band) const noexcept;
    // The band's type shows a dynamic gain (dynamic configuration).
    bool ShowsDynamicGain(const YEqualizerBand& band) const noexcept;
    // "{0;.2}" of the band's quality factor.
    static YString FormatBandQ(double width);
    // "Q " and the width's text (a percentage for the higher-order shelves of the dynamic
    // configuration).
    YString FormatBandWidth(const YEqualizerBand& band) const;
    // "Dynamic gain {+0.2} dB" of the band dynamics' depth.
    static YString FormatDynamicGain(const YEqualizerBand& band);
    // The point colour of band index: entry index mod 10, its brightest channel scaled to
    // brightness (50 .. 200), with the alpha.
    static uint32_t GetPointColor(int32_t index, int32_t brightness, uint32_t alpha) noexcept;

    // --- Hit tests (editor coordinates; the radius of the last paint) ----------------------------

    // The first enabled band within 3R/2 on both axes, else the last candidate; -1 none.
    int32_t FindPoint(YPoint point) const;
    // The width strip of the first enabled band with a width; records the pointer's side (set
    // left of the handle) when one is given.
    int32_t FindWidthMark(YGraphEditor& owner, YPoint point, YPointerDragState* pointer) const;
    // The dynamic gain strip of the first enabled band showing an enabled dynamic gain.
    int32_t FindDynamicGainMark(YGraphEditor& owner, YPoint point, YPointerDragState* pointer) const;

    // What an edit changed of a band (CommitBand).
    static constexpr uint8_t kEditX = 0x01;
    static constexpr uint8_t kEditY = 0x02;
    static constexpr uint8_t kEditWidth = 0x04;
    static constexpr uint8_t kEditDepth = 0x08;
    static constexpr uint8_t kEditEnabled = 0x10;
    static constexpr uint8_t kEditAll = 0x1F;
    // The host gesture codes of a press and a release.
    static constexpr int32_t kGesturePress = 0;
    static constexpr int32_t kGestureRelease = 3;

    // Hands an edit of the band's targets on: through the band parameters' own change (the
    // plug-in's edit path, with its host gesture) when the band has its parameter bound, else by
    // taking the targets over into the applied fields under the lock; either way the equalizer
    // rebuilds at its next Process.
    void CommitBand(int32_t index, uint8_t edits);
    // CommitBand for the band and, in a group edit, every other marked band; then the reports.
    void CommitAndReport(YPointerDragState& pointer, int32_t index, bool group, uint8_t edits);
    // The host gesture of a drag: opened (pressed) at the press for the parameters the drag can
    // change of the band and every marked band, closed (released) at the release; one gesture per
    // drag. Bands without a bound parameter take part in none.
    void BeginGestures(int32_t index, uint8_t edits);
    void EndGestures();

    // The answer to typeMenuEvent (subscribed by the constructor): a popup menu at the band's
    // handle over the item's editor offers the configuration's band types, the current one
    // checked; the chosen type is written under the lock and handed on like every other edit
    // (one host gesture), then changeEvent reports the band. Nothing happens for a band that
    // has gone, without an editor, or when the menu closes without a choice.
    void ChooseBandType(int32_t index);
    // Sets the band's type (limited into the configuration's types) and hands it on; false when
    // nothing changed.
    bool SetBandType(int32_t index, int32_t type);

private:
    int32_t OnLeftDown(YGraphEditor& owner, YControlEvent& event, YPointerDragState& pointer, YPoint point);
    int32_t OnMove(YGraphEditor& owner, YControlEvent& event, YPointerDragState& pointer, YPoint point);
    int32_t OnLeftUp(YGraphEditor& owner, YPointerDragState& pointer);
    int32_t OnDoubleClick(YGraphEditor& owner, YControlEvent& event, YPointerDragState& pointer, YPoint point);
    int32_t OnRightDown(YGraphEditor& owner, YPointerDragState& pointer, YPoint point);
    int32_t OnRightUp(YGraphEditor& owner, YPointerDragState& pointer, YPoint point);
    int32_t OnWheel(YGraphEditor& owner, YControlEvent& event, YPoint point);
    void DragPoint(YGraphEditor& owner, YPointerDragState& pointer, YPoint point, uint8_t keys, bool& relative);
    YLockable* GetLock() const noexcept;

    YIntegratedEqualizer* equalizer;
    YEventSubscriber typeMenuListener;
    // The bands and parameters of the open gesture.
    uint32_t gestureBands = 0;
    uint8_t gestureEdits = 0;
};

} // namespace corvale
