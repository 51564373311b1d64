#include "gui/dialogs/YSystemFileDialog.h"

#include "core/YException.h"
#include "gui/controls/YControl.h"
#include "gui/dialogs/YFileSelectionWindow.h"
#include "gui/dialogs/YFileSelector.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/windows/YNativeWindowSystem.h"
#include "gui/windows/YWindows.h"
#include "io/files/YFile.h"
#include "io/files/YFileMask.h"
#include "module/YDataFolders.h"
#include "platform/FileDialog.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace corvale
{
namespace
{

constexpr uint32_t kFileBufferUnits = 260;
constexpr uint32_t kLoadFlags = platform::kFileDialogFileMustExist | platform::kFileDialogPathMustExist;
constexpr uint32_t kSaveFlags = platform::kFileDialogCreatePrompt | platform::kFileDialogPathMustExist |
                                platform::kFileDialogOverwritePrompt;

// The control that asks while ShowSystemFileDialog runs: the provider builds its window there.
YControl* gAskingControl = nullptr;

class YAskingControlScope
{
public:
    explicit YAskingControlScope(YControl* control) noexcept : previous(gAskingControl)
    {
        gAskingControl = control;
    }
    ~YAskingControlScope() { gAskingControl = previous; }
    YAskingControlScope(const YAskingControlScope&) = delete;
    YAskingControlScope& operator=(const YAskingControlScope&) = delete;

private:
    YControl* previous;
};

// The texts of a zero-separated run up to its empty text.
std::vector<std::u16string> SplitFilterText(const char16_t* text)
{
    std::vector<std::u16string> parts;
    if (text == nullptr)
        return parts;
    while (*text != 0)
    {
        std::u16string part(text);
        text += part.size() + 1;
        parts.push_back(std::move(part));
    }
    return parts;
}

// "*.csv;*.txt" as "csv;txt"; "*.*" (every file) as no extension.
YString ExtensionsFromPatterns(const std::u16string& patterns)
{
    std::u16string extensions;
    size_t start = 0;
    while (start <= patterns.size())
    {
        size_t end = patterns.find(u';', start);
        if (end == std::u16string::npos)
            end = patterns.size();
        std::u16string pattern = patterns.substr(start, end - start);
        if (pattern.rfind(u"*.", 0) == 0)
            pattern.erase(0, 2);
        if (!pattern.empty() && pattern != u"*")
        {
            if (!extensions.empty())
                extensions.push_back(u';');
            extensions += pattern;
        }
        start = end + 1;
    }
    return YString(std::u16string_view(extensions));
}

// The window a record's owner names, else the asking control.
YControl* FindDialogParent(unsigned long owner)
{
    if (owner != 0)
        if (YWindows* windows = YWindows::Get())
            if (YNativeWindowSystem* system = windows->GetNativeWindowSystem())
                for (YWindowClient* window : windows->GetWindows())
                    if (system->GetNativeHandle(window) == owner)
                        return YControl::OfClient(window);
    return gAskingControl;
}

// Whether every filter of the mask lists only image files (a screenshot's "PNG files").
bool ListsOnlyImages(const YFileMask& mask)
{
    if (mask.filters.Count() == 0)
        return false;
    for (int32_t i = 0; i < mask.filters.Count(); ++i)
    {
        const YFileFilter& filter = *mask.filters[i];
        if (filter.extensions.Count() == 0)
            return false;
        for (int32_t k = 0; k < filter.extensions.Count(); ++k)
            if (!ImageFileMask.Matches(YString(kLiteral, "a.") + filter.extensions[k]))
                return false;
    }
    return true;
}

// The folder the window starts in, where the caller names none: the one a desktop's dialog
// would choose, the user's pictures for image files and else the documents, each as the data
// root redirects it; the first of them that exists, then the user's home. Empty when none does:
// the window then shows the drive list.
YString ChooseStartFolder(const YFileMask& mask)
{
    std::vector<int32_t> kinds;
    if (ListsOnlyImages(mask))
        kinds.push_back(kFolderPictures);
    kinds.push_back(kFolderDocuments);
    kinds.push_back(kFolderUserHome);
    for (const int32_t kind : kinds)
    {
        const YString folder = GetSystemFolderPath(kind);
        if (!folder.IsEmpty() && YFile::DirectoryExists(folder))
            return folder;
    }
    return YString();
}

bool RunFileSelectionWindow(platform::FileDialogRecord& record)
{
    YControl* parent = FindDialogParent(record.owner);
    if (GetDialogParent(parent) == nullptr)
        return false;
    YFileMask mask;
    const std::vector<std::u16string> parts = SplitFilterText(record.filter);
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
        mask.AddFilter(YString(std::u16string_view(parts[i])), ExtensionsFromPatterns(parts[i + 1]));
    const bool save = (record.flags & platform::kFileDialogOverwritePrompt) != 0;
    const YString title = record.title != nullptr ? YString(record.title) : YString();
    YFileSelectionWindow window(parent, YString(kLiteral, "SystemFileDialog"), save ? 1 : 0, title, &mask,
                                YString(), YFileSelector::kStandardFlags);
    // The window's remembered folder, read when it is first laid out, wins over the start folder.
    const YString start = record.initialDir != nullptr && record.initialDir[0] != 0
                              ? YString(std::u16string_view(record.initialDir))
                              : ChooseStartFolder(mask);
    if (!start.IsEmpty())
        window.SetPath(start, false);
    if (window.ShowModal() != 1)
        return false;
    const std::u16string path = window.GetFullPath().ToU16String();
    // A path that does not fit the caller's buffer is not cut: the dialog counts as failed.
    if (path.empty() || path.size() + 1 > record.maxFile)
        return false;
    std::copy(path.begin(), path.end(), record.file);
    record.file[path.size()] = 0;
    return true;
}

} // namespace

std::u16string BuildSystemFileDialogFilter(const YFileMask* filters)
{
    std::u16string text;
    if (filters == nullptr)
    {
        text = u"All files";
        text.push_back(0);
        text += u"*.*";
        text.push_back(0);
        text.push_back(0);
        return text;
    }
    for (int32_t i = 0; i < filters->filters.Count(); ++i)
    {
        const YFileFilter& filter = *filters->filters[i];
        text += filter.description.ToU16String();
        text.push_back(0);
        if (filter.extensions.Count() == 0)
            text += u"*.*";
        for (int32_t k = 0; k < filter.extensions.Count(); ++k)
        {
            if (k > 0)
                text.push_back(u';');
            text += u"*.";
            text += filter.extensions[k].ToU16String();
        }
        text.push_back(0);
    }
    text.push_back(0);
    return text;
}

void ShowSystemFileDialog(YString& result, YControl* control, uint8_t save, const YString& title,
                          const YFileMask* filters)
{
    result = YString();
    platform::FileDialogRecord record;
    record.structSize = platform::kFileDialogRecordSize;
    if (control != nullptr && control->GetWindow() != nullptr &&
        !control->HasFlag(control_flags::kWindowContainer))
        if (YNativeWindowSystem* system = YControl::GetWindowSystem())
            record.owner = system->GetNativeHandle(control->GetWindow());
    std::u16string file(kFileBufferUnits, u'\0');
    record.file = file.data();
    record.maxFile = kFileBufferUnits;
    const std::u16string filterText = BuildSystemFileDialogFilter(filters);
    record.filter = filterText.c_str();
    const std::u16string titleText = title.ToU16String();
    record.title = titleText.c_str();
    record.flags = save != 0 ? kSaveFlags : kLoadFlags;
    YAskingControlScope asking(control);
    const bool chosen = save != 0 ? platform::GetSaveFileName(record) : platform::GetOpenFileName(record);
    if (!chosen)
        return;
    file[kFileBufferUnits - 1] = 0;
    result = YString(file.c_str());
}

void InstallSystemFileDialogProvider()
{
    platform::SetFileDialogProvider([](platform::FileDialogRecord& record, bool) { return RunFileSelectionWindow(record); });
}

} // namespace corvale
