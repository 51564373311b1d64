#include "gui/dialogs/YPathSelector.h"

#include "gui/controls/YButton.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/dialogs/YDirectorySelectionWindow.h"
#include "gui/dialogs/YFileSelectionWindow.h"
#include "gui/standard/lists/YDirectoryTree.h"
#include "gui/standard/edits/YEdit.h"
#include "io/files/YPath.h"
#include "io/xml/YXMLNode.h"

namespace corvale
{
namespace
{

namespace cf = control_flags;

} // namespace

YPathSelector::YPathSelector(YControl* parent, const YString& controlName, const YString& base)
    : YPanel(parent, controlName, false), basePath(base)
{
    pathField = new YEdit(this, YString(kLiteral, "path"), YString(), false);
    pathField->SetFlag(cf::kUseParentHelp, true);
    SetClientControl(this, pathField);
    pathField->onTextChanged.Subscribe(this, [this](const YEditTextPayload&) { PostChange(); });

    YSharedCaption search;
    search.Edit().SetIcon(kIconSearch);
    selectButton = new YButton(this, YString(kLiteral, "select"), search);
    selectButton->SetFlag(cf::kUseParentHelp, true);
    selectButton->layoutRatio.x = 0;
    selectButton->minimalClientSize.width = 50;
    selectButton->onClick.Subscribe(this, [this](const YButtonValuePayload&) { SelectPath(); });
    (new YSideLayout(this, 1))->Add(selectButton);
}

YPathSelector::~YPathSelector() = default;

void YPathSelector::PostChange()
{
    onChange.ExecuteLater(&GetGlobalEventQueue(), YControlNotifyPayload{nullptr, this, 0});
}

void YPathSelector::SelectPath()
{
    YDirectorySelectionWindow chooser(this, GetName(), YString(kLiteral, "Select path"), basePath, true);
    YDirectoryTree* tree = chooser.GetTree();
    // The chooser always starts on the base path, whatever its stored state holds.
    tree->SetFlag(cf::kEnableSaveState, false);
    const YString text = pathField->GetText();
    // A full path is taken relative to the base; a relative text is looked up below the root.
    if (!text.IsEmpty() && (text[0] == u'/' || text[0] == u'\\'))
        tree->SelectPath(text, false);
    else
        tree->SelectRelativePath(text, false);
    tree->SetFlag(cf::kEnableSaveState, false);
    if (chooser.ShowModal() != 1)
        return;
    const YString chosen = chooser.GetChosenFolder();
    pathField->SetText(basePath.IsEmpty() ? chosen : GetRelativePath(chosen, basePath));
    PostChange();
}

void YPathSelector::LoadWindowState(YXMLNode& element)
{
    YControl::LoadWindowState(element);
    onChange.ExecuteImmediately(YControlNotifyPayload{nullptr, this, 0});
}

} // namespace corvale
