#pragma once

#include <cstdint>
#include <string>

namespace corvale::platform
{

// A read-only memory mapping of a whole file, for readers that take the bytes in place (the
// mapped-file stream and through it the large resource library). Opening and closing belong to
// one thread; the mapped bytes may be read from any thread while the mapping is open.
class MappedFile
{
public:
    // The step at which Open failed; the thread's last error (LastError.h) holds the reason.
    enum class Failure
    {
        None,
        Open, // the file could not be opened for reading
        Size, // its size could not be taken
        CreateMapping, // no mapping of it can be made (an empty file, a file beyond the address space)
        MapView, // the system refused to map it
    };

    MappedFile() noexcept = default;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    // Closes what is open, then opens the file at the UTF-8 path and maps all of it for reading.
    // On failure, what was opened before the failing step stays open until Close.
    Failure Open(const std::string& path);
    // Unmaps the view and closes the file, each when present.
    void Close() noexcept;

    const uint8_t* GetView() const noexcept { return view; }
    int64_t GetSize() const noexcept { return size; }
    bool IsMapped() const noexcept { return view != nullptr; }

private:
    int descriptor = -1;
    const uint8_t* view = nullptr;
    int64_t size = 0;
};

} // namespace corvale::platform
