// Settings files and the settings text on the clipboard.

#include "gui/plugin/YSkinEditor.h"

#include "gui/controls/YClipboard.h"
#include "gui/dialogs/YFileSelectionWindow.h"
#include "gui/dialogs/YFileSelector.h"
#include "gui/dialogs/YMessageBox.h"
#include "io/files/YFileMask.h"
#include "io/xml/YXMLNode.h"
#include "plugin/configuration/YPluginSettings.h"

namespace corvale
{

namespace
{

// Both file windows share the key, and with it their place, folder and file name.
constexpr const char* kSettingsWindowKey = "SaveSettings";

const YFileMask& SettingsFileMask()
{
    static const YFileMask mask = [] {
        YFileMask filters;
        filters.AddFilter(YString::Literal("Settings files"), YString::Literal("settings"));
        return filters;
    }();
    return mask;
}

// The settings file the user picks in the framework's file window; empty when none was accepted.
YString AskForSettingsFile(YControl* owner, bool save)
{
    if (GetDialogParent(owner) == nullptr)
        return YString();
    YFileSelectionWindow window(owner, YString::Literal(kSettingsWindowKey), save ? YFileSelectionWindow::kSaveMode : 0,
                                YString::Literal(save ? "Save settings" : "Load settings"), &SettingsFileMask(),
                                YString(), YFileSelector::kStandardFlags);
    if (window.ShowModal() != 1)
        return YString();
    return window.GetFullPath();
}

} // namespace

void YSkinEditor::SaveSettingsFile()
{
    if (GetPlugin() == nullptr)
        return;
    const YString path = AskForSettingsFile(this, true);
    if (!path.IsEmpty())
        WriteSettingsFile(*GetPlugin(), *definition, path);
}

void YSkinEditor::LoadSettingsFile()
{
    if (GetPlugin() == nullptr)
        return;
    const YString path = AskForSettingsFile(this, false);
    if (!path.IsEmpty())
        ApplySettingsFile(*GetPlugin(), *definition, path);
}

void YSkinEditor::CopySettingsToClipboard()
{
    if (GetPlugin() == nullptr)
        return;
    YXMLNode document;
    StoreSettingsDocument(*GetPlugin(), *definition, document);
    CopyDocumentToClipboard(document, true);
}

void YSkinEditor::PasteSettingsFromClipboard()
{
    if (GetPlugin() == nullptr)
        return;
    // The whole text is read before anything applies; an empty clipboard raises, an empty text
    // is refused.
    YXMLNode document;
    PasteDocumentFromClipboard(document);
    ApplySettingsDocument(*GetPlugin(), *definition, document);
}

} // namespace corvale
