#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace corvale::platform
{

// One file of the C runtime's buffered interface, opened by a UTF-16 path, for the file streams.
// A file being replaced is written to a temporary file beside its target and moved over the
// target only by a successful Close, so a failed save never costs the old file. Each failing call
// returns false (or -1) and leaves the reason in the thread's last error (LastError.h). A file
// belongs to one thread at a time.
class File
{
public:
    enum class Mode
    {
        Read, // an existing file, for reading
        Update, // an existing file, for reading and writing in place
        Replace, // a new empty file for reading and writing that Close puts in place of the path
    };

    File() noexcept = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    // Discards what is open.
    ~File();

    // Discards what is open, then opens the path. Folders are refused (EISDIR). Replace creates
    // its temporary file at once, so a folder without write permission fails here; a symbolic
    // link as target has the file it points to replaced.
    bool Open(std::u16string_view path, Mode mode);
    // Binds to the process's standard input or output; Close and Discard forget them unclosed.
    void AttachStandardInput() noexcept;
    void AttachStandardOutput() noexcept;

    bool IsOpen() const noexcept { return handle != nullptr; }
    Mode GetMode() const noexcept { return mode; }

    // Reads up to count bytes; a short count means the end of the file or an error, told apart
    // by HasReadError.
    int64_t Read(void* buffer, int64_t count);
    // True when the last Read stopped at an error rather than at the end of the file.
    bool HasReadError() const noexcept;
    // Reads one line with the runtime's line read: at most capacity - 1 bytes, the line feed kept,
    // a zero byte after them. False at the end of the input or on an error.
    bool ReadLine(char* buffer, int capacity);
    // Writes up to count bytes; returns how many were taken (fewer only on an error). After a
    // write error every later write, flush and truncation fails with it.
    int64_t Write(const void* bytes, int64_t count);
    // Origins 0, 1, 2 from the start, the current position, the end; any other fails (EINVAL),
    // and so does a negative resulting position. A position beyond the end is allowed.
    bool Seek(int64_t offset, int origin);
    // The position, or -1.
    int64_t Tell();
    // The current size, written bytes still in the runtime's buffer included; -1 on failure.
    int64_t GetSize();
    bool Flush();
    // Makes the file end at the position, cutting it or extending it with zero bytes.
    bool Truncate();

    // Closes the file. A replacement is first flushed, synchronised to the disk and then moved
    // over its target; when any step fails the temporary file is removed, the target stays as it
    // was and the result is false with the failing step's error.
    bool Close();
    // Closes without keeping a replacement: its temporary file is removed, the target untouched.
    // The thread's last error is left as it was.
    void Discard() noexcept;

private:
    enum class LastAccess
    {
        None,
        Read,
        Write,
    };
    // The runtime needs a positioning call between reading and writing; make one when switching.
    bool PrepareAccess(LastAccess next);
    // Closes the handle unless it is a standard stream; true when the runtime reported no error.
    bool CloseHandle() noexcept;
    // Keeps the first error that cost written bytes (the thread's last error, else EIO).
    void NoteWriteError() noexcept;
    // NoteWriteError, then that error as the thread's last error; returns false.
    bool FailWithWriteError() noexcept;
    void Reset() noexcept;

    std::FILE* handle = nullptr;
    Mode mode = Mode::Read;
    bool borrowed = false; // a standard stream
    LastAccess lastAccess = LastAccess::None;
    bool readError = false;
    int writeError = 0; // the first write error, 0 while none
    std::string targetPath; // a replacement's target, in the system's form
    std::string temporaryPath; // a replacement's temporary file beside it
};

// The process's current directory in the system's form, or an empty text when it cannot be
// taken (it was removed, for example). Callable from any thread.
std::u16string GetCurrentDirectory();

} // namespace corvale::platform
