#include "OwnFolder.h"

#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace corvale::tools
{
namespace
{

constexpr std::string_view kPatternEnd = "XXXXXX";

// The folders the process made to remove at its end, each with the process that made it.
class OwnFolders
{
public:
    ~OwnFolders()
    {
        const pid_t self = ::getpid();
        for (const auto& [folder, owner] : folders)
        {
            if (owner != self)
                continue;
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }

    void Add(std::filesystem::path folder)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        folders.emplace_back(std::move(folder), ::getpid());
    }

private:
    std::mutex mutex;
    std::vector<std::pair<std::filesystem::path, pid_t>> folders;
};

// Constructed before every other static object of the program (the first priority there is), so
// destroyed after them all.
__attribute__((init_priority(101))) OwnFolders ownFolders;

} // namespace

std::filesystem::path MakeFolderRemovedAtExit(const std::filesystem::path& path)
{
    std::string made = path.string();
    const std::string name = path.filename().string();
    if (name.ends_with(kPatternEnd))
    {
        if (::mkdtemp(made.data()) == nullptr)
            throw std::system_error(errno, std::generic_category(), "could not make a folder at " + made);
    }
    else
    {
        std::error_code error;
        std::filesystem::remove_all(path, error);
        if (!error)
            std::filesystem::create_directories(path, error);
        if (error)
            throw std::system_error(error, "could not make a folder at " + made);
    }
    ownFolders.Add(made);
    return made;
}

} // namespace corvale::tools
