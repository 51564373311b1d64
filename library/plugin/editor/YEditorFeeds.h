#pragma once

#include "dsp/analysis/YSpectrumAnalyzer.h"
#include "dsp/analysis/YTunerAnalysis.h"
#include "plugin/configuration/YPluginDefinition.h"

#include <cstdint>

namespace corvale
{

class YEditorFeed;

// The control that shows an editor feed's object (an analyzer's graph, a tuner display), linked
// to the feed both ways. The feed tells it before the object goes, so that it lets go of every
// part of the object first; a view that goes first unlinks itself. GUI thread.
class YEditorFeedView
{
public:
    // Lets go of the feed's object (subscriptions, graphs, bound values); the link is already
    // cleared when it is called.
    virtual void ReleaseFeed() noexcept = 0;
    YEditorFeed* GetFeed() const noexcept { return feed; }

protected:
    YEditorFeedView() = default;
    YEditorFeedView(const YEditorFeedView&) = delete;
    YEditorFeedView& operator=(const YEditorFeedView&) = delete;
    ~YEditorFeedView();
    // Clears the link in both directions.
    void UnlinkFeed() noexcept;

private:
    friend class YEditorFeed;
    YEditorFeed* feed = nullptr;
};

// What a display-feed slot of the definition holds: an analysis object of an editor element,
// fed by the plug-in from display feed k for slot k, and the view that shows it.
class YEditorFeed : public YObjectSlots::YSlotObject
{
public:
    YEditorFeed() = default;
    YEditorFeed(const YEditorFeed&) = delete;
    YEditorFeed& operator=(const YEditorFeed&) = delete;

    // Links the view (unlinking the one before, and the view from any other feed).
    void SetView(YEditorFeedView* shown) noexcept;
    YEditorFeedView* GetView() const noexcept { return view; }

protected:
    // Unlinks the view and has it let go of the object: the derived feeds call it first in their
    // destructors, while the object still lives.
    void ReleaseView() noexcept;

private:
    friend class YEditorFeedView;
    YEditorFeedView* view = nullptr;
};

// An analyzer slot's object: the spectrum analyzer of a skin's "analyzer" element.
class YEditorAnalyzerFeed final : public YEditorFeed
{
public:
    ~YEditorAnalyzerFeed() override { ReleaseView(); }

    YSpectrumAnalyzer analyzer;
};

// A tuner slot's object: the pitch detector, the polyphonic tuner and their settings of a skin's
// "tuner" element.
class YEditorTunerFeed final : public YEditorFeed
{
public:
    ~YEditorTunerFeed() override { ReleaseView(); }

    YTunerAnalysis analysis;
};

// The definition's slot index of an analyzer and of a tuner.
inline constexpr int32_t kAnalyzerFeedSlots = 0;
inline constexpr int32_t kTunerFeedSlots = 1;

// The object of slot 0..15, or null (empty or outside). Under the definition's lock.
YEditorAnalyzerFeed* GetAnalyzerFeed(const YPluginDefinition& definition, int32_t slot) noexcept;
YEditorTunerFeed* GetTunerFeed(const YPluginDefinition& definition, int32_t slot) noexcept;

// Sets every analyzer and tuner of the slots up for the sample rate, under the definition's lock;
// unless forced, nothing while the feeds are off. Each analyzer takes analyzerLock (the plug-in's
// parameter lock) as its external lock; that lock is held (exclusive, waiting) around the whole
// set-up, so that this path takes it before the definition's lock as the plug-in's set-up does.
// GUI or set-up thread (allocates, waits).
void SetupEditorFeeds(YPluginDefinition& definition, double sampleRate, bool force, YLockable* analyzerLock = nullptr);

} // namespace corvale
