#pragma once

#include "core/containers/YArray.h"
#include "core/strings/YString.h"
#include "gui/controls/YControl.h"
#include "gui/meters/YIndicatorControl.h"
#include "module/YEvent.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace corvale
{

class YButton;
class YMeterSource;
class YMeters;

// The level-bar view of one meter view record of a YMeters object: a small panel with an
// optional name label, an optional "Content" value button and one indicator bar per channel,
// each with a level record and a peak mark in two-zone (and optionally three-zone) colours. The
// record (its name, its source-on flag, its data source and its display-maximum flag) belongs to
// the meters; the panel and its controls to the editor's control tree, the view keeps pointers.
// GUI thread.
class YLevelMeter : public YEventSubscriber
{
public:
    static constexpr double kDefaultLowerThreshold = 0.5;
    static constexpr double kDefaultUpperThreshold = 8.0 / 9.0;
    // The peak mark's extent above the peak.
    static constexpr double kPeakWidth = 1e-5;

    YLevelMeter(YMeters& meters, YMeterSource& view);
    ~YLevelMeter() override;
    YLevelMeter(const YLevelMeter&) = delete;
    YLevelMeter& operator=(const YLevelMeter&) = delete;

    // The view's channel count (shown bars; the panel is not rebuilt).
    void SetChannels(int32_t count);
    int32_t GetChannels() const noexcept { return channelCount; }
    // Creates the unframed panel named after the view under the parent and builds it.
    YControl* CreatePanel(YControl* parent);
    // The panel shows while the source is on, 50 pixels across per channel (at least 100); bars
    // beyond the view's channel count hide.
    void UpdateLayout();
    // Takes the source's current and peak readings into the bars and the value buttons.
    void UpdateValues();
    // The channel's records: splits from the thresholds, the level, and the peak mark from peak
    // to peak + kPeakWidth.
    virtual void SetValues(int32_t channel, double level, double peak);
    // The display mapping after the source's (the identity here).
    virtual double MapValue(double x) const noexcept { return x; }
    // The value button's click: without Control every meter of the owner resets, with Control only
    // this view's source.
    void OnValueButton(bool controlHeld);
    // This view's source returns to its floor.
    void Reset();

    YMeterSource& GetView() const noexcept { return view; }
    YControl* GetPanel() const noexcept { return panel; }
    const YArray<YIndicatorControl*>& GetBars() const noexcept { return bars; }
    YButton* GetValueButton() const noexcept { return valueButton; }
    YValueIndicator& GetLevel(int32_t channel) const { return *twoZoneLevels[size_t(channel)]; }
    YValueIndicator& GetPeak(int32_t channel) const { return *twoZonePeaks[size_t(channel)]; }
    YThreeZoneIndicator& GetThreeZoneLevel(int32_t channel) const { return *threeZoneLevels[size_t(channel)]; }

    // The indicator kinds the bars carry (set before the panel is built).
    bool twoZoneBars = true;
    bool threeZoneBars = false;
    double lowerThreshold = kDefaultLowerThreshold;
    double upperThreshold = kDefaultUpperThreshold;
    // The right clicks of the view's controls (its context-menu requests).
    YEvent<YControlClickPayload> menuEvent;

protected:
    // The channel's records of both kinds, or null for a channel without records.
    YValueIndicator* LevelRecord(int32_t channel, bool threeZone) const;
    YValueIndicator* PeakRecord(int32_t channel, bool threeZone) const;
    // The zone colours of the channel's records, set once when the panel builds them (the
    // three-zone records' middle zone in colour 3 and the top in colour 2; the two-zone records
    // keep their own).
    virtual void SetZoneColors(int32_t channel);

private:
    void BuildPanel();
    void SubscribeControl(YControl* control);
    YString FormatReading(double current, double maximum) const;

    YMeters& meters;
    YMeterSource& view;
    int32_t channelCount = 2;
    YControl* panel = nullptr;
    YArray<YIndicatorControl*> bars;
    YButton* valueButton = nullptr;
    std::vector<std::unique_ptr<YValueIndicator>> twoZoneLevels;
    std::vector<std::unique_ptr<YValueIndicator>> twoZonePeaks;
    std::vector<std::unique_ptr<YThreeZoneIndicator>> threeZoneLevels;
    std::vector<std::unique_ptr<YThreeZoneIndicator>> threeZonePeaks;
};

// The level-bar view that hangs from the top (a gain reduction): the bar runs from the level up to
// the top of the range, and a level or peak at 1 or above shows as 1.01 (over). Thresholds 0.25
// and 0.5; the zones take their colours in reverse order, so that a deep reduction reads in the
// warning colours. GUI thread.
class YTopDownLevelMeter : public YLevelMeter
{
public:
    static constexpr double kOver = 1.01;
    // The style colour indices of the zones, from the bottom up: two-zone and three-zone bars.
    static constexpr int32_t kTwoZoneColors[2] = {2, 1};
    static constexpr int32_t kThreeZoneColors[3] = {2, 4, 1};

    YTopDownLevelMeter(YMeters& meters, YMeterSource& view);

    void SetValues(int32_t channel, double level, double peak) override;

protected:
    void SetZoneColors(int32_t channel) override;
};

} // namespace corvale
