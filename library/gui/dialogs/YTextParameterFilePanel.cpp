/*
 * Keeps a file selector and a text parameter showing the same path. The parameter is the one
 * store: a layout pass reads its text and custom path flag and selects the matching folder or
 * file, while a click, a dropped file or a favourite changes the parameter. The placing flag
 * separates the two directions, so that selecting during layout is not taken for a user's choice.
 */
#include "gui/dialogs/YTextParameterFilePanel.h"

#include "core/strings/YStringArray.h"
#include "io/files/YFileMask.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/dialogs/YFavouriteFoldersMenu.h"
#include "gui/standard/buttons/YCheckBox.h"
#include "io/files/YFile.h"
#include "io/files/YPath.h"
#include "plugin/parameters/YTextParameter.h"

namespace corvale
{

// The base class gets its first root by the same rule as GetRoot, which cannot be used yet because
// the parameter member is bound after the base is built.
YTextParameterFilePanel::YTextParameterFilePanel(YControl* parent, YTextParameter& parameter)
    : YFileSelector(parent, parameter.GetName(false),
                    parameter.customPath ? YString() : parameter.baseFolder,
                    // The file kind's extra value is the address of its filter, which its creator keeps.
                    reinterpret_cast<const YFileMask*>(static_cast<intptr_t>(parameter.extraValue)), kStandardFlags),
      parameter(parameter)
{
    minimalSize.width = 400;
    SetMinVisibleRows(parameter.visibleRows);
    YLayout* row = new YSideLayout(this, 3);
    customPathSwitch = new YCheckBox(this, YString(kLiteral, "CustomPath"), YSharedCaption("Custom path", uint8_t(24)),
                                     YBoolReference::Shared(&parameter.customPath));
    // The switch shares the parameter's flag, so a new layout pass is enough to move the selector
    // to the other root.
    customPathSwitch->onChange.Subscribe(this, [this](const YControlNotifyPayload&) {
        Relayout();
        Changed();
    });
    row->Add(customPathSwitch);
    YSharedCaption favourites("Favourites", uint8_t(24));
    favourites.Edit().SetIcon(109);
    favouritesButton = new YButton(this, YString(kLiteral, "Favourites"), favourites);
    favouritesButton->help = YString(kLiteral, "<name>Favourites</name> button lets you manage your personal "
                                               "favourites. Favourites save you searching through several file "
                                               "libraries.");
    favouritesButton->onClick.Subscribe(this, [this](const YButtonValuePayload&) {
        // Inside the lambda the bare name would mean the constructor's argument, which is not
        // captured, hence the explicit member access.
        if (YFavouriteFoldersMenu::Run(this, this->parameter))
        {
            Changed();
            Relayout();
        }
    });
    row->Add(favouritesButton);
    FolderChanged.Subscribe(this, [this](const YControlNotifyPayload&) { TakeSelection(); });
    FileClicked.Subscribe(this, [this](const YControlClickPayload&) { TakeSelection(); });
}

YTextParameterFilePanel::~YTextParameterFilePanel() = default;

YString YTextParameterFilePanel::GetRoot() const
{
    return parameter.customPath ? YString() : parameter.baseFolder;
}

void YTextParameterFilePanel::Changed()
{
    // Queued rather than run at once, so listeners run after the handler in progress.
    onChange.ExecuteLater(&GetGlobalEventQueue(), YControlNotifyPayload{nullptr, this, 0});
}

void YTextParameterFilePanel::UpdatePlacement()
{
    YFileSelector::UpdatePlacement();
    const YString root = GetRoot();
    const YString text = parameter.GetText();
    // Moving the root or the selection below can raise the events that lead to TakeSelection,
    // which would overwrite the text with a half-made selection.
    placing = true;
    SetRootPath(root, false);
    // With root D:/Kits, the text "Drums" selects that folder if it exists there, while
    // "Drums/kick.wav" is no folder and is selected as a file. Without a root the text is taken as
    // a full path.
    if (root.IsEmpty())
        SelectAbsolutePath(text);
    else if (YFile::DirectoryExists(CombinePath(root, text)))
        SelectPath(text, YString());
    else
        SelectFile(text);
    placing = false;
}

void YTextParameterFilePanel::TakeSelection()
{
    if (placing)
        return;
    const YString root = GetRoot();
    const YString folder = GetSelectedFolder();
    // With root D:/Kits, folder D:/Kits/Drums and file kick.wav, this gives "Drums" and the file
    // is then joined to it. An empty folder part leaves the file name alone.
    YString text = root.IsEmpty() ? folder : GetRelativePath(folder, root);
    const YString file = GetFileList()->GetSelectedFile();
    if (!file.IsEmpty())
        text = text.IsEmpty() ? file : CombinePath(text, file);
    // Setting the text announces it.
    parameter.SetText(text);
}

bool YTextParameterFilePanel::AcceptFiles(const YStringArray& files)
{
    // Just the first dropped file is used; the others are ignored.
    if (files.Count() == 0 || !YFile::Exists(files[0]))
        return false;
    const YString& path = files[0];
    const YString& base = parameter.baseFolder;
    const int32_t compared = std::min(base.GetLength(), path.GetLength());
    const bool outside = base.IsEmpty() || CompareNoCase(path.Left(compared).GetRef(), base.Left(compared).GetRef()) != 0;
    // The flag is set before the text because SetText announces the change, and a layout pass
    // started by it must already find the right root.
    parameter.customPath = outside;
    parameter.SetText(outside ? path : GetRelativePath(path, base));
    Changed();
    Relayout();
    return true;
}

} // namespace corvale
