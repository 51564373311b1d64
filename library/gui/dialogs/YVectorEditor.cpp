/*
 * Edits a direction as a line from the centre of a circle. Mouse input, definitions and saved
 * window state all end in the bound value, which Paint reads back, so the control keeps no second
 * copy. Mouse input stores directly and queues the change event; the loading paths go through
 * SetVector, which skips equal values and queues nothing.
 */
#include "gui/dialogs/YVectorEditor.h"

#include "core/strings/YFormatScanner.h"
#include "core/maps/YHashedName.h"
#include "gui/drawing/YDrawer.h"
#include "gui/look/YLook.h"
#include "gui/standard/YStandardHelp.h"
#include "gui/windows/YControlEvent.h"
#include "io/xml/YXMLNode.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

namespace cf = control_flags;

// Smallest component difference that SetVector treats as a change.
constexpr double kVectorTolerance = 1e-10;

const YHashedName kVectorValueAttribute("value");
const YHashedName kVectorXAttribute("x");
const YHashedName kVectorYAttribute("y");

// A double attribute of the element, or the fallback when it is missing or not a finite number.
double ReadVectorComponent(const YXMLNode& element, const YHashedName& attributeName, double fallback)
{
    // The fallback lets a caller keep its current component when the stored one is unusable.
    const YXMLAttribute* attribute = element.FindAttribute(attributeName);
    if (attribute == nullptr)
        return fallback;
    const double read = attribute->GetValue().GetDouble();
    return std::isfinite(read) ? read : fallback;
}

} // namespace

YVectorEditor::YVectorEditor(YControl* parent, const YString& editorName, const YBoundValue<YVector2D>& binding)
    : YControl(parent, editorName)
{
    value.Assign(binding);
    controlType = kControlTypeVectorEditor;
    layoutRatio = YPoint{0, 0};
    layoutPlacement = 0;
}

YVectorEditor::~YVectorEditor() = default;

bool YVectorEditor::SetVector(double x, double y)
{
    const YVector2D now = value.Get();
    // The comparison is made before normalising: with (0.6, 0.8) in use, (3, 4) counts as
    // different, is divided by 5 and stored as (0.6, 0.8) again, and the answer is true. The
    // negated form makes a NaN component count as no difference.
    if (!(std::fabs(x - now.x) >= kVectorTolerance || std::fabs(y - now.y) >= kVectorTolerance))
        return false;
    const double length = std::hypot(x, y);
    // A zero vector has no direction and is stored undivided, since 0 / 0 would give NaN.
    if (length != 0.0 && std::isfinite(length))
    {
        x /= length;
        y /= length;
    }
    value.Set(YVector2D{x, y});
    Invalidate();
    return true;
}

void YVectorEditor::LoadDefinition(const YXMLNode& definition)
{
    YControl::LoadDefinition(definition);
    const YXMLAttribute* attribute = definition.FindAttribute(kVectorValueAttribute);
    if (attribute == nullptr)
        return;
    const YString text = attribute->GetValue().GetString();
    double x = 0.0;
    double y = 0.0;
    ScanNumberPair(text, x, y);
    // One component that is not finite rejects the whole pair, unlike LoadWindowState, which
    // replaces bad components singly.
    if (std::isfinite(x) && std::isfinite(y))
        SetVector(x, y);
}

void YVectorEditor::ComputeOwnSize(int32_t& width, int32_t& height)
{
    YLook* look = GetLook();
    // Without a look the size stays at 64 unscaled pixels.
    width = look != nullptr ? look->ScaleValue(64) : 64;
    height = look != nullptr ? look->ScaleSize(64) : 64;
}

YPoint YVectorEditor::GetCentre() const noexcept
{
    const YSize shown = GetEffectiveSize();
    // The centre is the middle pixel counted from 0: a width of 64 gives 63 / 2 = 31.
    return YPoint{(shown.width - 1) / 2, (shown.height - 1) / 2};
}

void YVectorEditor::Paint(YDrawer& drawer)
{
    const YSize shown = GetEffectiveSize();
    const YPoint centre = GetCentre();
    const int32_t radius = std::min(shown.width, shown.height) / 2;
    // Starts fully transparent because GetColor leaves the value untouched when the drawer has no
    // style or delegate to ask.
    uint32_t lineColor = 0;
    drawer.GetColor(lineColor, 1);
    // The circle takes the line's colour at a bit under half its alpha: 255 becomes 256 * 120 /
    // 256 = 120.
    const uint32_t alpha = ((lineColor >> 24) + 1) * 120 / 256;
    const uint32_t circleColor = (lineColor & 0x00FFFFFFu) | (alpha << 24);
    drawer.FillCircle(centre, 3, circleColor, 1);
    drawer.Circle(centre, radius, circleColor, 1);
    const YVector2D shownValue = value.Get();
    // Screen rows grow downwards, so a y-up value is mirrored here and mirrored back in
    // HandleEvent. With radius 32 and (0.6, 0.8) y-up, the tip lies 19 pixels right of the centre
    // and 26 above it.
    const double dy = yUp ? -shownValue.y : shownValue.y;
    const YPoint tip{centre.x + int32_t(std::lround(radius * shownValue.x)),
                     centre.y + int32_t(std::lround(radius * dy))};
    drawer.Line(centre, tip, YPen{lineColor, 1, 1});
}

void YVectorEditor::BuildHelp(YXMLNode& help)
{
    YControl::BuildHelp(help);
    SetHelpDescription(help, "Vector editor", "Vector editor is a simple control used to specify a 2D vector.");
    AddHelpItem(help, YString(kLiteral, "<control>Click and drag using the left mouse button</control> to set the "
                                        "vector direction."));
}

int32_t YVectorEditor::HandleEvent(YControlEvent& event)
{
    const bool press = event.kind == YControlEvent::kLeftDown;
    // Movement counts as a drag just while the left button is held on this control; other events
    // go to the base class.
    const bool drag = event.kind == YControlEvent::kMouseMove && HasFlag(cf::kLeftPressed);
    if (!press && !drag)
        return YControl::HandleEvent(event);
    Invalidate();
    const YPoint centre = GetCentre();
    // The event position is made relative to the control, then to its centre. With centre (31, 31)
    // and the mouse at (34, 35) inside the control, the offset (3, 4) has length 5 and gives (0.6,
    // 0.8), or (0.6, -0.8) with y-up.
    const double dx = double(event.position.x - windowOrigin.x - centre.x);
    const double my = double(event.position.y - windowOrigin.y);
    const double dy = yUp ? double(centre.y) - my : my - double(centre.y);
    const double length = std::hypot(dx, dy);
    // Stored without SetVector's tolerance test, so the change event is queued even when the
    // direction stays the same. A click exactly on the centre stores (0, 0).
    value.Set(length != 0.0 ? YVector2D{dx / length, dy / length} : YVector2D{dx, dy});
    Invalidate();
    onChange.ExecuteLater(&GetGlobalEventQueue(), YControlNotifyPayload{nullptr, this, 0});
    return 1;
}

bool YVectorEditor::SaveWindowState(YXMLNode& element)
{
    YControl::SaveWindowState(element);
    const YVector2D now = value.Get();
    element.SetAttribute(kVectorXAttribute, YVariant(now.x));
    element.SetAttribute(kVectorYAttribute, YVariant(now.y));
    // The base's answer is dropped; this control reports state of its own in any case.
    return true;
}

void YVectorEditor::LoadWindowState(YXMLNode& element)
{
    YControl::LoadWindowState(element);
    const YVector2D now = value.Get();
    // A missing component keeps its current value before normalising: with (1, 0) in use and just
    // y = 1 stored, the pair (1, 1) becomes about (0.707, 0.707).
    const double y = ReadVectorComponent(element, kVectorYAttribute, now.y);
    const double x = ReadVectorComponent(element, kVectorXAttribute, now.x);
    SetVector(x, y);
}

YControl* YVectorEditor::CreateFromDefinition(YControl* owner, const YXMLNode& element)
{
    // The empty binding leaves the editor with a value of its own, which LoadDefinition then
    // fills.
    auto* editor = new YVectorEditor(owner, YString(), YBoundValue<YVector2D>());
    editor->LoadDefinition(element);
    return editor;
}

} // namespace corvale
