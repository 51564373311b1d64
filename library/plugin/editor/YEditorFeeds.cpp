/*
 * Keeps a feed and its view pointing at each other or at nothing, whichever side changes or goes
 * first, and finds and sets up the feeds in the definition's slots. The link functions take no
 * lock; only the set-up does.
 */
#include "plugin/editor/YEditorFeeds.h"

#include "core/threads/YScopedLock.h"

namespace corvale
{

YEditorFeedView::~YEditorFeedView() { UnlinkFeed(); }

void YEditorFeedView::UnlinkFeed() noexcept
{
    if (feed != nullptr)
        feed->view = nullptr;
    feed = nullptr;
}

void YEditorFeed::SetView(YEditorFeedView* shown) noexcept
{
    if (view == shown)
        return;
    // The replaced view is only unlinked here; its ReleaseFeed is not called.
    if (view != nullptr)
        view->feed = nullptr;
    view = shown;
    if (view != nullptr)
    {
        // The view may still belong to another feed, whose pointer must be cleared first, or two
        // feeds would point at one view.
        if (view->feed != nullptr)
            view->feed->view = nullptr;
        view->feed = this;
    }
}

void YEditorFeed::ReleaseView() noexcept
{
    // Kept in a local because UnlinkFeed sets view to null before ReleaseFeed is called.
    YEditorFeedView* shown = view;
    if (shown == nullptr)
        return;
    shown->UnlinkFeed();
    shown->ReleaseFeed();
}

YEditorAnalyzerFeed* GetAnalyzerFeed(const YPluginDefinition& definition, int32_t slot) noexcept
{
    // The cast is unchecked, so this slot group must hold analyzer feeds only.
    return static_cast<YEditorAnalyzerFeed*>(definition.objectSlots[kAnalyzerFeedSlots].Get(slot));
}

YEditorTunerFeed* GetTunerFeed(const YPluginDefinition& definition, int32_t slot) noexcept
{
    return static_cast<YEditorTunerFeed*>(definition.objectSlots[kTunerFeedSlots].Get(slot));
}

void SetupEditorFeeds(YPluginDefinition& definition, double sampleRate, bool force, YLockable* analyzerLock)
{
    if (!force && !definition.feedsOn.load())
        return;
    YScopedLock external(analyzerLock);
    YScopedLock hold(definition.lock);
    for (int32_t slot = 0; slot < YObjectSlots::kSlotCount; ++slot)
    {
        if (YEditorAnalyzerFeed* feed = GetAnalyzerFeed(definition, slot))
        {
            // A null lock leaves the external lock an analyzer already has in place.
            if (analyzerLock != nullptr)
                feed->analyzer.ExternalLock = analyzerLock;
            feed->analyzer.Setup(sampleRate, true);
        }
        if (YEditorTunerFeed* feed = GetTunerFeed(definition, slot))
            feed->analysis.Setup(sampleRate);
    }
}

} // namespace corvale
