#pragma once

#include "io/streams/YStream.h"
#include "platform/File.h"

#include <cstdint>
#include <limits>
#include <string>

namespace corvale
{

// The stream over a file of the C runtime's buffered interface, opened by its path. Every file
// the framework reads or writes whole goes through it: documents, configuration, presets, images,
// audio files, resource libraries. A created file replaces the old one only when the stream is
// closed after a complete write; until then, and after any failure, the old file stays as it
// was. A stream belongs to one thread at a time.
class YFileStream : public YNamedStream
{
public:
    // Open flags, a bit set. Write opens for reading and writing; with create the file is
    // written anew.
    enum : int32_t
    {
        kRead = 1,
        kWrite = 2,
        kCreate = 4,
    };

    YFileStream() noexcept = default;
    // The empty stream, then Open.
    YFileStream(const YString& path, int32_t flags);
    // Closes the file. A created file is kept only when no exception is unwinding through the
    // destructor; call Close to learn whether it was saved.
    ~YFileStream() override;

    // Closes the current file, then opens the path (an empty path opens the stream's last file
    // again) and returns the file's size. Failures raise "Empty filename cannot be created. This
    // is an internal error." (code 0), or "File "{0}" could not be created. Make sure there is no
    // write-protected file already existing.\nError: "{1}"." when creating and "File "{0}" could
    // not be opened. Make sure that it exists.\nError: "{1}"." otherwise (code 257), with the path
    // and the system's text for the error; the stream is then closed and keeps the new name.
    int64_t Open(const YString& path, int32_t flags);
    // Closes the file; the name stays. A created file now replaces the old one, unless a write
    // to it failed or it was abandoned. A file written in place or created that cannot be
    // completed on the disk raises "Error writing to file "{0}", error "{1}"." (code 256), and a
    // created file then leaves the old one in place. Closing a closed stream does nothing.
    void Close();
    // Closes without keeping a created file: the old file stays and the new one is removed. A
    // file written in place keeps what was written. Never throws.
    void Abandon() noexcept;

    // The operations below raise "File stream is not initialized." (code 258) on a closed stream.
    // Writes all bytes at the position or raises "Error writing to file "{0}", error "{1}"."
    // (code 256); nothing for count <= 0.
    void Write(const void* bytes, int64_t count) override;
    // Reads at most count bytes, 0 at the end; an error of the system raises "Error reading from
    // file "{0}", error "{1}"." (code 256).
    int64_t Read(void* buffer, int64_t count) override;
    // Moves the position and returns 0. A position beyond the end is allowed (writing there
    // extends the file); a negative one and an origin other than 0, 1, 2 raise "Error performing
    // seek "{0}", error "{1}"." (code 256).
    int64_t Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override;
    // Hands the buffered bytes to the system; failure raises the write message.
    void Flush() override;
    // True when the position is at or beyond the file's current end.
    bool IsEnd() override;
    // Makes the file end at the position (shorter, or longer with zero bytes); failure raises
    // the write message.
    void Truncate() override;
    int64_t GetSize() override;
    bool IsOpen() override;

    // The bytes of the whole file at the path, or an empty text when it is larger than largest.
    // Raises the opening and reading errors above.
    static std::string ReadAllBytes(const YString& path, int64_t largest = std::numeric_limits<int64_t>::max());

protected:
    void CheckOpen();
    // Raises the message formatted with the name as {0} and the system's text for the thread's
    // last error as {1}.
    [[noreturn]] void RaiseFileError(const char* message, int32_t code) const;
    // A write that failed: a created file is no longer worth keeping.
    [[noreturn]] void RaiseWriteError();

    platform::File file;
    bool failed = false; // a write to the file failed; a created file is not kept
    int uncaughtAtOpen = 0; // exceptions unwinding when the file was opened
};

// The file stream over the process's standard input (reading, seeking, size) and standard output
// (writing, flushing, truncating), bound when it is constructed and never closed by it. It has
// no name. Text goes out as UTF-8 and lines end with a single line feed. The module object holds
// one; one thread at a time.
class YConsoleStream : public YFileStream
{
public:
    YConsoleStream() noexcept;
    ~YConsoleStream() override;

    void Write(const void* bytes, int64_t count) override;
    // One line from the standard input, its line feed and a carriage return before it dropped;
    // a line longer than the buffer comes in pieces. 0, or 2 when no line is left.
    int32_t ReadLine(char* buffer, int64_t capacity) override;
    void WriteText(const YString& text) override;
    // WriteText, then one line feed.
    void WriteLine(const YString& text) override;
    void Flush() override;
    void Truncate() override;

private:
    platform::File output;
};

} // namespace corvale
