#include "platform/File.h"

#include "platform/LastError.h"
#include "platform/TextConversion.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvale::platform
{
namespace
{

// Leaves room in the temporary file's name for its prefix and suffix within the usual 255-byte
// limit of one name.
constexpr size_t kMaxTemporaryStemBytes = 200;
constexpr int kTemporaryNameAttempts = 100;

std::atomic<uint32_t> temporaryCounter{0};

// Where the replacement of a path is really written: through a symbolic link to the file it
// points to, so that the link survives.
std::string ResolveTarget(const std::string& path)
{
    struct stat status = {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
        return path;
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
        return path; // a dangling link: replace the link itself
    std::string result(resolved);
    std::free(resolved);
    return result;
}

// Creates a new empty file beside the target, named after it and hidden; returns its descriptor
// and name, or -1.
int CreateTemporaryBeside(const std::string& target, std::string& temporary)
{
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string stem =
        target.substr(slash == std::string::npos ? 0 : slash + 1).substr(0, kMaxTemporaryStemBytes);
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt)
    {
        temporary = folder + "." + stem + "." + std::to_string(::getpid()) + "-" +
                    std::to_string(temporaryCounter.fetch_add(1, std::memory_order_relaxed)) + ".tmp";
        int descriptor = -1;
        do
            descriptor = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        while (descriptor < 0 && errno == EINTR);
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    return -1;
}

bool IsFolder(std::FILE* handle)
{
    struct stat status = {};
    return ::fstat(::fileno(handle), &status) == 0 && S_ISDIR(status.st_mode);
}

size_t ToSize(int64_t count)
{
    return count > 0 ? static_cast<size_t>(count) : 0;
}

} // namespace

File::~File()
{
    Discard();
}

bool File::Open(std::u16string_view path, Mode openMode)
{
    Discard();
    const std::string systemPath = Utf16ToUtf8(path);
    if (systemPath.empty())
    {
        errno = ENOENT;
        return false;
    }

    if (openMode != Mode::Replace)
    {
        std::FILE* opened = std::fopen(systemPath.c_str(), openMode == Mode::Read ? "rbe" : "r+be");
        if (opened == nullptr)
            return false;
        if (IsFolder(opened))
        {
            std::fclose(opened);
            errno = EISDIR;
            return false;
        }
        handle = opened;
        mode = openMode;
        return true;
    }

    std::string target = ResolveTarget(systemPath);
    struct stat status = {};
    if (target.back() == '/' || (::stat(target.c_str(), &status) == 0 && S_ISDIR(status.st_mode)))
    {
        errno = EISDIR;
        return false;
    }
    std::string temporary;
    const int descriptor = CreateTemporaryBeside(target, temporary);
    if (descriptor < 0)
        return false;
    std::FILE* opened = ::fdopen(descriptor, "w+b");
    if (opened == nullptr)
    {
        LastErrorKeeper keep;
        ::close(descriptor);
        ::unlink(temporary.c_str());
        return false;
    }
    handle = opened;
    mode = Mode::Replace;
    targetPath = std::move(target);
    temporaryPath = std::move(temporary);
    return true;
}

void File::AttachStandardInput() noexcept
{
    Discard();
    handle = stdin;
    mode = Mode::Read;
    borrowed = true;
}

void File::AttachStandardOutput() noexcept
{
    Discard();
    handle = stdout;
    mode = Mode::Update;
    borrowed = true;
}

bool File::PrepareAccess(LastAccess next)
{
    if (lastAccess != LastAccess::None && lastAccess != next)
    {
        if (::fseeko(handle, 0, SEEK_CUR) != 0)
        {
            // Leaving writing flushes the buffer; a failure there costs written bytes.
            if (lastAccess == LastAccess::Write && std::ferror(handle) != 0)
                NoteWriteError();
            return false;
        }
    }
    lastAccess = next;
    return true;
}

int64_t File::Read(void* buffer, int64_t count)
{
    readError = false;
    if (!PrepareAccess(LastAccess::Read))
    {
        readError = true;
        return 0;
    }
    // The runtime's indicators are sticky; they are cleared around every read so that they tell
    // about this read only. Write errors are kept in writeError.
    std::clearerr(handle);
    const size_t wanted = ToSize(count);
    const size_t got = std::fread(buffer, 1, wanted, handle);
    readError = got < wanted && std::ferror(handle) != 0 && std::feof(handle) == 0;
    std::clearerr(handle);
    return static_cast<int64_t>(got);
}

bool File::HasReadError() const noexcept
{
    return readError;
}

bool File::ReadLine(char* buffer, int capacity)
{
    if (capacity < 2 || !PrepareAccess(LastAccess::Read))
        return false;
    const bool got = std::fgets(buffer, capacity, handle) != nullptr;
    std::clearerr(handle);
    return got;
}

void File::NoteWriteError() noexcept
{
    if (writeError == 0)
        writeError = errno != 0 ? errno : EIO;
}

bool File::FailWithWriteError() noexcept
{
    NoteWriteError();
    errno = writeError;
    return false;
}

int64_t File::Write(const void* bytes, int64_t count)
{
    if (writeError != 0 || !PrepareAccess(LastAccess::Write))
    {
        FailWithWriteError();
        return 0;
    }
    const size_t written = std::fwrite(bytes, 1, ToSize(count), handle);
    // After a failed flush the runtime goes on taking bytes into its buffer and drops them, so
    // only its error indicator tells that the file is no longer what was written.
    if (std::ferror(handle) != 0)
    {
        FailWithWriteError();
        return 0;
    }
    return static_cast<int64_t>(written);
}

bool File::Seek(int64_t offset, int origin)
{
    if (origin != SEEK_SET && origin != SEEK_CUR && origin != SEEK_END)
    {
        errno = EINVAL;
        return false;
    }
    lastAccess = LastAccess::None;
    readError = false;
    if (::fseeko(handle, static_cast<off_t>(offset), origin) == 0)
        return true;
    // Seeking flushes the write buffer first; the bytes it held may be lost.
    if (std::ferror(handle) != 0)
        NoteWriteError();
    return false;
}

int64_t File::Tell()
{
    return static_cast<int64_t>(::ftello(handle));
}

int64_t File::GetSize()
{
    struct stat status = {};
    if (::fstat(::fileno(handle), &status) != 0)
        return -1;
    auto size = static_cast<int64_t>(status.st_size);
    // Bytes still in the write buffer run from the last flush up to the position, so they can
    // only lengthen the file to the position.
    if (lastAccess == LastAccess::Write)
        size = std::max(size, Tell());
    return size;
}

bool File::Flush()
{
    if (mode == Mode::Read)
        return true;
    lastAccess = LastAccess::None;
    if (writeError != 0 || std::fflush(handle) != 0)
        return FailWithWriteError();
    return true;
}

bool File::Truncate()
{
    if (mode == Mode::Read)
    {
        errno = EBADF;
        return false;
    }
    if (writeError != 0 || std::fflush(handle) != 0)
        return FailWithWriteError();
    lastAccess = LastAccess::None;
    const off_t position = ::ftello(handle);
    if (position < 0 || ::ftruncate(::fileno(handle), position) != 0)
        return FailWithWriteError();
    // Drops whatever the runtime had read ahead beyond the new end.
    return ::fseeko(handle, position, SEEK_SET) == 0;
}

bool File::CloseHandle() noexcept
{
    if (handle == nullptr)
        return true;
    bool closed = true;
    if (borrowed)
        closed = mode == Mode::Read || std::fflush(handle) == 0;
    else
        closed = std::fclose(handle) == 0;
    handle = nullptr;
    return closed;
}

bool File::Close()
{
    if (handle == nullptr)
        return true;
    if (mode != Mode::Replace)
    {
        bool closed = CloseHandle();
        if (writeError != 0)
        {
            closed = false;
            errno = writeError;
        }
        Reset();
        return closed;
    }

    // Bytes written before an error may be gone: such a file never replaces the target.
    bool saved = writeError == 0 && std::fflush(handle) == 0;
    int error = writeError != 0 ? writeError : errno;
    if (saved && ::fsync(::fileno(handle)) != 0 && errno != EINVAL && errno != ENOTSUP)
    {
        saved = false;
        error = errno;
    }
    if (!CloseHandle() && saved)
    {
        saved = false;
        error = errno;
    }
    if (saved && std::rename(temporaryPath.c_str(), targetPath.c_str()) != 0)
    {
        saved = false;
        error = errno;
    }
    if (!saved)
        ::unlink(temporaryPath.c_str());
    Reset();
    errno = error;
    return saved;
}

void File::Discard() noexcept
{
    LastErrorKeeper keep;
    const bool replacing = handle != nullptr && mode == Mode::Replace;
    CloseHandle();
    if (replacing)
        ::unlink(temporaryPath.c_str());
    Reset();
}

void File::Reset() noexcept
{
    handle = nullptr;
    mode = Mode::Read;
    borrowed = false;
    lastAccess = LastAccess::None;
    readError = false;
    writeError = 0;
    targetPath.clear();
    temporaryPath.clear();
}

std::u16string GetCurrentDirectory()
{
    std::string buffer(PATH_MAX, '\0');
    for (;;)
    {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr)
        {
            buffer.resize(std::char_traits<char>::length(buffer.c_str()));
            return Utf8ToUtf16(buffer);
        }
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace corvale::platform
