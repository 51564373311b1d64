// Reads fuzzed bytes as a document in any form the element tree supports (XML text or YBX) and
// loads it as the definition of a root control, then runs a size pass and places the tree into
// a rectangle. Loading ends or raises YException; every value a value control created lies in
// its range; a scroll bar's numbers applied as its range stay in range; splitter sizes and
// progress bar numbers stay finite (sizes not negative); a combo edit still opens its list and
// takes the current entry; a tab set's selection stays within its tabs and the set still selects
// and scrolls; a vector editor's value is finite and of length 1 or 0; a colour editor's
// components show its colour; no size is negative; the tree deletes cleanly.

#include "core/YException.h"
#include "gui/composition/YGuiComposition.h"
#include "gui/controls/YControl.h"
#include "gui/dialogs/YColorEditor.h"
#include "gui/dialogs/YVectorEditor.h"
#include "gui/standard/edits/YComboEdit.h"
#include "gui/standard/buttons/YProgressBar.h"
#include "gui/standard/containers/YScrollBar.h"
#include "gui/standard/containers/YSplitter.h"
#include "gui/standard/lists/YTabSet.h"
#include "gui/standard/buttons/YValueControl.h"
#include "gui/standard/containers/YZoomer.h"
#include "gui/styles/YStyle.h"
#include "gui/composition/YWindowsModule.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLNode.h"
#include "io/xml/YXMLReader.h"
#include "plugin/properties/YListProperty.h"
#include "plugin/properties/YRangedProperty.h"

#include "FuzzSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

using namespace corvale;

namespace
{

using fuzz::Check;

// A ranged value lies in its range whenever the range is ordered.
template <typename T>
bool CheckRanged(const YValueProperty& value)
{
    const auto* ranged = dynamic_cast<const YRangedProperty<T>*>(&value);
    if (ranged == nullptr)
        return false;
    if (ranged->minimum <= ranged->maximum)
        Check(ranged->Get() >= ranged->minimum && ranged->Get() <= ranged->maximum);
    return true;
}

void CheckValue(const YValueProperty& value)
{
    const double position = value.GetNormalized();
    Check(position >= 0.0 && position <= 1.0);
    if (CheckRanged<int64_t>(value) || CheckRanged<int32_t>(value) || CheckRanged<int16_t>(value) ||
        CheckRanged<uint8_t>(value) || CheckRanged<double>(value) || CheckRanged<float>(value))
        return;
    if (const auto* index = dynamic_cast<const YIndexProperty*>(&value))
        Check(index->Get() >= 0 && index->Get() < std::max(index->GetOptionCount(), 1));
}

// A bar keeps the numbers its definition gave; applied as a range they give a page of 1 .. the
// range and a position inside it, and the thumb geometry and a drag over them stay defined.
void CheckScrollBar(YScrollBar& bar)
{
    bar.ComputeThumb(16, 8);
    YControlEvent event;
    event.kind = YControlEvent::kLeftDown;
    event.position = YPoint{bar.windowOrigin.x + bar.GetThumbStart(), bar.windowOrigin.y + bar.GetThumbStart()};
    bar.DragThumb(16, event);
    event.kind = YControlEvent::kMouseMove;
    event.position = YPoint{bar.windowOrigin.x + 1000, bar.windowOrigin.y + 1000};
    bar.DragThumb(16, event);
    bar.SetRange(bar.GetMinimum(), bar.GetMaximum(), bar.GetPosition(), bar.GetPage(), false);
    Check(bar.GetPage() >= 1 && bar.GetPosition() >= bar.GetMinimum());
    if (bar.GetMaximum() >= bar.GetMinimum())
        Check(int64_t(bar.GetPosition()) + bar.GetPage() - 1 <= bar.GetMaximum());
}

// Down opens the list, Enter takes its current entry into the field and closes it; Escape closes
// it without a choice.
void CheckComboEdit(YComboEdit& combo)
{
    YComboListWindow& list = combo.GetListWindow();
    YControlEvent down;
    down.target = &combo;
    down.kind = YControlEvent::kKeyDown;
    down.key = virtual_keys::kDown;
    combo.HandleEvent(down);
    YControlEvent key = down;
    key.target = &list;
    key.key = virtual_keys::kEnter;
    list.HandleEvent(key);
    if (list.GetCount() > 0)
    {
        const auto* item = dynamic_cast<const YComboEdit::Item*>(list.GetListItem(list.GetSelection()));
        Check(item != nullptr && combo.GetText() == item->text);
    }
    // An empty list stays open until Escape.
    key.key = virtual_keys::kEscape;
    combo.HandleEvent(down);
    list.HandleEvent(key);
    Check(!list.IsVisible());
}

// The GUI module the combo edits' lists hang from: a plain style over the neutral window service.
class FuzzStyle : public YStyle
{
public:
    bool PaintControl(YControl*, YDrawer&) override { return true; }
    void Load(YModule*) override {}
};

YWindowsModule& FuzzModule()
{
    static YWindowsModule* module = [] {
        // The element table the definitions build their controls from, as a GUI's start-up gives it.
        InstallGuiComposition();
        auto* made = new YWindowsModule();
        made->StartGUI(nullptr, new FuzzStyle(), nullptr);
        return made;
    }();
    return *module;
}

void CheckTree(YControl& control)
{
    Check(control.size.width >= 0 && control.size.height >= 0);
    if (auto* bar = dynamic_cast<YScrollBar*>(&control))
        CheckScrollBar(*bar);
    if (auto* combo = dynamic_cast<YComboEdit*>(&control))
        CheckComboEdit(*combo);
    if (const auto* valueControl = dynamic_cast<const YValueControl*>(&control))
    {
        for (const YValueProperty* value : {valueControl->GetValue(), valueControl->GetMaxValue()})
        {
            if (value != nullptr)
                CheckValue(*value);
        }
    }
    if (const auto* splitter = dynamic_cast<const YSplitter*>(&control))
    {
        for (int32_t i = 0; i < splitter->GetColumnCount(); ++i)
            Check(std::isfinite(splitter->GetColumnSize(i).size) && splitter->GetColumnSize(i).size >= 0.0);
        for (int32_t j = 0; j < splitter->GetRowCount(); ++j)
            Check(std::isfinite(splitter->GetRowSize(j).size) && splitter->GetRowSize(j).size >= 0.0);
    }
    if (const auto* bar = dynamic_cast<const YProgressBar*>(&control))
    {
        Check(std::isfinite(bar->GetMinimum()) && std::isfinite(bar->GetMaximum()) &&
              std::isfinite(bar->GetValue()));
        Check(bar->GetFraction() >= 0.0 && bar->GetFraction() <= 1.0);
    }
    if (const auto* zoomer = dynamic_cast<const YZoomer*>(&control))
    {
        // The window is finite whatever the numbers, and the bar's page and position in range.
        Check(std::isfinite(zoomer->GetPosition()) && std::isfinite(zoomer->GetSize()));
        if (const YScrollBar* zoomBar = zoomer->GetScrollBar())
            Check(zoomBar->GetPage() >= 1 && zoomBar->GetPosition() >= 0);
    }
    if (auto* tabs = dynamic_cast<YTabSet*>(&control))
    {
        const auto inRange = [tabs] {
            return tabs->GetSelection() >= 0 && tabs->GetSelection() < std::max(tabs->GetTabCount(), 1);
        };
        Check(inRange());
        tabs->SelectTab(tabs->GetTabCount(), false);
        tabs->ScrollRight();
        tabs->ScrollLeft();
        Check(inRange() && tabs->GetScroll() >= 0);
    }
    if (const auto* vector = dynamic_cast<const YVectorEditor*>(&control))
    {
        const YVector2D value = vector->GetVector();
        const double length = std::hypot(value.x, value.y);
        Check(std::isfinite(length) && (length == 0.0 || std::fabs(length - 1.0) < 1e-9));
    }
    if (const auto* editor = dynamic_cast<const YColorEditor*>(&control))
        Check(editor->GetComponentColor() == editor->GetColor());
    for (YControl* child : control.GetChildren())
        CheckTree(*child);
}

// Seeds: definitions of the standard controls' element types.
void WriteSeeds(fuzz::SeedWriter& writer)
{
    writer.Add(
        std::string_view("<window><vertical><static text=\"Static\"/><label text=\"Label\"/>"
                         "<multilinestatic text=\"Wrapped text\"/><button text=\"Go\"/>"
                         "<repeaterbutton text=\"Up\"/><checkbox text=\"Loop\"/></vertical></window>"));
    writer.Add(
        std::string_view("<window><top><edit text=\"one\"/><multilineedit multiline=\"0\" readonly=\"1\"/>"
                         "</top><panel><container><progressbar min=\"-5\" max=\"5\" value=\"2\"/>"
                         "</container></panel></window>"));
    writer.Add(std::string_view("<window><splitter columns=\"2\" rows=\"2\" background=\"1\">"
                                "<control layoutratiox=\"30\"/><panel/><edit/></splitter></window>"));
    writer.Add(std::string_view("<window><tracker><value type=\"int\" min=\"-5\" max=\"10\" value=\"3\"/>"
                                "<maxvalue type=\"percents\" value=\"80\"/></tracker><tracker/>"
                                "<switcher><value type=\"int\" max=\"4\" value=\"9\"/></switcher>"
                                "<switcher><maxvalue type=\"int\"/></switcher></window>"));
    writer.Add(std::string_view("<window><grid columns=\"2\"><knob label=\"Gain\"><value type=\"double\" min=\"-1\""
                                " max=\"1\"/></knob><rotator/><valuebutton><value type=\"int32\" max=\"7\"/>"
                                "</valuebutton><vtracker minclientsizey=\"40\"><value type=\"stepdouble\""
                                " step=\"0.25\"/><maxvalue type=\"double\"/></vtracker></grid></window>"));
    writer.Add(std::string_view("<window><tabset fitallbuttons=\"0\"><items><item text=\"One\"/><item/>"
                                "<item stml=\"<b>Two\" icon=\"lefttriangle\"/></items></tabset><tabset><items/>"
                                "</tabset><tabset/></window>"));
    writer.Add(std::string_view("<window><listbox selected=\"99999999999\" checkboxes=\"1\"><item text=\"A\""
                                " check=\"7\"/><item hascheckbox=\"0\" enabled=\"0\" selected=\"1\"/><item/></listbox>"
                                "<treecontrol open=\"0\" showroot=\"0\"><item><item text=\"A\" selected=\"-1\"><item"
                                " check=\"255\"/></item><item open=\"1\"/></item><item text=\"ignored\"/></treecontrol>"
                                "</window>"));
    std::string nested = "<window><menubar><item text=\"File\"><item text=\"Open\" id=\"99999999999\"/>";
    for (int depth = 0; depth < 40; ++depth)
        nested += "<item icon=\"nosuchicon\" id=\"-2147483649\">";
    for (int depth = 0; depth < 40; ++depth)
        nested += "</item>";
    nested += "</item><item/><item text=\"Help\"/></menubar></window>";
    writer.Add(std::string_view(nested));
    writer.Add(std::string_view("<window><coloreditor color=\"80FF0040\" savesubcontrolstate=\"1\"/>"
                                "<colorselectbutton color=\"zz12\"/><vector2deditor value=\"1e308;1e308\"/>"
                                "<vector2deditor value=\"3,4\"/><vector2deditor value=\";\"/></window>"));
    writer.Add(std::string_view("<window><bottom><zoomer vertical=\"0\" mmin=\"20\" mmax=\"20000\""
                                " minpagesize=\"10\" pagesize=\"500\" position=\"19900\"/></bottom>"
                                "<zoomer mmin=\"1\" mmax=\"-1\" pagesize=\"1e308\"/></window>"));
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YXMLNode document;
    try
    {
        YMemoryStream stream;
        stream.AttachBuffer(static_cast<const void*>(data), static_cast<int64_t>(size));
        if (size >= 4 && data[0] != '<')
            document.ReadYBX(stream);
        else
            ParseXML(document, stream);
    }
    catch (const YException&)
    {
        return 0;
    }
    YControl root;
    root.SetModule(&FuzzModule());
    auto* window = new YControl(&root, YString("FuzzWindow"));
    try
    {
        window->LoadDefinition(document);
        // A value control under the root reads the same element as its own definition.
        auto* valueControl = new YValueControl(&root, YString("FuzzValue"), nullptr, false);
        valueControl->LoadDefinition(document);
    }
    catch (const YException&)
    {
    }
    try
    {
        window->ComputeSizes();
        window->SetSize(YSize{640, 480});
        window->UpdatePlacementTree();
    }
    catch (const YException&)
    {
    }
    CheckTree(root);
    return 0;
}
