/*
 * Builds and runs the popup menu for an envelope graph. The constructor lays out switches and
 * buttons whose starting state comes from the envelope and from the list of target points it is
 * given, and subscribes their handlers. Handlers that edit points do so at once, mainly through a
 * shared helper that takes the envelope lock, makes the change, releases the lock and then
 * notifies the graph and repaints its editor. Inserting and clearing work differently: their
 * buttons carry a result value, and the work is done after the window has returned it. The target
 * list belongs to the caller, so an edit that replaces or removes points must refresh it, empty it
 * or close the menu.
 */
#include "gui/graphs/envelopes/YEnvelopeGraphMenu.h"

#include "dsp/envelopes/YEnvelopePoint.h"
#include "core/YErrorReporting.h"
#include "core/strings/YFormatter.h"
#include "core/numbers/YRandomGenerator.h"
#include "core/threads/YScopedLock.h"
#include "dsp/envelopes/YEnvelope.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YControlItem.h"
#include "gui/controls/YListItem.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/definitions/YDialogButtons.h"
#include "gui/graphs/envelopes/YEnvelopeCsv.h"
#include "gui/graphs/envelopes/YEnvelopeGraph.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/graphs/envelopes/YGraphExpressionDialog.h"
#include "gui/graphs/envelopes/YSampleLevelAnalyzer.h"
#include "gui/graphs/envelopes/YStepSequenceEditor.h"
#include "gui/standard/buttons/YCheckBox.h"
#include "gui/standard/containers/YPanel.h"
#include "gui/standard/lists/YPopupMenu.h"
#include "gui/standard/lists/YPresetManagerControls.h"
#include "gui/standard/edits/YSelector.h"
#include "module/YExpressionHelp.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvale
{

namespace
{

// Indexed by the type constants, so the names must stay in their order. The type selector adds its
// options in the same order, and its selection index is stored as the point's type.
const char* const kEnvelopeMenuTypeNames[YEnvelopePoint::kTypeCount] = {
    "Mode 1",   "Mode 2", "Mode 3", "Free 1", "Double 1",  "Double 2", "Smooth 1",
    "Smooth 2", "Stairs", "Pulses", "Saw",    "Triangles", "Sines"};

constexpr uint8_t kEnvelopeMenuAlignment = 0x18;
constexpr int32_t kEnvelopeMenuTop = 2;
constexpr int32_t kEnvelopeMenuRight = 1;
constexpr int32_t kEnvelopeMenuButtonFont = 4;
constexpr int32_t kEnvelopeMenuGridIconX = 56;
constexpr int32_t kEnvelopeMenuGridIconY = 57;
constexpr int32_t kEnvelopeMenuCaptionType = 2;

const char* const kEnvelopeMenuSnapDescription = "In snap to grid mode most operations are moved to the nearest grid.";
const char* const kEnvelopeMenuCsvFormat =
    "<p>The file holds one point per line: its x and y separated by a semicolon (a comma or a tab "
    "are read as well), for example:<p>0.275;0.2<p>0.438;0.5<p>0.775;0.67";

// A caption of formatted text: the title in bold, then the description in a paragraph.
YSharedCaption EnvelopeMenuTitledCaption(const char* title, const char* description)
{
    YSharedCaption caption;
    caption.Edit().SetMarkup(YFormatter("<p><b>{0}</b><p>{1}").AddString(YString(title)).AddString(YString(description)).GetResult());
    return caption;
}

YString EnvelopeMenuHelp(const char* name, const char* text)
{
    return YFormatter("<name>{0}</name> {1}").AddString(YString(name)).AddString(YString(text)).GetResult();
}

// Runs a handler's body; a YException is swallowed, anything else is logged under the name.
template <typename Body>
void EnvelopeMenuGuard(const char* logName, Body&& body)
{
    GuardedCall(logName, 0, [&] {
        body();
        return 0;
    });
}

} // namespace

// Keeps pointers to the graph, its envelope and the caller's target list, all of which must
// outlive the menu; the click position is copied. The list has to be filled beforehand, since the
// captions, rows and panels are built from it.
YEnvelopeGraphMenu::YEnvelopeGraphMenu(YGraphEditor* parentEditor, YEnvelopeGraph* menuGraph,
                                       const int32_t clickPosition[2], YArray<YEnvelopePoint*>* targetList,
                                       bool canInsert)
    : YPopupWindow(parentEditor, YString(kLiteral, "EnvelopeMenu")), parent(parentEditor),
      envelope(menuGraph->Envelope), graph(menuGraph), targets(targetList),
      click{clickPosition[0], clickPosition[1]}
{
    SetEnvelopeTarget(presetManager, graph, this);
    SetHelp(YString(kLiteral, "<name>Envelope graph menu</name> provides additional features which are used to edit "
                              "the graph. Open the menu using right mouse button in the graph. Please note that if "
                              "you select some points in the graph, or click on a point for example, the menu will "
                              "be different and will cover only those features related to the selected set of "
                              "points."));
    CreateRandomButton(presetManager, this, false);
    CreatePresetBar(presetManager, this, true, false, true, true);
    CreateClipboardButtons(presetManager, this);
    // Loading a preset runs the same handler as the switches, which also gathers the targets
    // again.
    presetManager.PresetLoaded.Subscribe(this, [this](const YPresetManagerEventPayload&) { OnGlobalChange(); });

    const int32_t count = targets->Count();
    for (int32_t i = 0; i < count; ++i)
        if (((*targets)[i]->flags & YEnvelopePoint::kFixed) != 0)
            ++lockedCount;

    // The test for all points comes first, so the single point of a one-point envelope is titled
    // as all points.
    if (count == envelope->GetPointCount())
        SetCaption(YString(kLiteral, "Properties of all points"), kEnvelopeMenuCaptionType);
    else if (count == 1)
        SetCaption(YString(kLiteral, "Point properties"), kEnvelopeMenuCaptionType);
    else
        SetCaption(YFormatter("Properties of {0} points").AddInteger(count).GetResult(), kEnvelopeMenuCaptionType);

    AddCloseButton(*this, YSharedCaption());
    BuildRows(canInsert);
    // Both panels take their starting state from the first target, so they need a list that is not
    // empty.
    if (count > 0)
    {
        BuildCurvaturePanel();
        BuildSmoothingPanel();
    }
}

// The handlers capture this, so they are unsubscribed before the menu's members go away.
YEnvelopeGraphMenu::~YEnvelopeGraphMenu() { UnsubscribeAll(); }

// Fills the menu row by row. What appears depends on the click and on the number of targets:
// inserting needs canInsert, clearing and the point edits need at least one target, and
// distributing needs three, because its two outer points stay where they are.
void YEnvelopeGraphMenu::BuildRows(bool canInsert)
{
    const int32_t count = targets->Count();
    auto row = [this] { return new YSideLayout(this, kEnvelopeMenuTop); };
    auto titledBox = [this](YLayout* layout, const char* name, const char* title, const char* description,
                            bool on) {
        // The box only gets a starting state here. OnGlobalChange and OnLockChange carry later
        // changes back to the envelope and its points.
        auto* box = new YCheckBox(this, YString(name), EnvelopeMenuTitledCaption(title, description),
                                  YBoolReference::StartValue(on));
        layout->Add(box);
        return box;
    };
    auto button = [this](YLayout* layout, const char* name, const char* caption, const char* help, bool large) {
        auto* made = new YButton(this, YString(name), YSharedCaption(caption, kEnvelopeMenuAlignment));
        if (large)
            made->SetFont(kEnvelopeMenuButtonFont);
        if (help != nullptr)
            made->SetHelp(EnvelopeMenuHelp(caption, help));
        layout->Add(made);
        return made;
    };
    auto onClick = [this](YButton* made, void (YEnvelopeGraphMenu::*handler)()) {
        made->onClick.Subscribe(this, [this, handler](const YButtonValuePayload&) { (this->*handler)(); });
    };

    YLayout* first = row();
    drawingModeBox = titledBox(first, "DrawingMode", "Drawing mode",
                               "Drawing mode hides smoothing and curvatures and lets you draw the shape.",
                               envelope->DrawingMode != 0);
    drawingModeBox->onChange.Subscribe(this, [this](const YControlNotifyPayload&) { OnGlobalChange(); });
    // Shown as on only if every target is fixed: with 2 of 3 it is off, and switching it on fixes
    // all three.
    lockedBox = titledBox(first, "Locked", "Locked", "Locked points cannot be moved or changed.", lockedCount == count);
    lockedBox->onChange.Subscribe(this, [this](const YControlNotifyPayload&) { OnLockChange(); });

    YLayout* second = row();
    const char* const snapHelp = "activates the snap to grid feature. Alternatively you can press <control>Alt</control> "
                                 "while dragging a point or selection.";
    // Each snap box holds a small button that opens the choice of grid divisions for the same
    // axis. This lambda may capture by reference since it is used only inside BuildRows; the
    // handlers in it take axis by value because they run later.
    auto snapBox = [&](const char* name, const char* title, bool on, const char* gridName, int32_t icon,
                       int32_t axis) {
        YCheckBox* box = titledBox(second, name, title, kEnvelopeMenuSnapDescription, on);
        box->SetHelp(EnvelopeMenuHelp(title, snapHelp));
        box->onChange.Subscribe(this, [this](const YControlNotifyPayload&) { OnGlobalChange(); });
        auto* grid = new YButton(box, YString(gridName), YSharedCaption(nullptr, icon, 0));
        (new YSideLayout(box, kEnvelopeMenuRight))->Add(grid);
        grid->onClick.Subscribe(this, [this, axis](const YButtonValuePayload&) { OnGridButton(axis); });
        return std::pair{box, grid};
    };
    snapXBox = snapBox("SnaptogridX", "Snap to grid X", envelope->SnapToGridX != 0, "SnapX", kEnvelopeMenuGridIconX, 0)
                   .first;
    auto [boxY, gridY] =
        snapBox("SnaptogridY", "Snap to grid Y", envelope->SnapToGridY != 0, "SnapY", kEnvelopeMenuGridIconY, 1);
    snapYBox = boxY;
    gridY->SetHelp(EnvelopeMenuHelp("Snap", "button activates the snap to grid feature. Alternatively you can press "
                                            "<control>Alt</control> while dragging a point or selection."));

    YLayout* third = row();
    if (canInsert)
    {
        YButton* insert = button(third, "Insert", "Insert points", nullptr, true);
        insert->SetHelp(EnvelopeMenuHelp("Insert point", "button creates a point at mouse position."));
        // No handler is subscribed: the value comes back as the menu's result, and CarryOut adds
        // the point after that. Clear points works the same way. The insert button is off once the
        // envelope holds MaxPoints points.
        insert->modalValue = kResultInsert;
        insert->SetEnabled(envelope->GetPointCount() < graph->MaxPoints);
    }
    YButton* steps = button(third, "StepSequencer", "Step sequencer",
                            "button generates the envelope from step sequencer.", true);
    onClick(steps, &YEnvelopeGraphMenu::OnStepSequencer);
    if (count >= 1)
    {
        YButton* clear = button(third, "", "Clear points", "button deletes all points.", true);
        clear->modalValue = kResultClear;
        clear->SetEnabled(envelope->GetPointCount() > graph->MinPoints);
    }

    YLayout* fourth = row();
    if (count >= 3)
        onClick(button(fourth, "", "Distribute points", "button makes all points equally spaced.", false),
                &YEnvelopeGraphMenu::OnDistribute);
    if (count >= 1)
    {
        onClick(button(fourth, "", "Randomize", "button slightly modifies the Y coordinates.", false),
                &YEnvelopeGraphMenu::OnRandomize);
        onClick(button(fourth, "", "Mirror X", "button inverts the X coordinates of all points.", false),
                &YEnvelopeGraphMenu::OnInvertX);
        onClick(button(fourth, "", "Mirror Y", "button inverts the Y coordinates of all points.", false),
                &YEnvelopeGraphMenu::OnInvertY);
    }
    YButton* exportCsv = button(fourth, "", "Export CSV", nullptr, false);
    YString exportHelp("<name>Export CSV</name> feature lets you export the graph to a CSV file.");
    exportHelp += kEnvelopeMenuCsvFormat;
    exportCsv->SetHelp(exportHelp);
    exportCsv->onClick.Subscribe(this, [this](const YButtonValuePayload&) { ExportGraphCSV(*this); });
    YButton* importCsv = button(fourth, "", "Import CSV", nullptr, false);
    YString importHelp("<name>Import CSV</name> feature lets you select a CSV file and imports the graph points from it.");
    importHelp += kEnvelopeMenuCsvFormat;
    importCsv->SetHelp(importHelp);
    importCsv->onClick.Subscribe(this, [this](const YButtonValuePayload&) { ImportGraphCSV(*this); });
    YButton* expression = button(fourth, "", "Expression evaluator", nullptr, false);
    YString expressionHelp(kLiteral, "<name>Expression evaluator</name> lets you generate points based on a "
                                     "mathematic formula. The only input variable is 'x', so as an example you may "
                                     "write 'ln(x^3 + 1) - sin(x*x)'.<p><p>");
    expressionHelp.Append(YExpressionHelp::GetText().GetRef());
    expression->SetHelp(expressionHelp);
    expression->onClick.Subscribe(this, [this](const YButtonValuePayload&) { ShowGraphExpressionDialog(*this); });
    YButton* analyse = button(fourth, "", "Analyse audio",
                              "lets you analyse a portion of an audio file at specified intervals, extract its level "
                              "envelope and use those levels to construct the graph's curve.",
                              false);
    analyse->onClick.Subscribe(this, [this](const YButtonValuePayload&) { ConvertAudioLevelCommand(this, graph); });
}

void YEnvelopeGraphMenu::BuildCurvaturePanel()
{
    // The icons are drawn before the options are added, as each option is given the address of its
    // icon. They are members of the menu, so the addresses stay valid as long as the menu exists.
    for (int32_t type = 0; type < YEnvelopePoint::kTypeCount; ++type)
        DrawTypeIcon(typeIcons[type], type);
    const YEnvelopePoint& first = *(*targets)[0];

    auto* panel = new YPanel(this, YString(kLiteral, "Curvature"), true);
    panel->SetCaption(YString(kLiteral, "Curvature"), 1);
    (new YSideLayout(this, kEnvelopeMenuTop))->Add(panel);

    typeSelector = new YSelector(panel, YString(kLiteral, "Value"), nullptr, false);
    for (int32_t type = 0; type < YEnvelopePoint::kTypeCount; ++type)
    {
        YSharedCaption caption(kEnvelopeMenuTypeNames[type], kEnvelopeMenuAlignment);
        caption.Edit().SetAlphaMask(&typeIcons[type], 0);
        typeSelector->AddOption(caption);
    }
    // The selector shows the first target's type even if the others differ; a later choice is
    // given to all targets. The clamp keeps an unexpected type within the list of options.
    typeSelector->SetSelection(std::clamp(first.type, 0, YEnvelopePoint::kTypeCount - 1), false);
    typeSelector->onChange.Subscribe(this, [this](const YControlNotifyPayload&) { OnCurvatureChange(); });
    (new YSideLayout(panel, kEnvelopeMenuTop))->Add(typeSelector);

    auto* clear = new YButton(panel, YString(kLiteral, "Clear"),
                              EnvelopeMenuTitledCaption("Clear curvature",
                                                        "Sets the curvature to the default value, a straight line."));
    clear->onClick.Subscribe(this, [this](const YButtonValuePayload&) { OnClearCurvature(); });
    (new YSideLayout(panel, kEnvelopeMenuTop))->Add(clear);

    integralItem = new YControlItem(panel, YString(kLiteral, "IntegralCurvature"),
                                    YSharedCaption("Integral curvature", kEnvelopeMenuAlignment),
                                    YControlItem::kFlagCheckable | YControlItem::kFlagShown);
    integralItem->help = EnvelopeMenuHelp(
        "Integral curvature",
        "makes the multi-curvature modes such as rectangles always have an integral number of items, e.g. 1, 2, 3, "
        "... rectangles. If you disable this, it will be also possible to have for example 2.3 rectangles, which "
        "will however cause a discontinuity.");
    integralItem->SetChecked((first.flags & YEnvelopePoint::kWholeRepeats) != 0);
    integralItem->onChange.Subscribe(this, [this](const YControlItemPayload&) { OnIntegralCurvature(); });
    panel->AddItem(integralItem);
}

void YEnvelopeGraphMenu::BuildSmoothingPanel()
{
    const YEnvelopePoint& first = *(*targets)[0];
    auto* panel = new YPanel(this, YString(kLiteral, "Smoothing"), true);
    panel->SetCaption(YString(kLiteral, "Smoothing"), 1);
    (new YSideLayout(this, kEnvelopeMenuTop))->Add(panel);

    // Ties a checkable item to its handler. The starting state comes from the first target while
    // the handler writes to all of them, so a mixed group becomes uniform once the item is
    // switched.
    auto item = [&](const char* name, const char* caption, bool on, void (YEnvelopeGraphMenu::*handler)(),
                    const char* help) {
        auto* made = new YControlItem(panel, YString(name), YSharedCaption(caption, kEnvelopeMenuAlignment),
                                      YControlItem::kFlagCheckable | YControlItem::kFlagShown);
        made->help = EnvelopeMenuHelp(caption, help);
        made->SetChecked(on);
        made->onChange.Subscribe(this, [this, handler](const YControlItemPayload&) { (this->*handler)(); });
        panel->AddItem(made);
        return made;
    };
    lockSidesItem = item("LockSides", "Lock sides", (first.flags & YEnvelopePoint::kSymmetricSmoothing) != 0,
                         &YEnvelopeGraphMenu::OnLockSidesChange, "makes the smoothing factor equal on both sides.");
    proportionalItem = item("Proportional", "Proportional", (first.flags & YEnvelopePoint::kCenteredSmoothing) != 0,
                            &YEnvelopeGraphMenu::OnProportionalChange,
                            "makes the smoothing area size defined by the smaller side.");
    // smoothingType is a field of its own, not a bit in flags, so it is tested against 0 and its
    // handler sets it directly.
    fasterItem = item("FasterSmoothness", "Faster smoothing", first.smoothingType != 0,
                      &YEnvelopeGraphMenu::OnSmoothnessCheckChange,
                      "enables slightly faster algorithm, which can however often cause unnecessary curving.");

    auto* clear = new YButton(panel, YString(kLiteral, "Clear"),
                              EnvelopeMenuTitledCaption("Clear smoothing",
                                                        "Sets the smoothing length to zero, thus smoothing is "
                                                        "disabled."));
    clear->onClick.Subscribe(this, [this](const YButtonValuePayload&) { OnClearSmoothing(); });
    (new YSideLayout(panel, kEnvelopeMenuTop))->Add(clear);
}

// --- Type icons ------------------------------------------------------------------------------------

namespace
{

// The curve of a segment type at x in [0, 1] for its icon (column j = 42 x).
double EnvelopeMenuIconValue(int32_t type, double x, int32_t j)
{
    // The position arrives twice, as x for the plain curves and as column j for the repeating
    // ones. Stairs and pulses do not come here, because DrawTypeIcon draws them from fixed
    // corners.
    switch (type)
    {
    case YEnvelopePoint::kQuadratic:
        return x * x;
    case YEnvelopePoint::kQuartic:
        return x * x * x * x;
    case YEnvelopePoint::kPower:
        // The exponents are reciprocals of each other, so the curve satisfies (1 - v)^n + x^n = 1:
        // it hugs the bottom edge and then climbs along the right one. The max keeps pow from
        // getting a negative base, which would give a result that is not a number.
        return 1.0 - std::pow(std::max(0.0, 1.0 - std::pow(x, 14.879731724872837)), 0.06720551273974976);
    case YEnvelopePoint::kQuadraticBezier:
    {
        // From (0, 0) to (1, 1) bent towards the control point (1, 0).
        const double t = 1.0 - std::sqrt(std::max(0.0, 1.0 - x));
        // The curve has x = 2t - t * t and y = t * t; the line above solves the first for t. For x
        // = 0.75 that is 1 - sqrt(0.25) = 0.5, and the value is 0.25.
        return t * t;
    }
    case YEnvelopePoint::kQuarticPair:
        // Two parabola halves meeting at 0.5, the second being the first turned by half a circle:
        // x = 0.25 gives 0.125 and x = 0.75 gives 0.875.
        return x < 0.5 ? 0.5 * (2 * x) * (2 * x) : 1.0 - 0.5 * (2 - 2 * x) * (2 - 2 * x);
    case YEnvelopePoint::kPowerPair:
        return x < 0.5 ? 0.5 * std::pow(2 * x, 4.0) : 1.0 - 0.5 * std::pow(2 - 2 * x, 4.0);
    case YEnvelopePoint::kSmoothSlopes:
        // Flat at both ends.
        return x * x * (3.0 - 2.0 * x);
    case YEnvelopePoint::kSmoothPoints:
        // Slope 2 at both ends.
        return ((2.0 * x - 3.0) * x + 2.0) * x;
    case YEnvelopePoint::kSaw:
    {
        // A tooth is 14 columns wide, so 42 columns hold three. The value climbs to 13 / 14 and
        // falls back to 0 at j = 14.
        const double t = j / 14.0;
        return t - std::floor(t);
    }
    case YEnvelopePoint::kTriangles:
    {
        // 42 / 16.8 = 2.5 triangles. The value is 0 where a period starts and 1 in its middle, so
        // the icon begins at the bottom and ends on a climb.
        const double t = j / 16.8;
        return 1.0 - std::fabs(2.0 * (t - std::floor(t)) - 1.0);
    }
    default:
        // The factor times 42 is five times pi, which makes two and a half waves. Subtracting pi /
        // 2 lets the curve start at its lowest value, 0.5 - 0.5 = 0.
        return 0.5 + 0.5 * std::sin(0.3739991254273563 * j - std::numbers::pi / 2);
    }
}

void EnvelopeMenuPolyline(YAlphaMask& icon, std::initializer_list<YPointF> points)
{
    // Points into the caller's initializer list, whose elements live until the call is over. It is
    // null for the first point, which has no line leading to it.
    const YPointF* previous = nullptr;
    for (const YPointF& point : points)
    {
        if (previous != nullptr)
            icon.DrawAntialiasedLine(*previous, point, 255);
        previous = &point;
    }
}

} // namespace

// Draws the curve into a square from pixel 3 to 45 on both axes: value v at column j lands on x =
// j + 3 and y = 45 - 42 * v, so v = 1 is at the top.
void YEnvelopeGraphMenu::DrawTypeIcon(YAlphaMask& icon, int32_t type)
{
    icon.SetSize(kTypeIconSize, kTypeIconSize);
    icon.Fill(0);
    // Stairs and pulses have upright edges, which one value per column cannot show, so their
    // corners are listed. A tread is 42 / 4 = 10.5 pixels wide.
    if (type == YEnvelopePoint::kStairs)
    {
        EnvelopeMenuPolyline(icon, {{3, 45}, {13.5f, 45}, {13.5f, 31.14f}, {24, 31.14f}, {24, 17.28f},
                                    {34.5f, 17.28f}, {34.5f, 3}, {45, 3}});
        return;
    }
    if (type == YEnvelopePoint::kPulses)
    {
        EnvelopeMenuPolyline(icon, {{3, 45}, {3, 3}, {13.5f, 3}, {13.5f, 45}, {24, 45}, {24, 3}, {34.5f, 3},
                                    {34.5f, 45}, {45, 45}, {45, 3}});
        return;
    }
    const bool disc = type == YEnvelopePoint::kQuadratic || type == YEnvelopePoint::kQuartic ||
                      type == YEnvelopePoint::kPower || type == YEnvelopePoint::kQuarticPair ||
                      type == YEnvelopePoint::kPowerPair;
    YPointF previous{3, 45};
    for (int32_t j = 1; j <= 41; ++j)
    {
        const double v = EnvelopeMenuIconValue(type, j / 42.0, j);
        const YPointF next{float(j + 3), float(45 - 42 * v)};
        if (std::fabs(next.x - previous.x) >= 1e-10 || std::fabs(next.y - previous.y) >= 1e-10)
        {
            icon.DrawAntialiasedLine(previous, next, 255);
            previous = next;
        }
        if (disc && j == 21)
            icon.AddCircle(YPoint{24, int32_t(45 - 42 * v)}, 2, 255);
    }
    // At column 41 this curve has only reached about 0.08, so nearly all of its climb is in this
    // last line to the corner.
    if (type == YEnvelopePoint::kPower)
        icon.DrawAntialiasedLine(previous, YPointF{45, 3}, 255);
    if (type == YEnvelopePoint::kQuadraticBezier)
        icon.AddCircle(YPoint{45, 37}, 2, 255);
}

// --- Running -------------------------------------------------------------------------------------

void YEnvelopeGraphMenu::ExecuteMenu()
{
    EnvelopeMenuGuard("YEnvelopeGraphMenu::ExecuteMenu", [this] { CarryOut(PlaceAtCursor()); });
}

// Does the work of the buttons that close the menu with a result. Any other result needs nothing
// more here; the step sequencer, for one, has made its edit before the window closes.
void YEnvelopeGraphMenu::CarryOut(int32_t result)
{
    if (result == kResultClear)
    {
        {
            YScopedLock hold(graph->GetEnvelopeLock());
            for (int32_t i = 0; i < targets->Count(); ++i)
            {
                YEnvelopePoint* target = (*targets)[i];
                // Points locked on either axis are kept.
                if ((target->flags & (YEnvelopePoint::kLockedX | YEnvelopePoint::kLockedY)) != 0)
                    continue;
                // The index is looked up anew for each target, since a removal shifts the points
                // after it.
                envelope->RemovePoint(envelope->GetPoints().IndexOf(target), false, true);
            }
        }
        // The removed points are gone: the list must not name them any more.
        targets->Clear();
        NotifyChanged();
    }
    else if (result == kResultInsert)
    {
        // The mouse's state is borrowed for the insertion and reset afterwards, so that nothing of
        // it carries over into the next mouse move. The point goes where the menu was opened, not
        // where the cursor is now.
        YEnvelopeGraph::PointerState& pointer = graph->GetPointer(0);
        graph->AddPointAt(*parent, pointer, click[0], click[1], 0, false);
        pointer.Reset();
    }
}

// Callers release the envelope lock before this call, so whoever is notified does not run under
// it.
void YEnvelopeGraphMenu::NotifyChanged()
{
    graph->NotifyEnvelopeChanged();
    parent->Invalidate();
}

// Runs edit under the lock and notifies once the inner block has released it. If edit throws, the
// scope still releases the lock, the notification is skipped and the guard deals with the
// exception. A plain return inside edit does not skip the notification.
template <typename Edit>
void YEnvelopeGraphMenu::EditPoints(const char* logName, Edit&& edit)
{
    EnvelopeMenuGuard(logName, [&] {
        {
            YScopedLock hold(graph->GetEnvelopeLock());
            edit();
        }
        NotifyChanged();
    });
}

// Serves the switches stored as a bit in flags. Only the given bit is touched, so the locks, the
// selection and the other options of a target stay as they are.
void YEnvelopeGraphMenu::SetTargetFlag(const char* logName, uint8_t flag, bool on)
{
    EditPoints(logName, [&] {
        for (int32_t i = 0; i < targets->Count(); ++i)
        {
            YEnvelopePoint& point = *(*targets)[i];
            point.flags = on ? uint8_t(point.flags | flag) : uint8_t(point.flags & ~flag);
        }
    });
}

// --- Global switches -------------------------------------------------------------------------------

void YEnvelopeGraphMenu::OnGlobalChange()
{
    // Copies the states of all the boxes, whichever of them changed, then lets the graph fill the
    // caller's list again. From here on the handlers act on the points CollectTargetPoints picks,
    // which need not be the ones under the click that opened the menu.
    EnvelopeMenuGuard("YEnvelopeGraphMenu::OnGlobalChange", [this] {
        envelope->DrawingMode = drawingModeBox->IsChecked() ? 1 : 0;
        if (snapXBox != nullptr)
            envelope->SnapToGridX = snapXBox->IsChecked() ? 1 : 0;
        if (snapYBox != nullptr)
            envelope->SnapToGridY = snapYBox->IsChecked() ? 1 : 0;
        parent->Invalidate();
        graph->CollectTargetPoints(*targets);
    });
}

void YEnvelopeGraphMenu::OnLockChange()
{
    SetTargetFlag("YEnvelopeGraphMenu::OnLockChange", YEnvelopePoint::kFixed, lockedBox->IsChecked());
}

// Returns -1 if the menu was dismissed, 0 for Disable, or the chosen number from 3 to 16. The
// caller must tell -1 and 0 apart: the first keeps the present setting, the second is stored.
int32_t YEnvelopeGraphMenu::ChooseGridDivisions(int32_t current)
{
    YPopupMenu menu(this, YString(kLiteral, "GridMenu"));
    auto add = [&](const YString& text, int32_t value) {
        auto* item = new YListItem(YSharedCaption(text, kEnvelopeMenuAlignment), value);
        item->SetCheck(value == current ? 1 : 0);
        menu.GetMenuItems().Add(item);
    };
    add(YString(kLiteral, "Disable"), 0);
    for (int32_t n = 3; n <= 16; ++n)
        add(YString::FromInteger(n), n);
    menu.Actualise();
    if (menu.ShowModal(YPoint{}) != 1 || menu.chosenValue < 0)
        return -1;
    return menu.chosenValue < 3 ? 0 : menu.chosenValue;
}

void YEnvelopeGraphMenu::OnGridButton(int32_t axis)
{
    EnvelopeMenuGuard("YEnvelopeGraphMenu::OnGridButton", [this, axis] {
        int32_t& units = axis == 0 ? envelope->OverrideUnitsX : envelope->OverrideUnitsY;
        const int32_t chosen = ChooseGridDivisions(units);
        if (chosen < 0)
            return;
        // Writes through the reference into the envelope's field, and has to come before
        // ApplyGridDivisions so that the new number is in place by then.
        units = chosen;
        graph->ApplyGridDivisions(*parent);
        parent->Invalidate();
    });
}

// --- Commands --------------------------------------------------------------------------------------

void YEnvelopeGraphMenu::OnStepSequencer()
{
    EnvelopeMenuGuard("YEnvelopeGraphMenu::OnStepSequencer", [this] {
        // A negative StepCount marks step data that have not been set up yet, which then start as
        // eight steps at the envelope's ownerValue. They are kept in the graph, so a later opening
        // finds the values of the last one.
        if (graph->StepCount < 0)
        {
            graph->StepCount = 8;
            std::fill(std::begin(graph->StepValues), std::end(graph->StepValues),
                      double(float(envelope->ownerValue)));
        }
        // The window edits the graph's StepCount and StepValues in place, in the envelope's range.
        YStepSequenceEditor editor(this, YString(kLiteral, "EnvelopeStepSequencerEditor"),
                                   YString(kLiteral, "Step sequencer"), &graph->StepCount, graph->StepValues,
                                   nullptr);
        YStepGraph& steps = editor.GetStepGraph();
        steps.minimum = envelope->minY;
        steps.maximum = envelope->maxY;
        steps.defaultValue = envelope->ownerValue;
        if (editor.Run() != 1)
            return;
        ApplyStepSequence();
        // The target list still names points that ApplyStepSequence has taken out of the envelope,
        // so the menu must not stay open.
        CloseWindow(kResultStepSequencer);
    });
}

// Replaces all points with a staircase. n steps need n + 1 points, spread evenly from minX to
// maxX, with the last value used twice: four steps over 0 to 1 give x = 0, 0.25, 0.5, 0.75 and 1
// with the values v0, v1, v2, v3 and v3.
void YEnvelopeGraphMenu::ApplyStepSequence()
{
    EditPoints("YEnvelopeGraphMenu::OnStepSequencer", [this] {
        const int32_t count = envelope->GetPointCount();
        // The x locks of the outer points are noted before the list is cleared and put on the new
        // ends afterwards. If there was just one old point, only the first end inherits its lock.
        const uint8_t firstFixed = count > 0 ? uint8_t(envelope->GetPoint(0)->flags & YEnvelopePoint::kLockedX) : 0;
        const uint8_t lastFixed =
            count >= 2 ? uint8_t(envelope->GetPoint(count - 1)->flags & YEnvelopePoint::kLockedX) : 0;
        envelope->GetPoints().Clear();
        envelope->IncreaseChangeCounter();
        // Kept between 1 and the size of StepValues, so the division by n is defined, no value is
        // read past the array, and the first and last points are two different ones.
        const int32_t n = std::clamp(graph->StepCount, 1, int32_t(std::size(graph->StepValues)));
        for (int32_t i = 0; i <= n; ++i)
        {
            auto* point = new YEnvelopePoint(envelope->minX + i * (envelope->maxX - envelope->minX) / n,
                                             graph->StepValues[std::min(i, n - 1)], 0.0);
            point->type = YEnvelopePoint::kStairs;
            envelope->AddPoint(point);
        }
        YEnvelopePoint& first = *envelope->GetPoint(0);
        first.flags = uint8_t((first.flags & ~YEnvelopePoint::kLockedX) | firstFixed);
        YEnvelopePoint& last = *envelope->GetPoint(n);
        last.flags = uint8_t((last.flags & ~YEnvelopePoint::kLockedX) | lastFixed);
    });
}

// Spaces the inner targets evenly between the first and last of the list: five targets from x =
// 0.2 to 1.0 put the inner ones at 0.4, 0.6 and 0.8. Sorting follows because a moved target may
// have passed a point that is not in the list.
void YEnvelopeGraphMenu::OnDistribute()
{
    EditPoints("YEnvelopeGraphMenu::OnDistribute", [this] {
        const int32_t n = targets->Count();
        if (n >= 3)
        {
            const double x0 = (*targets)[0]->x;
            const double x1 = (*targets)[n - 1]->x;
            for (int32_t i = 1; i <= n - 2; ++i)
                (*targets)[i]->x = x0 + i * (x1 - x0) * (1.0 / (n - 1));
        }
        envelope->SortPoints();
    });
}

// Shifts each point of the envelope whose y is not locked by up to a tenth of the y range, up or
// down; the target list is not consulted.
void YEnvelopeGraphMenu::OnRandomize()
{
    EditPoints("YEnvelopeGraphMenu::OnRandomize", [this] {
        const double d = (envelope->maxY - envelope->minY) * 0.1;
        for (int32_t i = 0; i < envelope->GetPointCount(); ++i)
        {
            YEnvelopePoint& point = *envelope->GetPoint(i);
            if ((point.flags & YEnvelopePoint::kLockedY) != 0)
                continue;
            // A draw of the highest 32-bit number is turned into 0, so the factor below runs from
            // -1 to just under 1. In a range of 0 to 1, a draw of 0 lowers the point by 0.1.
            uint32_t u = YRandomGenerator::DrawUInt32();
            if (u == 4294967295u)
                u = 0;
            point.y += d * (u * 2.0 / 4294967295.0 - 1.0);
        }
        envelope->SortPoints();
        envelope->Update();
    });
}

// Mirrors x inside the range: from 20 to 100, a point at 30 goes to 100 - 30 + 20 = 90. EditPoints
// is not used because the targets must be gathered again between releasing the lock and notifying:
// the sort reverses mirrored points, so the list's order is out of date.
void YEnvelopeGraphMenu::OnInvertX()
{
    EnvelopeMenuGuard("YEnvelopeGraphMenu::OnInvertX", [this] {
        {
            YScopedLock hold(graph->GetEnvelopeLock());
            const int32_t n = targets->Count();
            for (int32_t i = 0; i < n; ++i)
            {
                YEnvelopePoint& point = *(*targets)[i];
                if ((point.flags & YEnvelopePoint::kLockedX) == 0)
                    point.x = envelope->maxX - point.x + envelope->minX;
            }
            // If both outer targets are locked in x they stay in place, and swapping their y
            // values mirrors the ends instead.
            if (n >= 2 && ((*targets)[0]->flags & YEnvelopePoint::kLockedX) != 0 &&
                ((*targets)[n - 1]->flags & YEnvelopePoint::kLockedX) != 0)
                std::swap((*targets)[0]->y, (*targets)[n - 1]->y);
            envelope->SortPoints();
            envelope->Update();
        }
        OnGlobalChange();
        NotifyChanged();
    });
}

// Reflects y about the middle of the range, so 0.3 in a range of 0 to 1 becomes 0.7. No sort is
// needed, as x is untouched.
void YEnvelopeGraphMenu::OnInvertY()
{
    EditPoints("YEnvelopeGraphMenu::OnInvertY", [this] {
        for (int32_t i = 0; i < targets->Count(); ++i)
        {
            YEnvelopePoint& point = *(*targets)[i];
            if ((point.flags & YEnvelopePoint::kLockedY) == 0)
                point.y = envelope->maxY - point.y + envelope->minY;
        }
    });
}

// --- Segment properties ------------------------------------------------------------------------------

void YEnvelopeGraphMenu::OnCurvatureChange()
{
    EditPoints("YEnvelopeGraphMenu::OnCurvatureChange", [this] {
        // The position in the selector is the type number. The clamp turns an index below 0 into
        // type 0.
        const int32_t type = std::clamp(typeSelector->GetSelection(), 0, YEnvelopePoint::kTypeCount - 1);
        for (int32_t i = 0; i < targets->Count(); ++i)
            (*targets)[i]->type = type;
    });
}

// Sets the same zeros as a double click on the curvature handle in the graph. The curve type
// stays.
void YEnvelopeGraphMenu::OnClearCurvature()
{
    EditPoints("YEnvelopeGraphMenu::OnClearCurvature", [this] {
        for (int32_t i = 0; i < targets->Count(); ++i)
        {
            (*targets)[i]->c = 0.0;
            (*targets)[i]->cx = 0.0;
        }
    });
}

// Relies on the item showing its new state by the time onChange fires, as the other switch
// handlers do.
void YEnvelopeGraphMenu::OnIntegralCurvature()
{
    SetTargetFlag("YEnvelopeGraphMenu::OnIntegralCurvature", YEnvelopePoint::kWholeRepeats,
                  integralItem->IsChecked());
}

// Sets the bit that the graph's DragSmoothing and OnWheel read. The two sizes are not evened out
// here; that happens at the next drag or wheel step.
void YEnvelopeGraphMenu::OnLockSidesChange()
{
    SetTargetFlag("YEnvelopeGraphMenu::OnLockSidesChange", YEnvelopePoint::kSymmetricSmoothing,
                  lockSidesItem->IsChecked());
}

void YEnvelopeGraphMenu::OnProportionalChange()
{
    SetTargetFlag("YEnvelopeGraphMenu::OnProportionalChange", YEnvelopePoint::kCenteredSmoothing,
                  proportionalItem->IsChecked());
}

void YEnvelopeGraphMenu::OnSmoothnessCheckChange()
{
    EditPoints("YEnvelopeGraphMenu::OnSmoothnessCheckChange", [this] {
        for (int32_t i = 0; i < targets->Count(); ++i)
            (*targets)[i]->smoothingType = fasterItem->IsChecked() ? 1 : 0;
    });
}

// Only the sizes go to zero. The lock sides, proportional and faster settings are kept, so they
// apply again once a size is given.
void YEnvelopeGraphMenu::OnClearSmoothing()
{
    EditPoints("YEnvelopeGraphMenu::OnClearSmoothing", [this] {
        for (int32_t i = 0; i < targets->Count(); ++i)
        {
            (*targets)[i]->SmoothX1 = 0.0;
            (*targets)[i]->SmoothX2 = 0.0;
        }
    });
}

} // namespace corvale
