/*
 * Connects the meters with the editor controls that show them. Controls are handed in first;
 * Attach then builds a view and a menu per view record and the graph items, and only after that
 * activates the meters and has them set up the GUI. Later changes of mode or the enabled flag are
 * stored in the meters, followed by the same GUI setup. Controls can go before this object does,
 * so each pointer to them is cleared by the control's destroy event and tested for null before
 * use.
 */
#include "gui/meters/YMetersDisplay.h"

#include "core/threads/YScopedLock.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/graphs/YValueGraph.h"

#include <algorithm>

namespace corvale
{

namespace
{

namespace gef = graph_editor_flags;

// An axis of the editor from its scale set's kind: on with the kind's range and text, or off.
void SetupAxis(YGraphEditor& editor, YScaleSet& scales, bool right)
{
    const int32_t kind = scales.GetKind();
    const uint32_t labels = right ? gef::kY2Labels : gef::kYLabels;
    if (kind < 1 || kind >= kAxisKindCount)
    {
        // Only the label flag is taken away; the editor keeps the range, scale set and text
        // function it had.
        editor.flags &= ~labels;
        return;
    }
    const YAxisKind& row = AxisKinds[kind];
    // A kind without a text function of its own is labelled in percent.
    const YAxisTextFunction text = row.text != nullptr ? row.text : &FormatAxisPercent;
    editor.flags |= labels;
    double* range = right ? editor.rangeY2 : editor.rangeY;
    range[0] = row.minimum;
    range[1] = row.maximum;
    if (right)
    {
        editor.scaleY2 = &scales;
        editor.SetY2TextFunction(text);
    }
    else
    {
        editor.scaleY = &scales;
        editor.SetYTextFunction(text);
    }
}

} // namespace

YMetersDisplay::YMetersDisplay(YMeters& owner) : meters(owner) {}

YMetersDisplay::~YMetersDisplay()
{
    // The settings stay with the meters, to be stored without a display.
    meters.Deactivate();
    meters.hasModeControl.store(false, std::memory_order_relaxed);
    // Another display may have attached to the same meters since; its registration must stay.
    if (meters.displays == this)
        meters.displays = nullptr;
    if (timeGraphEditor != nullptr)
    {
        // The scale sets are members of this display and end with it, while the editor may live
        // on. A pointer that has been set to some other scale set is left alone.
        if (timeGraphEditor->scaleY == &leftScale)
            timeGraphEditor->scaleY = nullptr;
        if (timeGraphEditor->scaleY2 == &rightScale)
            timeGraphEditor->scaleY2 = nullptr;
    }
}

// Clears the slot when its control is destroyed. The handler keeps the address of the slot, so the
// slot must be a member of this display and not a local variable. A null control needs no
// subscription.
template <typename Control>
void YMetersDisplay::Watch(Control*& slot)
{
    if (slot == nullptr)
        return;
    Control** cell = &slot;
    slot->onDestroy.Subscribe(this, [cell](const YControlNotifyPayload&) { *cell = nullptr; });
}

void YMetersDisplay::SetLevelPanel(YControl* panel, YControl* outer)
{
    levelPanel = panel;
    outerPanel = outer;
    Watch(levelPanel);
    Watch(outerPanel);
}

void YMetersDisplay::SetTimeGraphEditor(YGraphEditor* editor)
{
    timeGraphEditor = editor;
    Watch(timeGraphEditor);
}

void YMetersDisplay::SetModeControl(YControl* control)
{
    modeControl = control;
    Watch(modeControl);
}

void YMetersDisplay::SetPages(YControl* set, YControl* off, YControl* level, YControl* timeGraph)
{
    pageSet = set;
    pages[kOffPage] = off;
    pages[kLevelPage] = level;
    pages[kTimeGraphPage] = timeGraph;
    Watch(pageSet);
    for (YControl*& page : pages)
        Watch(page);
}

void YMetersDisplay::SetEnableControls(YControl* first, YControl* second)
{
    enableControls[0] = first;
    enableControls[1] = second;
    for (YControl*& control : enableControls)
        Watch(control);
}

void YMetersDisplay::AddTimeGraphControl(YControl* control)
{
    if (control == nullptr)
        return;
    timeGraphControls.Add(control);
    // The list is walked from its end, so that removing an entry does not shift one that is still
    // to be checked; a control added twice loses both entries.
    control->onDestroy.Subscribe(this, [list = &timeGraphControls, control](const YControlNotifyPayload&) {
        for (int32_t i = list->Count() - 1; i >= 0; --i)
            if ((*list)[i] == control)
                list->RemoveAt(i);
    });
}

void YMetersDisplay::AddMeterView(YMeterSource& record)
{
    auto view = std::make_unique<YLevelMeter>(meters, record);
    view->SetChannels(meters.GetMaximumChannels());
    auto menu = std::make_unique<YMeterContextMenu>(record);
    view->menuEvent.Subscribe(this, [menuOf = menu.get()](const YControlClickPayload& payload) {
        menuOf->Open(payload.control, payload.position);
    });
    // The outer panel takes precedence over the level panel. With neither, the view and its menu
    // are still made, so that indices into both lists match the meters' view records.
    if (YControl* panel = outerPanel != nullptr ? outerPanel : levelPanel)
    {
        const YArray<YLayout*>& layouts = panel->GetLayouts();
        // A panel without a layout gets a stack layout with the first view; later views find that
        // one and join it.
        YLayout* layout = layouts.Count() > 0 ? layouts[layouts.Count() - 1] : new YStackLayout(panel, 1);
        if (YControl* created = view->CreatePanel(panel))
        {
            layout->Add(created);
            layout->Add(new YControl(panel, YString()));
        }
    }
    views.push_back(std::move(view));
    menus.push_back(std::move(menu));
}

void YMetersDisplay::Attach()
{
    meters.displays = this;
    meters.hasModeControl.store(modeControl != nullptr, std::memory_order_relaxed);
    // The views go before the menus, because their menu events hold plain pointers to the menus.
    views.clear();
    menus.clear();
    for (int32_t i = 0; i < meters.GetViewCount(); ++i)
        AddMeterView(meters.GetView(i));
    curveItems.clear();
    if (timeGraphEditor != nullptr)
    {
        for (int32_t i = 0; i < meters.GetCurveCount(); ++i)
            curveItems.emplace_back(AttachToGraph(meters.GetCurve(i), *timeGraphEditor));
        for (int32_t i = 0; i < YMeters::kGuideCount; ++i)
        {
            auto line = std::make_unique<YValueGraph>();
            line->form = YValueGraph::Form::Horizontal;
            // The line works directly on the guide value in the meters, so a drag needs no copying
            // back and the handler below just repaints.
            line->value = &meters.guides[i];
            line->name = YString(kLiteral, "Guide");
            line->name.Append(YString::FromInteger(i).GetRef());
            line->flags = uint8_t(line->flags & ~graph_flags::kShowName);
            line->changeEvent.Subscribe(this, [display = this](const YValueGraphPayload&) { display->RepaintDisplays(); });
            timeGraphEditor->AddGraph(line.get(), false);
            guideLines[i] = std::move(line);
        }
        cursor = std::make_unique<YSweepCursorGraph>(meters);
        timeGraphEditor->AddGraph(cursor.get(), false);
    }
    // Activation comes last, when the views and graph items that the setup updates exist.
    meters.Activate();
    meters.SetupGUI();
}

void YMetersDisplay::SelectMode(uint8_t mode)
{
    meters.SetMode(mode);
    meters.SetupGUI();
}

void YMetersDisplay::SetEnabled(bool on)
{
    meters.enabled.store(on, std::memory_order_relaxed);
    meters.SetupGUI();
}

void YMetersDisplay::RepaintDisplays()
{
    if (levelPanel != nullptr)
        levelPanel->Invalidate();
    if (timeGraphEditor != nullptr)
        timeGraphEditor->Invalidate();
}

bool YMetersDisplay::IsModeControlShown()
{
    // A control squeezed to zero width or height counts as hidden, even if it is marked as shown.
    return modeControl != nullptr && modeControl->size.width > 0 && modeControl->size.height > 0 && modeControl->IsShown();
}

void YMetersDisplay::UpdateViews()
{
    for (const std::unique_ptr<YLevelMeter>& view : views)
        view->UpdateValues();
}

// Both edges belong to the plot, so left 10 and right 309 give a length of 300. Without an editor
// or with an empty plot the previous length stays.
void YMetersDisplay::UpdateHistoryLength()
{
    // One time step per plot column.
    if (timeGraphEditor != nullptr && !timeGraphEditor->plotRect.IsEmpty())
        meters.historyLength = timeGraphEditor->plotRect.right - timeGraphEditor->plotRect.left + 1;
}

void YMetersDisplay::AdvanceCurves()
{
    // The length is taken again on each advance, so a resized plot is followed without a new
    // setup.
    UpdateHistoryLength();
    if (timeGraphEditor != nullptr)
        for (const std::unique_ptr<YMeterCurveGraph>& item : curveItems)
            timeGraphEditor->InvalidateGraph(item.get());
}

void YMetersDisplay::UpdateControls()
{
    const bool on = meters.enabled.load(std::memory_order_relaxed);
    const bool timeGraph = meters.GetMode() != 0;
    // Without a page set none of the controls is touched and the call comes down to the repaint.
    if (pageSet != nullptr)
    {
        if (enabledValue != nullptr)
            *enabledValue = on;
        if (modeControl != nullptr)
        {
            // Off wins over the mode: a disabled meter shows the off page whichever mode is
            // stored.
            const int32_t page = !on ? kOffPage : timeGraph ? kTimeGraphPage : kLevelPage;
            // This runs on every update that lands on the time-graph page, also when the page was
            // already showing. The lock is held over the whole loop, so all sources are realigned
            // to one cursor position.
            if (page == kTimeGraphPage && !meters.processHiddenGraphs.load(std::memory_order_relaxed))
            {
                // The graph continues where the cursor stands.
                YScopedLock hold(meters.lock);
                const int32_t position = meters.GetSweepPosition();
                for (int32_t i = 0; i < meters.GetSourceCount(); ++i)
                    meters.GetSource(i).Realign(position);
            }
            for (int32_t i = 0; i < 3; ++i)
                if (pages[i] != nullptr)
                    pages[i]->SetVisible(i == page);
        }
        for (YControl* control : enableControls)
            if (control != nullptr)
                control->SetEnabled(on);
        // These controls need both conditions: they stay disabled with the level bars even while
        // the meters are on.
        if (modeControl != nullptr)
            YControl::SetControlsEnabled(timeGraphControls, on && timeGraph);
        if (pages[kLevelPage] != nullptr)
            pages[kLevelPage]->Relayout();
    }
    RepaintDisplays();
}

void YMetersDisplay::SetupDisplays()
{
    if (timeGraphEditor != nullptr)
    {
        SetupAxis(*timeGraphEditor, leftScale, false);
        SetupAxis(*timeGraphEditor, rightScale, true);
        timeGraphEditor->Relayout();
        UpdateHistoryLength();
    }
    // The axes and the history length above are set in any case; the views and curve styles wait
    // until the meters are active.
    if (!meters.active.load(std::memory_order_relaxed))
        return;
    for (const std::unique_ptr<YLevelMeter>& view : views)
        view->UpdateLayout();
    for (const std::unique_ptr<YMeterCurveGraph>& item : curveItems)
        UpdateMeterCurveStyle(meters, item->GetCurve(), *item, timeGraphEditor);
    if (pages[kLevelPage] != nullptr)
        pages[kLevelPage]->Relayout();
}

} // namespace corvale
