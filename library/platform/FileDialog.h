#pragma once

#include <cstdint>
#include <functional>

namespace corvale::platform
{

// The system's open and save dialogs. Linux has none: the record below is filled as for the
// common dialogs of other systems and handed to a provider that the GUI installs (the framework's
// own file selection window); without a provider the dialog counts as cancelled.
inline constexpr uint32_t kFileDialogRecordSize = 152;
// Flags of the record.
inline constexpr uint32_t kFileDialogOverwritePrompt = 0x0002;
inline constexpr uint32_t kFileDialogPathMustExist = 0x0800;
inline constexpr uint32_t kFileDialogFileMustExist = 0x1000;
inline constexpr uint32_t kFileDialogCreatePrompt = 0x2000;

// The request and its answer. The filter text is a run of pairs, each a description and its
// patterns ("*.csv;*.txt"), every text ended by a zero unit, the run by one more zero unit. The
// provider writes the chosen path into the file buffer, ended by a zero unit.
struct FileDialogRecord
{
    uint32_t structSize = 0;
    // The native window that owns the dialog (0: none).
    unsigned long owner = 0;
    const char16_t* filter = nullptr;
    char16_t* file = nullptr;
    uint32_t maxFile = 0;
    const char16_t* initialDir = nullptr;
    const char16_t* title = nullptr;
    uint32_t flags = 0;
    uint32_t filterIndex = 0;
    const char16_t* defaultExtension = nullptr;
};

// Answers true when the user chose a file (its path is then in the record's buffer).
using FileDialogProvider = std::function<bool(FileDialogRecord& record, bool save)>;

// Installs the provider and returns the previous one; an empty function removes it. GUI thread.
FileDialogProvider SetFileDialogProvider(FileDialogProvider provider);

// Hand the record to the provider. False (cancelled) without a provider, for a record whose size
// field is not kFileDialogRecordSize or that has no file buffer, and when the provider answers
// false or throws. GUI thread.
bool GetOpenFileName(FileDialogRecord& record);
bool GetSaveFileName(FileDialogRecord& record);

} // namespace corvale::platform
