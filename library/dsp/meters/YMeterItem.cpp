/*
 * Connects audio-side measurements to the level views and time graphs that show them, and turns a
 * graph's history into points and colours. A processor is the data object; views and graphs reach
 * it through their dataSource pointer. YMeterItem builds up in order: SetParts takes the parts,
 * Register hands them to a YMeterHost and keeps plain pointers, and only then do its setters and
 * feeds have an effect. YDynamicsMeterItem keeps its parts itself and waits for CreateParts
 * instead. Feeds pass samples on only while a view or graph wants them. For drawing, Refresh puts
 * the history in time order and Layout maps a series to pixels.
 */
#include "dsp/meters/YMeterItem.h"

#include "core/maps/YHashedName.h"
#include "dsp/colors/YColor.h"
#include "io/store/YStoreContext.h"
#include "io/store/YStoreKeys.h"
#include "io/xml/YVariant.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

// A constant value is fed through a buffer of this many samples.
constexpr int32_t kValuePiece = 64;

uint32_t AlphaOf(uint32_t color) noexcept
{
    return color >> 24;
}

// The alpha is held to 1 .. 255, so the result is never fully transparent: an alpha of 0 on
// 0x80FF0000 gives 0x01FF0000. A caller that wants nothing painted has to return 0 itself.
uint32_t WithAlpha(uint32_t color, uint32_t alpha) noexcept
{
    return (color & 0x00FFFFFFu) | (std::clamp<uint32_t>(alpha, 1u, 255u) << 24);
}

// A range narrowed by a zoom: the visible share 1 / scale of the span, placed by position (0 .. 1).
void ZoomRange(double& minimum, double& maximum, double position, double scale) noexcept
{
    // Written as a negation so that a NaN scale also leaves the range alone.
    if (!(scale > 1.0))
        return;
    const double span = maximum - minimum;
    const double visible = span / scale;
    // For a range of 0 .. 10 at scale 2 and position 0.5, visible is 5 and the result is 2.5 ..
    // 7.5. Position 0 keeps the lower end, position 1 the upper.
    minimum += std::clamp(position, 0.0, 1.0) * (span - visible);
    maximum = minimum + visible;
}

} // namespace

void YMeterColorPair::ScaleAlpha(double factor) noexcept
{
    auto scale = [factor](uint32_t color)
    {
        // Unlike WithAlpha, this may reach 0, so a factor of 0 hides the colour. An alpha of 200
        // with factor 0.5 becomes 100.
        const double alpha = std::clamp(std::round(AlphaOf(color) * factor), 0.0, 255.0);
        return (color & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha) << 24);
    };
    first = scale(first);
    second = scale(second);
}

void YGraphViewTransform::Update(double left, double top, double width, double height) noexcept
{
    // The zoom narrows these local copies and not the stored limits, so repeated updates do not
    // compound it.
    double x0 = xMinimum;
    double x1 = xMaximum;
    double y0 = yMinimum;
    double y1 = yMaximum;
    if (xZoomed)
        ZoomRange(x0, x1, xZoomPosition, xZoomScale);
    if (yZoomed)
        ZoomRange(y0, y1, yZoomPosition, yZoomScale);
    const double xSpan = x1 - x0;
    const double ySpan = y1 - y0;
    // An empty span gets a reciprocal of 0, which makes the scale 0 and puts all values on one
    // coordinate instead of dividing by zero.
    xSpanReciprocal = std::abs(xSpan) > 1e-300 ? 1.0 / xSpan : 0.0;
    ySpanReciprocal = std::abs(ySpan) > 1e-300 ? 1.0 / ySpan : 0.0;
    xScale = width * xSpanReciprocal;
    xOffset = left - x0 * xScale;
    // Rows grow downwards: the range's maximum is the top row.
    yScale = -height * ySpanReciprocal;
    // With top 0, height 100 and a range of 0 .. 1, yScale is -100 and yOffset 100, so value 1
    // lands on row 0 and value 0 on row 100.
    yOffset = top + height - y0 * yScale;
}

uint32_t YTimeGraphItem::GetColor(uint32_t styleColor, double factor) const noexcept
{
    const uint32_t styleAlpha = AlphaOf(styleColor);
    if (ownAlpha != 0)
    {
        const double own = std::min(ownAlpha * factor, 255.0);
        // Adding 1 makes a full own alpha neutral: 255 with a style alpha of 128 gives 256 * 128 /
        // 256 = 128.
        const uint32_t alpha = (static_cast<uint32_t>(own) + 1u) * styleAlpha / 256u;
        return WithAlpha(ownColor, alpha);
    }
    // An ownAlpha of 0 means there is no own colour, so the style colour is used with its alpha
    // scaled.
    return WithAlpha(styleColor, static_cast<uint32_t>(std::clamp(styleAlpha * factor, 0.0, 255.0)));
}

void YTimeGraphItem::GetPaintColors(uint32_t styleColor, uint32_t& fill, uint32_t& line,
                                    uint32_t& marker) const noexcept
{
    const uint32_t base = GetColor(styleColor, alphaFactor);
    const double a = std::max<uint32_t>(AlphaOf(base), 1u);
    auto pass = [base, a](double factor) -> uint32_t
    {
        // A factor of zero, a negative one or NaN switches the part off with 0. This has to come
        // before WithAlpha, which would raise the alpha to 1.
        if (!(factor > 1e-10))
            return 0;
        return WithAlpha(base, static_cast<uint32_t>(std::min(factor * a, 255.0)));
    };
    fill = pass(fillFactor);
    line = pass(lineFactor);
    marker = pass(markerFactor);
}

void YTimeGraphItem::GetRange(double& xMinimum, double& xMaximum, double& yMinimum, double& yMaximum) noexcept
{
    xMinimum = 0.0;
    xMaximum = 1.0;
    yMinimum = 0.0;
    yMaximum = 1.0;
}

int32_t YTimeGraphItem::Layout(const float* series, const float* secondSeries, int32_t count, double left,
                               double top, double width, double height)
{
    // Cleared before the checks below, so a layout that returns early leaves no points from the
    // previous one.
    points.SetCount(0);
    secondPoints.SetCount(0);
    markers.SetCount(0);
    const int32_t columns = static_cast<int32_t>(std::floor(width));
    if (columns <= 0 || height <= 0.0 || series == nullptr)
        return 0;
    view.Update(left, top, width, height);
    // At most one point per whole pixel column; a longer series contributes its first n values. 50
    // values over a width of 200 are placed 4 pixels apart.
    const int32_t n = std::min(count, columns);
    const double step = n >= 1 ? width / n : 1.0;
    points.SetCount(n);
    for (int32_t i = 0; i < n; ++i)
        points[i] = {left + i * step, view.yOffset + view.yScale * (std::clamp<double>(series[i], minimum, maximum) + base)};
    if (markerFactor > 0.0)
    {
        // The baseline is rounded to a whole row, and points lying on it get no marker.
        const double baseline = std::round((base + markerLevel) * view.yScale + view.yOffset);
        for (const YGraphPoint& p : points)
            if (std::abs(p.y - baseline) >= 1e-10)
            {
                // Going through uint32_t keeps a negative coordinate within its 32 bits; widening
                // it directly would spread the sign over the other half. Row 3 and column 5 pack
                // to 0x0000000300000005.
                const uint64_t row = static_cast<uint32_t>(static_cast<int32_t>(std::round(p.y)));
                const uint64_t column = static_cast<uint32_t>(static_cast<int32_t>(std::round(p.x)));
                markers.Add((row << 32) | column);
            }
    }
    if (secondSeries != nullptr)
    {
        secondPoints.SetCount(n);
        // Mapped like the first series, then raised by 2 pixels, since smaller y values are higher
        // up.
        for (int32_t i = 0; i < n; ++i)
            secondPoints[i] = {left + i * step,
                               view.yOffset + view.yScale * (std::clamp<double>(secondSeries[i], minimum, maximum) + base) -
                                   2.0};
    }
    return n;
}

YMeterElement* YMeterSource::GetDataElement() const noexcept { return dataSource; }

YTimeGraph::YTimeGraph(const YString& graphName) : YMeterSource(graphName) {}

void YTimeGraph::Store(YStoreContext& context)
{
    // The helper works on a plain bool, so the flag goes through a local copy and is written back,
    // which covers loading as well as storing.
    bool shown = visible.load();
    StoreSparseFlag(context, "Visible", shown, defaultVisible);
    visible.store(shown);
    StoreSparseDouble(context, "Alpha", alphaFactor, defaultAlphaFactor);
    if (!colorStored)
        return;
    StoreSparseColor(context, "Color", color, defaultColor);
}

void YTimeGraph::Refresh(int32_t historyLength)
{
    values.SetCount(0);
    secondValues.SetCount(0);
    if (dataSource != nullptr)
    {
        dataSource->SetHistoryLength(historyLength);
        const int32_t position = dataSource->CopyHistory(copy);
        const int32_t n = copy.Count();
        if (n > 0)
        {
            // Oldest first: from the write position to the end, then the start.
            const int32_t start = std::clamp(position, 0, n);
            // With n = 5 and a write position of 2, a buffer holding d e a b c comes out as a b c
            // d e.
            values.SetCount(n);
            std::copy(copy.Data() + start, copy.Data() + n, values.Data());
            std::copy(copy.Data(), copy.Data() + start, values.Data() + (n - start));
        }
    }
    // Without a history the graph still gets one zero value. The second series is filled
    // afterwards because it takes its length from this one.
    if (values.Count() == 0)
        AppendValue(values, 1, 0.0f);
    if (hasSecondSeries)
        AppendValue(secondValues, values.Count(), 0.0f);
}

void YTimeGraph::ResetHistory() noexcept
{
    if (dataSource != nullptr)
        dataSource->ResetHistory();
}

YString YTimeGraph::ValueText(double value, bool decibels) const
{
    return dataSource != nullptr ? dataSource->ValueText(value, decibels) : YString();
}

YMeterHost::YMeterHost() = default;

YMeterHost::~YMeterHost() = default;

void YMeterHost::AddSource(std::unique_ptr<YMeterProcessor> part)
{
    if (part == nullptr)
        return;
    // The host is set while part still owns the object; after the move part is null.
    part->SetHost(this);
    sources.push_back(std::move(part));
}

void YMeterHost::AddCurve(std::unique_ptr<YTimeGraph> part)
{
    if (part != nullptr)
        curves.push_back(std::move(part));
}

void YMeterHost::AddMeterView(std::unique_ptr<YMeterSource> part)
{
    if (part != nullptr)
        views.push_back(std::move(part));
}

void FeedConstantValue(YMeterProcessor& processor, int32_t index, float value, int32_t count) noexcept
{
    float buffer[kValuePiece];
    std::fill(buffer, buffer + kValuePiece, value);
    // 150 samples go out as pieces of 64, 64 and 22; a count of zero or less feeds nothing.
    for (int32_t offset = 0; offset < count; offset += kValuePiece)
        processor.FeedChannel(index, buffer, std::min(kValuePiece, count - offset));
}

YMeterItem::~YMeterItem() = default;

void YMeterItem::SetParts(std::unique_ptr<YMeterProcessor> newCurve, std::unique_ptr<YMeterSource> newView,
                          std::unique_ptr<YTimeGraph> newSource) noexcept
{
    ownedCurve = std::move(newCurve);
    ownedView = std::move(newView);
    ownedSource = std::move(newSource);
    // The plain pointers outlast the handover: Register empties the owning pointers, and the
    // setters and feeds go on through these.
    curve = ownedCurve.get();
    view = ownedView.get();
    source = ownedSource.get();
    if (source != nullptr)
        source->dataSource = curve;
    if (view != nullptr)
        view->dataSource = curve;
}

void YMeterItem::Register(YMeterHost& host)
{
    // A second call does nothing, and neither does one without a data object, so views are never
    // registered alone.
    if (IsRegistered() || curve == nullptr)
        return;
    meters = &host;
    // The data object first: the meters set it up with their channels and rate.
    if (ownedCurve != nullptr)
        host.AddSource(std::move(ownedCurve));
    if (ownedSource != nullptr)
        host.AddCurve(std::move(ownedSource));
    if (ownedView != nullptr)
        host.AddMeterView(std::move(ownedView));
    // Stored last with release order, so a thread that reads the flag with acquire order also sees
    // the pointers written before it.
    registered.store(true, std::memory_order_release);
}

// Drops the item's own pointers only; parts already handed over stay with the host.
void YMeterItem::Detach() noexcept
{
    registered.store(false, std::memory_order_release);
    // Parts that were never handed over are still the item's to delete.
    ownedCurve.reset();
    ownedView.reset();
    ownedSource.reset();
    curve = nullptr;
    view = nullptr;
    source = nullptr;
    meters = nullptr;
}

// As with the other setters here, a call before Register is dropped and not remembered.
void YMeterItem::SetShown(bool shown) noexcept
{
    if (!IsRegistered())
        return;
    // The cast gives both list elements the same pointer type, which the braced list needs.
    for (YMeterSource* part : {static_cast<YMeterSource*>(source), view})
        if (part != nullptr)
        {
            part->firstFlag = shown;
            part->visible = shown;
        }
}

void YMeterItem::SetIndex(int32_t value) noexcept
{
    if (!IsRegistered() || source == nullptr)
        return;
    source->index = value;
    source->resetIndex = value;
}

void YMeterItem::SetStyle(uint8_t style) noexcept
{
    if (IsRegistered() && source != nullptr)
        source->style = style;
}

void YMeterItem::SetMode(uint8_t mode) noexcept
{
    if (IsRegistered() && source != nullptr)
        source->mode = mode;
}

void YMeterItem::SetName(const YString& text)
{
    if (!IsRegistered())
        return;
    for (YMeterSource* part : {static_cast<YMeterSource*>(source), view})
        if (part != nullptr)
            part->name = text;
}

void YMeterItem::SetDescription(const YString& text)
{
    if (!IsRegistered())
        return;
    for (YMeterSource* part : {static_cast<YMeterSource*>(source), view})
        if (part != nullptr)
            part->displayTexts[1] = text;
}

bool YMeterItem::WantsData() const noexcept
{
    if (!IsRegistered() || meters == nullptr || curve == nullptr)
        return false;
    return (view != nullptr && meters->IsActive(view)) || (source != nullptr && meters->NeedsData(source));
}

void YMeterItem::Feed(int32_t channel, const float* samples, int32_t count) noexcept
{
    if (!WantsData())
        return;
    // The data object copies a channel's block into a buffer sized for its longest block.
    const int32_t piece = std::max(curve->maximumBlock, 1);
    // The minimum piece of 1 keeps the loop advancing when maximumBlock is 0. With a maximumBlock
    // of 256, 1000 samples go as 256, 256, 256 and 232. A null block is passed on as null for each
    // piece, never offset.
    for (int32_t offset = 0; offset < count; offset += piece)
        curve->FeedChannel(channel, samples != nullptr ? samples + offset : nullptr, std::min(piece, count - offset));
}

void YMeterItem::FeedConstant(int32_t channel, float value, int32_t count) noexcept
{
    if (WantsData())
        FeedConstantValue(*curve, channel, value, count);
}

void YMeterItem::FeedChannels(const float* const* pointers, int32_t count, int32_t channels) noexcept
{
    // The channel count is capped at the host's maximum, and WantsData has already established
    // that meters and curve are not null.
    if (WantsData())
        curve->FeedChannels(pointers, count, std::min(channels, meters->GetMaximumChannels()));
}

YDynamicsMeterItem::~YDynamicsMeterItem() = default;

void YDynamicsMeterItem::CreateParts(const YString& name, const YString& timeGraphName)
{
    processor = std::make_unique<YGainReductionMeterProcessor>(host);
    view = std::make_unique<YMeterSource>(name);
    view->displayFactors[0] = kViewFactors[0];
    view->displayFactors[1] = kViewFactors[1];
    timeGraph = std::make_unique<YTimeGraph>(timeGraphName);
    timeGraph->graph.ownColor = 0xFFFFFFFFu;
    // GetColor reads a zero ownAlpha as no own colour, so the white above stays unused until an
    // alpha is set.
    timeGraph->graph.ownAlpha = 0;
    timeGraph->graph.alphaFactor = 1.0;
    view->dataSource = processor.get();
    timeGraph->dataSource = processor.get();
    // Set last, because the setters and WantsData test it before they use the parts.
    created = true;
}

void YDynamicsMeterItem::SetGraphColor(uint32_t color) noexcept
{
    if (!created)
        return;
    timeGraph->color = color;
    // The default follows the colour, so Store sees no difference and does not write a colour that
    // was set here.
    timeGraph->defaultColor = color;
}

void YDynamicsMeterItem::SetGraphColorStored(bool stored) noexcept
{
    if (created)
        timeGraph->colorStored = stored;
}

void YDynamicsMeterItem::SetFirstText(const YString& text)
{
    if (!created)
        return;
    view->displayTexts[0] = text;
    timeGraph->displayTexts[0] = text;
}

void YDynamicsMeterItem::SetSecondText(const YString& text)
{
    if (!created)
        return;
    view->displayTexts[1] = text;
    timeGraph->displayTexts[1] = text;
}

void YDynamicsMeterItem::SetFlags(uint32_t flags) noexcept
{
    if (!created)
        return;
    view->flags = flags;
    timeGraph->flags = flags;
}

bool YDynamicsMeterItem::WantsData() const noexcept
{
    // The host test also covers FeedChannels, which asks the host for its channel limit only after
    // this returns true.
    return created && host != nullptr && (host->IsActive(view.get()) || host->NeedsData(timeGraph.get()));
}

void YDynamicsMeterItem::FeedChannel(int32_t index, const float* samples, int32_t count) noexcept
{
    if (WantsData())
        processor->FeedChannel(index, samples, count);
}

void YDynamicsMeterItem::FeedValue(int32_t index, float value, int32_t count) noexcept
{
    if (WantsData())
        FeedConstantValue(*processor, index, value, count);
}

void YDynamicsMeterItem::FeedChannels(const float* const* pointers, int32_t count, int32_t channels) noexcept
{
    if (WantsData())
        processor->FeedChannels(pointers, count, std::min(channels, host->GetMaximumChannels()));
}

} // namespace corvale
