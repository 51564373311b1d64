/*
 * Builds a level meter's panel from the owner's options and keeps its bars supplied with readings.
 * CreatePanel runs BuildPanel, which makes the label, the buttons and one bar per channel, and
 * hands each bar raw pointers to indicator records held by the meter. UpdateLayout later adjusts
 * visibility and size without rebuilding, while UpdateValues reads the data source, maps the
 * readings and passes them to SetValues, which writes the records and invalidates the bar. Button
 * presses come back through OnValueButton as resets. The top-down variant reuses all of this but
 * hangs its level bars from the top and assigns the zone colours differently.
 */
#include "gui/meters/YLevelMeter.h"

#include "core/threads/YScopedLock.h"
#include "dsp/meters/YMeters.h"
#include "gui/controls/YButton.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/standard/containers/YPanel.h"
#include "gui/standard/buttons/YStaticText.h"
#include "gui/windows/YControlEvent.h"

#include <algorithm>

namespace corvale
{

namespace
{

// Caption alignments of the name label and of the value buttons.
constexpr uint8_t kNameAlignment = 25;
constexpr uint8_t kValueAlignment = 24;
constexpr int32_t kValueButtonHeight = 16;
constexpr int32_t kVerticalValueWidth = 100;
constexpr int32_t kPixelsPerChannel = 50;
constexpr int32_t kLeastExtent = 100;
// Side layout indices.
constexpr int32_t kLeftSide = 0;
constexpr int32_t kRightSide = 1;
constexpr int32_t kTopSide = 2;
constexpr int32_t kBottomSide = 3;

// A null control counts as the key not held, which OnValueButton answers with the owner's Reset.
bool ControlHeld(YControl* control)
{
    return control != nullptr && (control->GetKeyState() & YControlEvent::kControlKey) != 0;
}

// Bars keep raw pointers to these records, so each record has its own allocation and stays at its
// address when the vector grows. Surviving records keep their values and colours; surplus ones are
// destroyed, so a bar must not paint them afterwards.
template <typename Record>
void ResizeRecords(std::vector<std::unique_ptr<Record>>& records, size_t count)
{
    // Growing happens here because resize alone would append null pointers; the resize below
    // therefore only ever shrinks.
    while (records.size() < count)
        records.push_back(std::make_unique<Record>());
    records.resize(count);
}

} // namespace

YLevelMeter::YLevelMeter(YMeters& owner, YMeterSource& record) : meters(owner), view(record) {}

YLevelMeter::~YLevelMeter() = default;

// Only stores the count; visibility and extent follow at the next UpdateLayout, or when the panel
// is built.
void YLevelMeter::SetChannels(int32_t count)
{
    channelCount = count;
}

YControl* YLevelMeter::CreatePanel(YControl* parent)
{
    panel = new YPanel(parent, view.name, false);
    // Drops the pointers to the panel and its controls when the panel is destroyed, so that later
    // updates find no button and no bars. The records stay, and SetValues may still write to them.
    panel->onDestroy.Subscribe(this, [meter = this](const YControlNotifyPayload&) {
        meter->panel = nullptr;
        meter->valueButton = nullptr;
        meter->bars.SetCount(0);
    });
    BuildPanel();
    return panel;
}

// Used for the bars as well as for the buttons on them, so a right click on either reaches the
// same menu event.
void YLevelMeter::SubscribeControl(YControl* control)
{
    control->onRightClick.Subscribe(this, [meter = this](const YControlClickPayload& payload) {
        meter->menuEvent.ExecuteImmediately(payload);
    });
}

void YLevelMeter::BuildPanel()
{
    const YMeterProcessor* source = view.dataSource;
    const uint8_t options = meters.levelOptions;
    const bool horizontal = (options & YMeters::kHorizontalBars) != 0;
    const bool channelButtons = (options & YMeters::kChannelButtons) != 0;
    // A one-channel source gets a single bar. Any other source, or none at all, gets the maximum
    // number, and the bars beyond channelCount are merely hidden, so a later change of the count
    // needs no rebuild.
    const int32_t count = source != nullptr && source->GetChannelCount() == 1 ? 1 : meters.maximumShownChannels;

    if (!view.name.IsEmpty())
    {
        auto* label = new YStaticText(panel, YString(kLiteral, "name"), YSharedCaption(view.name, kNameAlignment), true);
        label->fontIndex = meters.nameFontIndex;
        YSideLayout* side = nullptr;
        if (horizontal)
        {
            label->minimalClientSize.width = meters.nameLabelWidth;
            label->layoutRatio.x = 0;
            side = new YSideLayout(panel, kLeftSide);
        }
        else
            side = new YSideLayout(panel, kTopSide);
        side->Add(label);
    }
    // The shared button is left out only when each bar brings its own: with two or more bars and
    // channel buttons on, the bars carry the text; with a single bar this button is used even if
    // channel buttons are on.
    if ((options & YMeters::kContentButton) != 0 && (count < 2 || !channelButtons))
    {
        valueButton = new YButton(panel, YString(kLiteral, "Content"), YSharedCaption(" ", kValueAlignment));
        valueButton->ShowBackground(false);
        valueButton->fontIndex = meters.valueFontIndex;
        valueButton->minimalClientSize = {meters.valueButtonWidth, kValueButtonHeight};
        // A vertical meter's button is at least 100 wide: a setting of 60 becomes 100, and 140
        // stays.
        if (!horizontal)
            valueButton->minimalClientSize.width = std::max(meters.valueButtonWidth, kVerticalValueWidth);
        valueButton->onClick.Subscribe(this, [meter = this](const YButtonValuePayload& payload) {
            meter->OnValueButton(ControlHeld(payload.button));
        });
        SubscribeControl(valueButton);
        (new YSideLayout(panel, horizontal ? kRightSide : kBottomSide))->Add(valueButton);
    }
    YLayout* row = new YStackLayout(panel, horizontal ? 1 : 0);

    const size_t n = size_t(std::max(count, 0));
    bars.SetCount(0);
    ResizeRecords(twoZoneLevels, n);
    ResizeRecords(twoZonePeaks, n);
    ResizeRecords(threeZoneLevels, n);
    ResizeRecords(threeZonePeaks, n);
    for (int32_t i = 0; i < count; ++i)
    {
        YString name(kLiteral, "Channel");
        name.Append(YString::FromInteger(i).GetRef());
        // The condition for a bar's own button mirrors the one for the shared button above, so the
        // two kinds never appear together.
        auto* bar = new YIndicatorControl(panel, name, count > 1 && channelButtons, horizontal, meters.valueFontIndex,
                                          meters.valueButtonWidth, kValueButtonHeight);
        // An explicit direction is set because 0 would let a bar choose by its shape and turn
        // horizontal once it became wider than tall.
        bar->orientation = horizontal ? 1 : 2;
        bar->event.Subscribe(this, [meter = this](const YIndicatorPayload& payload) {
            meter->OnValueButton(ControlHeld(payload.control));
        });
        SubscribeControl(bar);
        if (YButton* text = bar->GetTextButton())
            SubscribeControl(text);
        row->Add(bar);
        bar->SetVisible(i < channelCount);
        if (twoZoneBars)
        {
            // The level goes in before the peak because a bar paints its records in array order,
            // which puts the peak mark on top.
            bar->indicators.Add(twoZoneLevels[size_t(i)].get());
            bar->indicators.Add(twoZonePeaks[size_t(i)].get());
        }
        if (threeZoneBars)
            for (YThreeZoneIndicator* record : {threeZoneLevels[size_t(i)].get(), threeZonePeaks[size_t(i)].get()})
                bar->indicators.Add(record);
        SetZoneColors(i);
        bars.Add(bar);
    }
}

void YLevelMeter::SetZoneColors(int32_t channel)
{
    if (!threeZoneBars)
        return;
    // Zones then take colours 1, 3 and 2 from bottom to top. The cast holds because asking for the
    // three-zone form returns records of that type or null.
    for (YValueIndicator* record : {LevelRecord(channel, true), PeakRecord(channel, true)})
        if (auto* zones = static_cast<YThreeZoneIndicator*>(record))
        {
            zones->zoneIndices[1] = 3;
            zones->zoneIndices[2] = 2;
        }
}

void YLevelMeter::UpdateLayout()
{
    if (panel == nullptr)
        return;
    panel->SetVisible(view.firstFlag.load(std::memory_order_relaxed));
    const int32_t sourceChannels = view.dataSource != nullptr ? view.dataSource->GetChannelCount() : channelCount;
    // The extent runs across the bars, 50 pixels for each channel that is both present and shown,
    // but at least 100: one or two channels give 100, six of eight give 300.
    const int32_t extent = std::max(kPixelsPerChannel * std::min(sourceChannels, channelCount), kLeastExtent);
    if ((meters.levelOptions & YMeters::kHorizontalBars) != 0)
        panel->minimalClientSize.height = extent;
    else
        panel->minimalClientSize.width = extent;
    for (int32_t i = 0; i < bars.Count(); ++i)
        bars[i]->SetVisible(i < channelCount);
}

// Dereferences the data source without a test, so callers must have checked it, as UpdateValues
// does.
YString YLevelMeter::FormatReading(double current, double maximum) const
{
    const bool textForm = (meters.levelOptions & YMeters::kTextForm) != 0;
    return view.dataSource->ValueText(view.displayMaximum ? maximum : current, textForm);
}

void YLevelMeter::UpdateValues()
{
    const YMeterProcessor* source = view.dataSource;
    if (source == nullptr)
        return;
    const int32_t n = source->GetChannelCount();
    if (n < 1)
        return;
    // A single channel shows the source's overall current and held values instead of per-channel
    // ones. Bar values are mapped twice, first by the source and then by the meter, while the
    // captions below format the unmapped readings.
    if (n == 1)
        SetValues(0, MapValue(source->MapValue(source->CurrentValue())), MapValue(source->MapValue(source->HeldValue())));
    if (valueButton != nullptr)
        valueButton->SetCaption(YSharedCaption(FormatReading(source->CurrentValue(), source->Peak()), kValueAlignment));
    if (n < 2)
        return;
    for (int32_t i = 0; i < bars.Count(); ++i)
        SetValues(i, MapValue(source->MapValue(source->ChannelValue(i))), MapValue(source->MapValue(source->ChannelHeld(i))));
    if ((meters.levelOptions & YMeters::kChannelButtons) == 0)
        return;
    for (int32_t i = 0; i < bars.Count(); ++i)
        if (YButton* text = bars[i]->GetTextButton())
            text->SetCaption(YSharedCaption(FormatReading(source->ChannelValue(i), source->ChannelPeak(i)), kValueAlignment));
}

void YLevelMeter::SetValues(int32_t channel, double level, double peak)
{
    // The bound is the number of records, not of bars: before the first build there are none and
    // the call does nothing, while after the panel is gone they can still be written.
    if (channel < 0 || size_t(channel) >= twoZoneLevels.size())
        return;
    const size_t i = size_t(channel);
    // Thresholds are copied on each call, so a changed threshold reaches the bars with the next
    // values. The two-zone form uses only the upper one.
    twoZoneLevels[i]->split = upperThreshold;
    twoZonePeaks[i]->split = upperThreshold;
    for (YThreeZoneIndicator* record : {threeZoneLevels[i].get(), threeZonePeaks[i].get()})
    {
        record->lowerSplit = lowerThreshold;
        record->upperSplit = upperThreshold;
    }
    // Both forms are fed whether or not a bar shows them. Only the upper end moves, so the level's
    // lower end keeps its initial 0 unless something else sets it.
    for (YValueIndicator* record : {static_cast<YValueIndicator*>(twoZoneLevels[i].get()),
                                    static_cast<YValueIndicator*>(threeZoneLevels[i].get())})
        record->SetUpper(level);
    for (YValueIndicator* record : {static_cast<YValueIndicator*>(twoZonePeaks[i].get()),
                                    static_cast<YValueIndicator*>(threeZonePeaks[i].get())})
    {
        // A peak is a short range that starts at the held value, so it paints through the same
        // path as a level.
        record->SetLower(peak);
        record->SetUpper(peak + kPeakWidth);
    }
    if (i < size_t(bars.Count()))
        bars[int32_t(i)]->Invalidate();
}

// BuildPanel sizes all the record vectors alike, so the two-zone count is a valid bound for the
// three-zone records too. An index out of range gives null.
YValueIndicator* YLevelMeter::LevelRecord(int32_t channel, bool threeZone) const
{
    if (channel < 0 || size_t(channel) >= twoZoneLevels.size())
        return nullptr;
    return threeZone ? threeZoneLevels[size_t(channel)].get() : twoZoneLevels[size_t(channel)].get();
}

YValueIndicator* YLevelMeter::PeakRecord(int32_t channel, bool threeZone) const
{
    if (channel < 0 || size_t(channel) >= twoZonePeaks.size())
        return nullptr;
    return threeZone ? threeZonePeaks[size_t(channel)].get() : twoZonePeaks[size_t(channel)].get();
}

YTopDownLevelMeter::YTopDownLevelMeter(YMeters& owner, YMeterSource& record) : YLevelMeter(owner, record)
{
    lowerThreshold = 0.25;
    upperThreshold = 0.5;
}

void YTopDownLevelMeter::SetValues(int32_t channel, double level, double peak)
{
    // The tolerance catches a full value that rounding left just under 1, so it is treated as full
    // too.
    auto over = [](double value) { return value >= 1.0 - 1e-10 ? kOver : value; };
    // Has to come first: the base writes the level as the upper end, which the loop below replaces
    // with kOver. A level of 0.7 then spans 0.7 to kOver, and a full level has equal ends, which
    // PaintRange drops as empty.
    YLevelMeter::SetValues(channel, over(level), over(peak));
    // The bar hangs from the top down to the level.
    for (const bool threeZone : {false, true})
        if (YValueIndicator* record = LevelRecord(channel, threeZone))
        {
            record->SetLower(over(level));
            record->SetUpper(kOver);
        }
}

// Unlike the base, this recolours the two-zone records as well and does so whether or not
// three-zone bars are in use.
void YTopDownLevelMeter::SetZoneColors(int32_t channel)
{
    // A reduction reads from the top: its zones take the colours in reverse order, the deep
    // part of the range in the warning colours and the part near the top in the value colour.
    for (YValueIndicator* record : {LevelRecord(channel, false), PeakRecord(channel, false)})
        if (record != nullptr)
        {
            record->colorIndices[0] = kTwoZoneColors[0];
            record->colorIndices[1] = kTwoZoneColors[1];
        }
    for (YValueIndicator* record : {LevelRecord(channel, true), PeakRecord(channel, true)})
        if (auto* zones = static_cast<YThreeZoneIndicator*>(record))
            for (int32_t zone = 0; zone < 3; ++zone)
                zones->zoneIndices[zone] = kThreeZoneColors[zone];
}

// With the control key held only this meter is reset; a plain press goes to the owner's Reset.
void YLevelMeter::OnValueButton(bool controlHeld)
{
    if (controlHeld)
        Reset();
    else
        meters.Reset();
}

void YLevelMeter::Reset()
{
    if (view.dataSource == nullptr)
        return;
    // One lock spans both calls, so code that takes the same lock cannot see the current values
    // reset while the history is still old.
    YScopedLock hold(meters.lock);
    view.dataSource->ResetCurrentValues();
    view.dataSource->ResetHistory();
}

} // namespace corvale
