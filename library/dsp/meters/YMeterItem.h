#pragma once

#include "core/containers/YArray.h"
#include "core/strings/YString.h"
#include "dsp/meters/YMeterElement.h"
#include "dsp/meters/YMeterProcessor.h"
#include "dsp/signals/YSignalBlockArrays.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace corvale
{

class YStoreContext;

// The shared settings of a meter's sources (the level-meter view and the time graph): names and
// display texts, the selection and visibility flags, the data source and the time graph's
// display factors and colour. GUI thread, except the data source the feeders measure into and the
// two flags the audio thread reads to decide whether a source wants data (atomics for that).
class YMeterSource : public YMeterElement
{
public:
    explicit YMeterSource(const YString& sourceName) : name(sourceName) {}
    ~YMeterSource() override = default;

    // The data source.
    YMeterElement* GetDataElement() const noexcept override;

    YString name;
    YString displayTexts[2];
    int32_t sourceSelection = 2;
    std::atomic<bool> firstFlag{true};
    std::atomic<bool> visible{true};
    bool defaultVisible = true;
    YMeterProcessor* dataSource = nullptr;
    double alphaFactor = 0.5;
    double defaultAlphaFactor = 0.5;
    double displayFactors[2] = {0.5, 1.0};
    int32_t displayCount = 1;
    uint32_t color = 0;
    uint32_t defaultColor = 0;
    bool colorStored = true;
    // The flag word the item forwards; its meaning is the panel's.
    uint32_t flags = 0;
    // What a meter item stores for the panel: a value with its reset copy, a style and a mode
    // byte, and whether the display factors were set by the item.
    int32_t index = 0;
    int32_t resetIndex = 0;
    uint8_t style = 0;
    uint8_t mode = 0;
    bool displayFactorsSet = false;
};

// The pair of colours a graph is painted with.
struct YMeterColorPair
{
    bool IsUniform() const noexcept { return first == second; }
    uint32_t GetFirst() const noexcept { return first; }
    uint32_t GetSecond() const noexcept { return second; }
    // Both alpha bytes times factor, limited to 0 .. 255.
    void ScaleAlpha(double factor) noexcept;

    uint32_t first = 0;
    uint32_t second = 0;
};

// One point of a graph in the drawer's coordinates.
struct YGraphPoint
{
    double x = 0.0;
    double y = 0.0;
};

// Where a graph's values land on screen: x from xMinimum .. xMaximum over the columns of the
// rectangle, y from yMinimum .. yMaximum over its rows, downwards.
struct YGraphViewTransform
{
    // Recomputes offsets, scales and the reciprocal spans for the rectangle (left, top, width,
    // height in pixels); a zoom (position, scale) narrows a range when its flag is set.
    void Update(double left, double top, double width, double height) noexcept;

    double xMinimum = 0.0;
    double xMaximum = 1.0;
    double yMinimum = 0.0;
    double yMaximum = 1.0;
    bool xZoomed = false;
    double xZoomPosition = 0.0;
    double xZoomScale = 1.0;
    bool yZoomed = false;
    double yZoomPosition = 0.0;
    double yZoomScale = 1.0;

    double xOffset = 0.0;
    double xScale = 1.0;
    double yOffset = 0.0;
    double yScale = 1.0;
    double xSpanReciprocal = 1.0;
    double ySpanReciprocal = 1.0;
};

// The curve of a time graph: its own colour and alpha over the style's, its painting factors and
// the point arrays and marker positions its layout computes for the drawer.
class YTimeGraphItem
{
public:
    // The style colour with the item's own colour and alpha applied (alpha at least 1): an own
    // alpha a replaces the colour bytes and scales the style's alpha by (min(a x factor, 255) + 1)
    // / 256; without one the style's alpha is scaled by factor.
    uint32_t GetColor(uint32_t styleColor, double factor) const noexcept;
    // The colours of the three painting passes from the style colour: the base colour of GetColor
    // with the item's alpha factor (base alpha A, at least 1), then fill, line and markers with
    // alpha min(factor x A, 255); a pass whose factor is not above 1e-10 gets 0 (not painted).
    void GetPaintColors(uint32_t styleColor, uint32_t& fill, uint32_t& line, uint32_t& marker) const noexcept;
    // The value ranges: x and y from 0 to 1.
    static void GetRange(double& xMinimum, double& xMaximum, double& yMinimum, double& yMaximum) noexcept;
    // Computes the points of the values (and of the second series, 2 pixels higher) and the
    // marker positions for an area of the drawer (left, top, width, height in pixels), through
    // the view transform. Returns the number of points.
    int32_t Layout(const float* values, const float* secondValues, int32_t count, double left, double top,
                   double width, double height);

    uint32_t ownColor = 0xFFFFFFFFu;
    uint8_t ownAlpha = 0;
    double alphaFactor = 1.0;
    double fillFactor = 0.0;
    double lineFactor = 1.0;
    double markerFactor = 0.0;
    double lineWidth = 1.0;
    double markerSize = 2.0;
    // The level of the marker baseline and the value added before mapping.
    double markerLevel = 0.0;
    double base = 0.0;
    double minimum = 0.0;
    double maximum = 1.0;
    YGraphViewTransform view;
    YArray<YGraphPoint, 32> points;
    YArray<YGraphPoint, 32> secondPoints;
    // Row in the high half, column in the low half.
    YArray<uint64_t> markers;
};

// A meter source that draws its processor's history as a curve in the meters' graph area.
// Refresh and Store run on the GUI thread.
class YTimeGraph : public YMeterSource
{
public:
    explicit YTimeGraph(const YString& graphName);

    // Stores or loads "Visible", "Alpha" and (when the colour is stored) "Color".
    void Store(YStoreContext& context) override;
    ~YTimeGraph() override = default;

    // Asks the processor for historyLength values and copies its history oldest first into the
    // value arrays (one zero without history).
    virtual void Refresh(int32_t historyLength);
    // Resets the processor's history.
    void ResetHistory() noexcept;
    YString ValueText(double value, bool decibels) const;

    YFloatArray values;
    YFloatArray secondValues;
    bool hasSecondSeries = false;
    YTimeGraphItem graph;

private:
    YFloatArray copy;
};

// Feeds a constant value to one channel of a meter processor in pieces of at most 64 samples
// through one stack buffer (no block-long buffer). Audio thread.
void FeedConstantValue(YMeterProcessor& processor, int32_t index, float value, int32_t count) noexcept;

// A meter item: the audio-side entry of a meters panel. It creates its parts (a data object that
// measures the fed blocks, a level-meter view and a stored time-graph entry that both show it),
// hands them to the meters when it registers and from then on only forwards: settings to the
// parts, blocks to the data object, and only while registered. Blocks go through only while the
// meters show the view (IsActive) or want the entry's data (NeedsData), so hidden meters cost the
// audio thread nothing. Create, Register and the setters run on the GUI or set-up path; the
// feeders on the audio thread, where they never allocate.
class YMeterItem
{
public:
    YMeterItem() = default;
    virtual ~YMeterItem();
    YMeterItem(const YMeterItem&) = delete;
    YMeterItem& operator=(const YMeterItem&) = delete;

    // Creates the parts: the view named after the first text, the entry after the second.
    virtual void CreateParts(const YString& viewName, const YString& sourceName) = 0;
    // Hands the parts to the meters (nothing without parts or when already registered).
    virtual void Register(YMeterHost& meters);
    // Stops forwarding; the meters keep and delete the parts.
    virtual void Detach() noexcept;
    // Both display flags of the entry and of the view.
    virtual void SetShown(bool shown) noexcept;
    // The entry's value and its reset copy.
    virtual void SetIndex(int32_t value) noexcept;
    virtual void SetStyle(uint8_t style) noexcept;
    // The name of the entry and of the view.
    virtual void SetName(const YString& text);
    // The second display text of the entry and of the view.
    virtual void SetDescription(const YString& text);
    // One channel's block (the data object measures once its last channel was fed); a block
    // longer than the data object was set up for goes in pieces.
    virtual void Feed(int32_t channel, const float* samples, int32_t count) noexcept;
    // A constant value for count samples, in pieces of 64.
    virtual void FeedConstant(int32_t channel, float value, int32_t count) noexcept;
    // All channels at once, at most as many as the meters show.
    virtual void FeedChannels(const float* const* pointers, int32_t count, int32_t channels) noexcept;
    virtual void SetMode(uint8_t mode) noexcept;

    bool IsRegistered() const noexcept { return registered.load(std::memory_order_acquire); }
    // The parts (null before CreateParts; after Detach too).
    YMeterProcessor* GetCurve() const noexcept { return curve; }
    YMeterSource* GetView() const noexcept { return view; }
    YTimeGraph* GetSource() const noexcept { return source; }
    YMeterHost* GetMeters() const noexcept { return meters; }

    // Registered, and the meters show the view or want the entry's data. Audio thread.
    bool WantsData() const noexcept;

protected:
    // Keeps freshly made parts until Register hands them over.
    void SetParts(std::unique_ptr<YMeterProcessor> newCurve, std::unique_ptr<YMeterSource> newView,
                  std::unique_ptr<YTimeGraph> newSource) noexcept;

private:
    std::unique_ptr<YMeterProcessor> ownedCurve;
    std::unique_ptr<YMeterSource> ownedView;
    std::unique_ptr<YTimeGraph> ownedSource;
    YMeterProcessor* curve = nullptr;
    YMeterSource* view = nullptr;
    YTimeGraph* source = nullptr;
    YMeterHost* meters = nullptr;
    std::atomic<bool> registered{false};
};

// The meter of the reverb's dynamics section: a gain-reduction processor, the level-meter view's
// source and a time graph, all fed from the section's gain blocks. Create runs on the GUI or
// set-up path; the feeders run on the audio thread and do nothing before the parts exist or while
// the panel wants no data.
class YDynamicsMeterItem
{
public:
    explicit YDynamicsMeterItem(YMeterHost* meters) : host(meters) {}
    virtual ~YDynamicsMeterItem();

    virtual void CreateParts(const YString& name, const YString& timeGraphName);
    bool HasParts() const noexcept { return created; }

    void SetGraphColor(uint32_t color) noexcept;
    void SetGraphColorStored(bool stored) noexcept;
    void SetFirstText(const YString& text);
    void SetSecondText(const YString& text);
    void SetFlags(uint32_t flags) noexcept;

    // Audio thread.
    void FeedChannel(int32_t index, const float* samples, int32_t count) noexcept;
    void FeedValue(int32_t index, float value, int32_t count) noexcept;
    void FeedChannels(const float* const* pointers, int32_t count, int32_t channels) noexcept;

    YMeterProcessor* GetProcessor() const noexcept { return processor.get(); }
    YMeterSource* GetView() const noexcept { return view.get(); }
    YTimeGraph* GetTimeGraph() const noexcept { return timeGraph.get(); }

    // Display factors of the level-meter view.
    static constexpr double kViewFactors[2] = {0.25, 0.5};

private:
    bool WantsData() const noexcept;

    YMeterHost* host = nullptr;
    bool created = false;
    std::unique_ptr<YMeterProcessor> processor;
    std::unique_ptr<YMeterSource> view;
    std::unique_ptr<YTimeGraph> timeGraph;
};

} // namespace corvale
