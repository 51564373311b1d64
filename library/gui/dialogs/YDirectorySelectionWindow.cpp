/*
 * Builds a top-level window around a directory tree and keeps the tree's root and selection in the
 * window state. The constructor places the tree as the client control with the custom panel at a
 * side; GetChosenFolder and SaveWindowState then read the tree directly, so no second copy of the
 * path has to be kept in step.
 */
#include "gui/dialogs/YDirectorySelectionWindow.h"

#include "gui/controls/YPopupWindow.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/definitions/YDialogButtons.h"
#include "gui/dialogs/YFolderCommands.h"
#include "gui/standard/lists/YDirectoryTree.h"
#include "gui/standard/containers/YPanel.h"
#include "io/xml/YXMLNode.h"

namespace corvale
{

YDirectorySelectionWindow::YDirectorySelectionWindow(YControl* parent, const YString& key,
                                                     const YString& title, const YString& rootPath,
                                                     bool withButtons)
    : YControl(YPopupWindow::GetPopupParent(parent), YString(kLiteral, "Directory_") + key)
{
    // A parent that is itself a window container gives no owner window, just as a null parent
    // does.
    YControl* owner = parent != nullptr && !parent->HasFlag(control_flags::kWindowContainer)
                          ? parent->GetWindow()
                          : nullptr;
    InitTopLevelWindow(owner, title, 1, YPoint{}, YSize{1, 1}, false);
    tree = new YDirectoryTree(this, YString(kLiteral, "tree"), rootPath, false, true);
    tree->minimalClientSize = YSize{300, 300};
    CreateFolderCommandBar(tree, nullptr, false);
    SetClientControl(this, tree);
    customPanel = new YPanel(this, YString(kLiteral, "custom"), false);
    if (withButtons)
        AddOkCancelButtons(*this, 0, nullptr, YSharedCaption(), YSharedCaption());
    (new YSideLayout(this, 3))->Add(customPanel);
}

YString YDirectorySelectionWindow::GetChosenFolder() const
{
    return tree->GetNodePath(tree->GetCurrent());
}

bool YDirectorySelectionWindow::SaveWindowState(YXMLNode& element)
{
    YControl::SaveWindowState(element);
    element.SetAttribute("Root", YVariant(tree->GetNodePath(nullptr)));
    element.SetAttribute("Path", YVariant(GetChosenFolder()));
    return true;
}

void YDirectorySelectionWindow::LoadWindowState(YXMLNode& element)
{
    YControl::LoadWindowState(element);
    if (!tree->HasFlag(control_flags::kEnableSaveState))
        return;
    // The root comes first, since the stored path is to be selected in the tree of the stored
    // root.
    if (const YXMLAttribute* root = element.FindAttribute("Root"))
        tree->SetRoot(root->GetValue().GetString(), false, false);
    if (const YXMLAttribute* path = element.FindAttribute("Path"))
    {
        tree->SelectPath(path->GetValue().GetString(), false);
        // The stored folder is taken once: with the flag off, a later load stops after the base
        // state and leaves the user's selection alone.
        tree->SetFlag(control_flags::kEnableSaveState, false);
    }
}

} // namespace corvale
