#pragma once

#include "core/strings/YString.h"
#include "gui/controls/YControl.h"

namespace corvale
{

class YDirectoryTree;
class YEdit;
class YButton;
class YPanel;
class YXMLNode;

// The modal folder chooser: a directory tree with its folder commands, an optional Ok and Cancel
// pair and a panel for the caller's options. Named "Directory_" followed by the caller's key; the
// tree's root and selected folder are kept in its window state. Built on the caller's stack, run
// with ShowModal (1: Ok), read, destroyed. GUI thread.
class YDirectorySelectionWindow : public YControl
{
public:
    YDirectorySelectionWindow(YControl* parent, const YString& key, const YString& title,
                              const YString& rootPath, bool withButtons);

    // The base state (the tree's and the panel's own under "tree" and "custom"), then "Root" and
    // "Path".
    bool SaveWindowState(YXMLNode& element) override;
    // The base state; unless the tree's "enablesavestate" is off, the stored root and folder.
    void LoadWindowState(YXMLNode& element) override;

    // The full path of the tree's selected folder, or of its root when none is selected.
    YString GetChosenFolder() const;

    YDirectoryTree* GetTree() const noexcept { return tree; }
    YPanel* GetCustomPanel() const noexcept { return customPanel; }

private:
    YDirectoryTree* tree = nullptr;
    YPanel* customPanel = nullptr;
};

} // namespace corvale
