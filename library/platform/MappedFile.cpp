/*
 * Maps a whole file read-only and keeps the descriptor, view and size as one state. Open starts
 * from a closed object and stops at the first failing step without cleaning up, so errno still
 * holds that step's reason.
 */
#include "platform/MappedFile.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvale::platform
{

MappedFile::~MappedFile()
{
    Close();
}

MappedFile::Failure MappedFile::Open(const std::string& path)
{
    Close();

    do
        descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        return Failure::Open;

    struct stat status = {};
    if (::fstat(descriptor, &status) != 0)
        return Failure::Size;
    // Opening a directory read-only succeeds, so it is turned away here; no call has failed, hence
    // errno is set by hand.
    if (S_ISDIR(status.st_mode))
    {
        errno = EISDIR;
        return Failure::Open;
    }

    // A mapping of nothing cannot be made; neither can one larger than the address space.
    const auto fileSize = static_cast<int64_t>(status.st_size);
    if (fileSize <= 0 || static_cast<uint64_t>(fileSize) > SIZE_MAX)
    {
        errno = fileSize <= 0 ? EINVAL : EFBIG;
        return Failure::CreateMapping;
    }

    void* mapped = ::mmap(nullptr, static_cast<size_t>(fileSize), PROT_READ, MAP_PRIVATE, descriptor, 0);
    if (mapped == MAP_FAILED)
        return Failure::MapView;
    view = static_cast<const uint8_t*>(mapped);
    size = fileSize;
    return Failure::None;
}

void MappedFile::Close() noexcept
{
    // The unmapping needs the old size, so it comes before size is reset.
    if (view != nullptr)
        ::munmap(const_cast<uint8_t*>(view), static_cast<size_t>(size));
    view = nullptr;
    size = 0;
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
}

} // namespace corvale::platform
