/*
 * Exports a control tree to the private temporary folder, either as XML of its structure or as an
 * HTML page with one PNG per window. A click on the caption with Ctrl and Shift held starts the
 * page; with Alt as well it starts the XML. The pictures come from a recursion that runs each
 * control's own paint code into a bitmap through an offset drawer and then adds the window's focus
 * mark. Both exports hold the wait cursor while they run, and a YException from either ends in an
 * error message.
 */
#include "core/strings/EscapeMarkup.h"
#include "core/strings/YBuffer.h"
#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "core/maps/YHashedName.h"
#include "gui/YBitmap.h"
#include "gui/controls/YControl.h"
#include "gui/controls/YControlDialogs.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/controls/YControlExports.h"
#include "gui/controls/YLayout.h"
#include "gui/controls/YWindowPainter.h"
#include "gui/drawing/YOffsetDrawer.h"
#include "gui/look/YLook.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "gui/windows/YWindows.h"
#include "io/streams/YFileStream.h"
#include "io/files/YPath.h"
#include "io/xml/YXMLNode.h"
#include "module/YDataFolders.h"

#include <algorithm>

namespace corvale
{
namespace
{

namespace cf = control_flags;

// Bits of the value that GetKeyState returns.
constexpr uint8_t kKeyCtrl = 0x10;
constexpr uint8_t kKeyAlt = 0x20;
constexpr uint8_t kKeyShift = 0x40;

YString FormatStructurePair(int32_t first, int32_t second)
{
    YFormatter formatter{YString(kLiteral, "{0.6},{1.6}")};
    formatter.AddInteger(first);
    formatter.AddInteger(second);
    return formatter.GetResult();
}

void SetFlagAttribute(YXMLNode& element, const YHashedName& name, bool value)
{
    element.SetAttribute(name, YVariant(int8_t(value ? 1 : 0)));
}

// A control counts as visible only when every ancestor is visible too; the walk starts at the
// control itself.
bool IsVisibleUpwards(const YControl& control)
{
    for (const YControl* current = &control; current != nullptr; current = current->GetParent())
        if (!current->IsVisible())
            return false;
    return true;
}

// Keeps the wait cursor up while an export runs, on every way out.
struct ForcedWaitCursor
{
    ForcedWaitCursor() { YWindows::Get()->ForceCursor(); }
    ~ForcedWaitCursor() { YWindows::Get()->ClearForcedCursor(); }
    // A copy would clear the wait cursor when it is destroyed, while the export is still running.
    ForcedWaitCursor(const ForcedWaitCursor&) = delete;
    ForcedWaitCursor& operator=(const ForcedWaitCursor&) = delete;
};

// The window drawn by the software drawer into a PNG file; answers the file name.
YString WriteWindowPicture(YControl& window, int32_t index)
{
    const YSize shown = window.GetEffectiveSize();
    // An empty window still gets a bitmap of 1 x 1. PaintControlSubtree skips such a window, so
    // nothing is drawn into it.
    YBitmap bitmap(std::max(shown.width, 1), std::max(shown.height, 1));
    YDrawerToYBitmap drawer(&bitmap);
    PaintControlTree(window, drawer, YPoint{});
    YFormatter name{YString(kLiteral, "Screenshot_{0}_{1}.png")};
    name.AddString(YControl::SanitizeWindowName(window.GetName()));
    // The index keeps the files apart when two windows have the same name after sanitizing.
    name.AddInteger(index);
    const YString fileName = name.GetResult();
    bitmap.SavePNG(GetTempFilePath(fileName));
    return fileName;
}

} // namespace

namespace
{

// Paints a control and then its children, later children over earlier ones. The origin is the
// control's place in the target. A hidden or empty control ends the descent, so its children are
// not painted either.
void PaintControlSubtree(YControl& control, YDrawer& target, YPoint origin)
{
    if (!control.IsVisible() || control.size.width < 1 || control.size.height < 1)
        return;
    // The paint context and the background-brightness pass of the window's own paint, so that a
    // picture shows the texts and colours the window shows.
    YLook* look = control.GetLook();
    if (look != nullptr)
        look->PreparePaint(&control);
    control.SetFlag(control_flags::kBackgroundBrightPaint, control.HasFlag(control_flags::kBackgroundBright));
    YOffsetDrawer drawer(target, origin, control.size.width, control.size.height);
    drawer.paintContext = true;
    drawer.control = &control;
    drawer.style = look;
    drawer.state = control.GetControlState();
    drawer.controlFontIndex = control.GetFontIndex();
    // The content follows only when PaintBackground answers true, and a collapsed control shows
    // just its background.
    if (control.PaintBackground(drawer) && !control.IsCollapsed())
        control.Paint(drawer);
    // Takes back the value as the paint left it, so a change made to the paint flag during
    // painting reaches kBackgroundBright.
    control.SetFlag(control_flags::kBackgroundBright, control.HasFlag(control_flags::kBackgroundBrightPaint));
    // Each child stands where the window's own paint puts it: its position with its layout offset
    // and the parent's client offset.
    for (YControl* child : control.GetChildren())
        if (!child->IsTopLevelWindow())
        {
            // Origins add up on the way down: a control at (10, 20) with a child at (5, 30) paints
            // that child at (15, 50) of the same target.
            const YPoint inParent = control.GetChildOrigin(child);
            PaintControlSubtree(*child, target, YPoint{origin.x + inParent.x, origin.y + inParent.y});
        }
}

} // namespace

void PaintControlTree(YControl& control, YDrawer& target, YPoint origin)
{
    PaintControlSubtree(control, target, origin);
    // The window's focus mark over everything, when its focused control lies in the tree.
    YControl* window = control.GetWindow();
    if (window == nullptr || !control.IsVisible())
        return;
    // Walks from the focused control upwards; meeting this control proves that the focus lies in
    // its tree. Otherwise no mark is drawn.
    for (YControl* up = window->focusedControl; up != nullptr; up = up->GetParent())
        if (up == &control)
        {
            // The mark is placed relative to the window, so the origin is moved back from the
            // control to the window: a control at (40, 60) painted at (0, 0) puts a window with
            // origin (0, 0) at (-40, -60).
            PaintFocusMarkOf(*window, target,
                             YPoint{origin.x - control.windowOrigin.x + window->windowOrigin.x,
                                    origin.y - control.windowOrigin.y + window->windowOrigin.y});
            return;
        }
}

YString GetTempFilePath(const YString& name)
{
    return CombinePath(GetSystemFolderPath(kFolderPrivateTemporary), name);
}

// Writes one element per control and calls itself for the children. Most flags are written only
// when they differ from the usual state, so a missing Enabled means enabled and a missing Plastic
// means not plastic.
void YControl::StoreStructure(YXMLNode& element)
{
    const YSize shown = GetEffectiveSize();
    element.SetAttribute(YHashedName("ID"), YVariant(name));
    element.SetAttribute(YHashedName("SUBCONTROLS"), YVariant(int32_t(CountDescendants())));
    // Visible tells whether the control can be seen at all, VisibleControl its own flag. A visible
    // control on a hidden page gets Visible 0 and no VisibleControl.
    if (shown.width < 1 || shown.height < 1 || !IsVisibleUpwards(*this))
        SetFlagAttribute(element, YHashedName("Visible"), false);
    if (!IsVisible())
        SetFlagAttribute(element, YHashedName("VisibleControl"), false);
    if (!IsEnabledInTree())
        SetFlagAttribute(element, YHashedName("Enabled"), false);
    if (HasFlag(cf::kPlastic))
        SetFlagAttribute(element, YHashedName("Plastic"), true);
    if (HasFlag(cf::kUseParentHelp))
        SetFlagAttribute(element, YHashedName("UseParentHelp"), true);
    if (HasFlag(cf::kHelpRoot))
        SetFlagAttribute(element, YHashedName("HelpRoot"), true);
    if (!HasFlag(cf::kShowSubControlHelp))
        SetFlagAttribute(element, YHashedName("ShowSubControlHelp"), false);
    if (!HasFlag(cf::kEnabledSubControls))
        SetFlagAttribute(element, YHashedName("EnabledSubControls"), false);
    if (IsCollapsed())
        SetFlagAttribute(element, YHashedName("Collapsed"), true);
    uint8_t axes = 0;
    // This also recomputes the effective layout borders, so storing the structure is not a pure
    // read.
    GetResizableAxes(axes);
    if ((axes & 1) == 0)
        SetFlagAttribute(element, YHashedName("ResizableX"), false);
    if ((axes & 2) == 0)
        SetFlagAttribute(element, YHashedName("ResizableY"), false);
    element.SetAttribute(YHashedName("Pos"), YVariant(FormatStructurePair(position.x, position.y)));
    element.SetAttribute(YHashedName("MinSize"), YVariant(FormatStructurePair(minimalSize.width, minimalSize.height)));
    element.SetAttribute(YHashedName("Size"), YVariant(FormatStructurePair(shown.width, shown.height)));
    element.SetAttribute(YHashedName("TotalPos"), YVariant(FormatStructurePair(windowOrigin.x, windowOrigin.y)));
    element.SetAttribute(YHashedName("LayoutRatio"), YVariant(FormatStructurePair(layoutRatio.x, layoutRatio.y)));
    if (clientControl != nullptr)
        element.SetAttribute(YHashedName("ClientLayout"), YVariant(clientControl->GetName()));
    for (YLayout* layout : layouts)
    {
        YString names;
        for (YControl* control : layout->GetControls())
        {
            // Each name is followed by the separator, the last one too: two controls A and B give
            // "A, B, ".
            names.Append(control->GetName().GetRef());
            names.Append(", ");
        }
        element.AddSubItem("layout")->SetValue(YVariant(names));
    }
    for (YControl* child : children)
        child->StoreStructure(*element.AddSubItem("control"));
}

void YControl::ExportControlStructure()
{
    ForcedWaitCursor wait;
    try
    {
        // The window's name may hold any character: it is made safe as for the state file.
        const YString path = GetTempFilePath(YString(kLiteral, "ControlStructure_") + SanitizeWindowName(name) +
                                             YString(kLiteral, ".xml"));
        YXMLNode root("ControlStructure");
        StoreStructure(root);
        YXMLNode::SaveToFileDirect(root, path, false);
    }
    catch (const YException& error)
    {
        ShowErrorMessage(this, YSharedCaption(error.GetMessage(), 24));
    }
}

// Returns the path of the page. Exceptions pass through to the caller, while the wait cursor is
// still taken back on the way out.
YString YControl::WriteScreenshotsPage()
{
    ForcedWaitCursor wait;
    YString page(kLiteral, "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>");
    // Window names may hold markup characters and are escaped wherever they enter the page, the
    // picture's file name included.
    page.Append(EscapeMarkup(name, true).GetRef());
    page.Append("</title></head><body>\n");
    // This window comes first with index 0, then the windows it owns directly; windows owned by
    // those are not followed.
    YArray<YControl*> windows;
    windows.Add(this);
    for (YControl* owned : ownedWindows)
        windows.Add(owned);
    for (int32_t i = 0; i < windows.Count(); ++i)
    {
        const YString file = WriteWindowPicture(*windows[i], i);
        page.Append("<h2>");
        page.Append(EscapeMarkup(windows[i]->GetName(), true).GetRef());
        // The bare file name is enough as the source, because the page and its pictures are
        // written to the same folder.
        page.Append("</h2>\n<img src=\"");
        page.Append(EscapeMarkup(file, true).GetRef());
        page.Append("\">\n");
    }
    page.Append("</body></html>\n");
    const YString path = GetTempFilePath(YString(kLiteral, "Screenshots_") + SanitizeWindowName(name) + YString(kLiteral, ".html"));
    // The encoding must match the charset that the page declares in its head.
    const YBuffer bytes = EncodeUTF8(page, false);
    YFileStream stream(path, YFileStream::kWrite | YFileStream::kCreate);
    stream.Write(bytes.GetData(), bytes.GetSize());
    // Closed before the path is handed back, so the caller does not meet a file still open for
    // writing.
    stream.Close();
    return path;
}

void YControl::OnCaptionClick()
{
    if (window == nullptr || !window->HasFlag(cf::kNativeWindow))
        return;
    const uint8_t keys = GetKeyState();
    // Ctrl and Shift are both required: 0x50 writes the screenshots page, 0x70 with Alt the XML,
    // and 0x10 alone does nothing.
    if ((keys & kKeyCtrl) == 0 || (keys & kKeyShift) == 0)
        return;
    if ((keys & kKeyAlt) != 0)
    {
        // Handles its own YException, so it stands outside the try block that the screenshots page
        // needs.
        ExportControlStructure();
        return;
    }
    try
    {
        WriteScreenshotsPage();
    }
    catch (const YException& error)
    {
        ShowErrorMessage(this, YSharedCaption(error.GetMessage(), 24));
    }
}

} // namespace corvale
