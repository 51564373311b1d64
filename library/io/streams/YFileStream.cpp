#include "io/streams/YFileStream.h"

#include "core/strings/YBuffer.h"
#include "core/YErrorReporting.h"
#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "platform/LastError.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <exception>
#include <string>

namespace corvale
{

namespace
{

constexpr const char* kCreateFailedMessage =
    "File \"{0}\" could not be created. Make sure there is no write-protected file already existing.\n"
    "Error: \"{1}\".";
constexpr const char* kOpenFailedMessage =
    "File \"{0}\" could not be opened. Make sure that it exists.\nError: \"{1}\".";
constexpr const char* kWriteFailedMessage = "Error writing to file \"{0}\", error \"{1}\".";
constexpr const char* kReadFailedMessage = "Error reading from file \"{0}\", error \"{1}\".";
constexpr const char* kSeekFailedMessage = "Error performing seek \"{0}\", error \"{1}\".";

// Hands all bytes to the file, however many pieces the system takes them in; false when it stops
// taking them (the thread's last error tells why).
bool WriteAll(platform::File& file, const void* bytes, int64_t count)
{
    const auto* next = static_cast<const uint8_t*>(bytes);
    while (count > 0)
    {
        const int64_t written = file.Write(next, count);
        if (written <= 0)
            return false;
        next += written;
        count -= written;
    }
    return true;
}

} // namespace

// --- YFileStream ---------------------------------------------------------------------------------

YFileStream::YFileStream(const YString& path, int32_t flags)
{
    Open(path, flags);
}

YFileStream::~YFileStream()
{
    // A stream destroyed by an exception unwinding past it holds a half-written file.
    if (std::uncaught_exceptions() > uncaughtAtOpen)
    {
        Abandon();
        return;
    }
    try
    {
        Close();
    }
    catch (...)
    {
        // Nobody is left to tell; a created file has been dropped and the old one kept.
    }
}

int64_t YFileStream::Open(const YString& path, int32_t flags)
{
    Close();
    if (!path.IsEmpty())
        name = path;
    if (name.IsEmpty())
        throw YException(YString::Literal("Empty filename cannot be created. This is an internal error."),
                         kErrorGeneral);
    failed = false;
    uncaughtAtOpen = std::uncaught_exceptions();

    const bool creating = (flags & kWrite) != 0 && (flags & kCreate) != 0;
    bool opened = false;
    if ((flags & kWrite) != 0)
        opened = file.Open(name.ToU16String(), creating ? platform::File::Mode::Replace : platform::File::Mode::Update);
    else if ((flags & kRead) != 0)
        opened = file.Open(name.ToU16String(), platform::File::Mode::Read);
    else
        platform::SetLastErrorCode(EINVAL);
    if (!opened)
        RaiseFileError(creating ? kCreateFailedMessage : kOpenFailedMessage, kErrorOpen);
    return GetSize();
}

void YFileStream::Close()
{
    if (!file.IsOpen())
        return;
    const bool writable = file.GetMode() != platform::File::Mode::Read;
    if (failed && file.GetMode() == platform::File::Mode::Replace)
    {
        file.Discard();
        return;
    }
    if (!file.Close() && writable)
        RaiseFileError(kWriteFailedMessage, kErrorStream);
}

void YFileStream::Abandon() noexcept
{
    file.Discard();
}

void YFileStream::CheckOpen()
{
    if (!file.IsOpen())
        throw YException(YString::Literal("File stream is not initialized."), kErrorNotInitialized);
}

void YFileStream::RaiseFileError(const char* message, int32_t code) const
{
    // Taken first, before anything else can change the thread's last error.
    const YString errorText = GetLastErrorText();
    YFormatter formatter(message);
    formatter.AddString(name).AddString(errorText);
    throw YException(YString(), formatter, code);
}

void YFileStream::RaiseWriteError()
{
    failed = true;
    RaiseFileError(kWriteFailedMessage, kErrorStream);
}

void YFileStream::Write(const void* bytes, int64_t count)
{
    CheckOpen();
    if (!WriteAll(file, bytes, count))
        RaiseWriteError();
}

int64_t YFileStream::Read(void* buffer, int64_t count)
{
    CheckOpen();
    const int64_t got = file.Read(buffer, count);
    if (file.HasReadError())
        RaiseFileError(kReadFailedMessage, kErrorStream);
    return got;
}

int64_t YFileStream::Seek(int64_t offset, int32_t origin)
{
    CheckOpen();
    if (!file.Seek(offset, origin))
        RaiseFileError(kSeekFailedMessage, kErrorStream);
    return 0;
}

int64_t YFileStream::GetPosition()
{
    CheckOpen();
    const int64_t position = file.Tell();
    if (position < 0)
        RaiseFileError(kSeekFailedMessage, kErrorStream);
    return position;
}

void YFileStream::Flush()
{
    CheckOpen();
    if (!file.Flush())
        RaiseWriteError();
}

bool YFileStream::IsEnd()
{
    CheckOpen();
    return GetPosition() >= GetSize();
}

void YFileStream::Truncate()
{
    CheckOpen();
    if (!file.Truncate())
        RaiseWriteError();
}

int64_t YFileStream::GetSize()
{
    CheckOpen();
    const int64_t size = file.GetSize();
    if (size < 0)
        RaiseFileError(kSeekFailedMessage, kErrorStream);
    return size;
}

bool YFileStream::IsOpen()
{
    return file.IsOpen();
}

// --- YConsoleStream ------------------------------------------------------------------------------

YConsoleStream::YConsoleStream() noexcept
{
    file.AttachStandardInput();
    output.AttachStandardOutput();
}

YConsoleStream::~YConsoleStream()
{
    // Both handles belong to the process; forgetting them closes nothing.
    file.Discard();
    output.Discard();
}

void YConsoleStream::Write(const void* bytes, int64_t count)
{
    if (!WriteAll(output, bytes, count))
        RaiseFileError(kWriteFailedMessage, kErrorStream);
}

int32_t YConsoleStream::ReadLine(char* buffer, int64_t capacity)
{
    if (capacity < 1)
        return kLineStreamEnded;
    buffer[0] = 0;
    if (!file.ReadLine(buffer, static_cast<int>(std::min<int64_t>(capacity, INT_MAX))))
    {
        buffer[0] = 0;
        return kLineStreamEnded;
    }
    size_t length = std::char_traits<char>::length(buffer);
    if (length > 0 && buffer[length - 1] == '\n')
        buffer[--length] = 0;
    if (length > 0 && buffer[length - 1] == '\r')
        buffer[--length] = 0;
    return kLineEnded;
}

void YConsoleStream::WriteText(const YString& text)
{
    // Terminals and pipes here take UTF-8; a literal view's bytes are characters 0 to 255 and
    // are encoded like any other text.
    const YBuffer bytes = EncodeUTF8(text, false);
    Write(bytes.data, bytes.size);
}

void YConsoleStream::WriteLine(const YString& text)
{
    WriteText(text);
    Write("\n", 1);
}

void YConsoleStream::Flush()
{
    if (!output.Flush())
        RaiseFileError(kWriteFailedMessage, kErrorStream);
}

void YConsoleStream::Truncate()
{
    if (!output.Truncate())
        RaiseFileError(kWriteFailedMessage, kErrorStream);
}

std::string YFileStream::ReadAllBytes(const YString& path, int64_t largest)
{
    YFileStream stream(path, kRead);
    const int64_t size = stream.GetSize();
    if (size > largest)
        return std::string();
    std::string text(static_cast<size_t>(std::max<int64_t>(size, 0)), '\0');
    int64_t done = 0;
    while (done < size)
    {
        const int64_t n = stream.Read(text.data() + done, size - done);
        if (n <= 0)
            break;
        done += n;
    }
    text.resize(static_cast<size_t>(done));
    return text;
}

} // namespace corvale
