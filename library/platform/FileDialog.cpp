/*
 * Both entry points pass their record and a save flag to one shared function, which checks the
 * record and then calls the installed provider. That provider is the only state here, and calls
 * before any installation find it empty.
 */
#include "platform/FileDialog.h"

#include <utility>

namespace corvale::platform
{
namespace
{

FileDialogProvider& InstalledProvider()
{
    // Created empty on first use, so no start-up order matters.
    static FileDialogProvider provider;
    return provider;
}

bool RunFileDialog(FileDialogRecord& record, bool save)
{
    const FileDialogProvider& provider = InstalledProvider();
    if (!provider || record.structSize != kFileDialogRecordSize || record.file == nullptr ||
        record.maxFile == 0)
        return false;
    try
    {
        return provider(record, save);
    }
    catch (...)
    {
        // A failing dialog is a cancelled one for the caller.
        return false;
    }
}

} // namespace

FileDialogProvider SetFileDialogProvider(FileDialogProvider provider)
{
    return std::exchange(InstalledProvider(), std::move(provider));
}

bool GetOpenFileName(FileDialogRecord& record)
{
    return RunFileDialog(record, false);
}

bool GetSaveFileName(FileDialogRecord& record)
{
    return RunFileDialog(record, true);
}

} // namespace corvale::platform
