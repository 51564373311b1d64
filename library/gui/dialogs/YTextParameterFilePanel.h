#pragma once

#include "gui/dialogs/YFileSelector.h"

namespace corvale
{

class YButton;
class YCheckBox;
class YTextParameter;

// The editor of a file-path text parameter: a file selector rooted at the parameter's base
// folder (no root with the custom path on), with a bottom row holding the "Custom path" switch
// bound to the parameter's flag and the "Favourites" button. A layout pass selects the text's
// file; choosing a folder or file writes the text back (relative to the root) and announces it.
// Its change event runs whenever it changed the text. GUI thread.
class YTextParameterFilePanel : public YFileSelector
{
public:
    YTextParameterFilePanel(YControl* parent, YTextParameter& parameter);
    ~YTextParameterFilePanel() override;

    // The root for the custom path flag, then the text's folder or file selected.
    void UpdatePlacement() override;
    // A dropped file that exists: below the base folder it is kept relative with the custom
    // path off, elsewhere as a full path with it on.
    bool AcceptFiles(const YStringArray& files) override;

    // The selection as the parameter's text: the selected folder relative to the root, joined
    // with the selected file.
    void TakeSelection();

    YCheckBox* GetCustomPathSwitch() const noexcept { return customPathSwitch; }
    YButton* GetFavouritesButton() const noexcept { return favouritesButton; }

private:
    YString GetRoot() const;
    void Changed();

    YTextParameter& parameter;
    YCheckBox* customPathSwitch = nullptr;
    YButton* favouritesButton = nullptr;
    bool placing = false;
};

} // namespace corvale
