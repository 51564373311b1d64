// Control help: a control's help text, or the text of the nearest ancestor it defers to, with the
// list of its sub-controls' and items' texts, shown as formatted text in a "Help" box.

#include "gui/controls/YControlHelp.h"

#include "gui/controls/YControl.h"
#include "gui/controls/YControlDialogs.h"
#include "gui/controls/YControlItem.h"
#include "io/xml/YXMLNode.h"

namespace corvale
{

namespace cf = control_flags;

namespace
{

// The tags help texts use, in terms of the mark-up's formatting tags; opens every help document.
constexpr const char* kHelpTagSet =
    "<tagset name=\"name\"><l1><cred></tagset><tagset name=\"shortcut\"><p><cgreen></tagset>"
    "<tagset name=\"shortcutnop\"><cgreen></tagset><tagset name=\"control\"><cgreen></tagset>"
    "<tagset name=\"value\"><cgreen></tagset><tagset name=\"reference\"><cred><i></tagset>"
    "<tagset name=\"symbol\"><cgreen></tagset><tagset name=\"example\"><i></tagset>"
    "<tagset name=\"range\"><cgreen></tagset><tagset name=\"module\"><b><cred></tagset>";

constexpr const char* kHelpHint = "Move mouse cursor on a control and press F1 to get detailed info about it. If the "
                                  "F1 key is captured by another application, try using Ctrl+F1 or Ctrl+H.";

// The "info" attribute of a help element, or an empty text.
YString HelpInfo(const YXMLNode& help)
{
    const YXMLAttribute* info = help.FindAttribute("info");
    return info != nullptr ? info->GetValue().GetString() : YString();
}

void AppendParagraph(YString& text, const YString& help)
{
    text.Append("<p><s/><left>");
    text.Append(help.GetRef());
}

} // namespace

void YControl::BuildHelp(YXMLNode& helpElement)
{
    if (!help.IsEmpty())
        helpElement.SetAttribute("info", YVariant(help));
}

void YControl::SetHelp(const YString& text)
{
    help = text;
    if (!text.IsEmpty())
    {
        SetFlag(cf::kUseParentHelp, false);
        helpFlags = uint8_t(helpFlags | cf::kHelpShow);
    }
}

void YControl::ShowHelpFor(YControl* target)
{
    YControl* outermost = window != nullptr ? window : this;
    while (outermost->ownerWindow != nullptr && outermost->ownerWindow != outermost)
        outermost = outermost->ownerWindow;
    // Help shows over a GUI module's windows only.
    if (outermost->GetModule() != nullptr)
        ShowControlHelp(target);
}

YString CollectSubControlHelp(YControl* control)
{
    YString text;
    if (control == nullptr || !control->HasFlag(cf::kShowSubControlHelp))
        return text;
    for (const YControlItem* item : control->GetItems())
        if ((item->flags & YControlItem::kFlagShown) != 0 && !item->help.IsEmpty())
            AppendParagraph(text, item->help);
    for (YControl* child : control->GetChildren())
    {
        if (!child->IsVisible())
            continue;
        if (child->HasFlag(cf::kHelpRoot))
        {
            text.Append(CollectSubControlHelp(child).GetRef());
        }
        else if (child->HasFlag(cf::kListedInParentHelp))
        {
            YXMLNode childHelp("help");
            child->BuildHelp(childHelp);
            const YString info = HelpInfo(childHelp);
            if (!info.IsEmpty())
                AppendParagraph(text, info);
        }
    }
    return text;
}

void ShowControlHelp(YControl* control)
{
    if (control == nullptr)
        return;
    YXMLNode helpElement("help");
    YControl* shown = control;
    while (!shown->IsTopLevelWindow() && shown->HasFlag(cf::kUseParentHelp) && shown->GetParent() != nullptr)
    {
        shown->BuildHelp(helpElement);
        shown = shown->GetParent();
    }
    shown->BuildHelp(helpElement);
    const YString info = HelpInfo(helpElement);
    const YString list = CollectSubControlHelp(shown);
    if (info.IsEmpty() && list.IsEmpty())
        return;
    YString document(kHelpTagSet);
    if (!info.IsEmpty())
    {
        document.Append("<p><s/>");
        document.Append(info.GetRef());
    }
    if (!list.IsEmpty())
    {
        document.Append(list.GetRef());
        document.Append("<p/><p><i><cgreen>");
        document.Append(kHelpHint);
        document.Append("</cgreen></i>");
    }
    YSharedCaption caption;
    YCaption& box = caption.Edit();
    box.SetMarkup(document);
    // The mark-up stays readable as the caption's text (the stand-in box shows it).
    box.text = document;
    ShowInformation(shown->GetWindow(), caption, YString("Help"));
}

} // namespace corvale
