// Writes fuzzed bytes as the ".dirsettings" of a folder in a temporary tree and makes that
// folder's directory node with details on, as a folder listing does. Whatever the bytes hold (any
// document form, broken, or above the 64 KiB limit as a file or once inflated), the node is made
// without an exception, keeps the listing's name, and its font index lies within -1..7.

#include "core/YException.h"
#include "gui/standard/lists/YDirectoryTree.h"
#include "io/files/YFileFinder.h"

#include "FuzzSupport.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace corvale;

namespace
{

const std::string& Folder()
{
    static const std::string base = [] {
        std::string made = tools::MakeFolderRemovedAtExit("/tmp/corvale_dirsettings_fuzz-XXXXXX").string();
        std::string folder = made + "/Folder";
        fuzz::Check(::mkdir(folder.c_str(), 0700) == 0);
        return made;
    }();
    return base;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& base = Folder();
    {
        std::ofstream out(base + "/Folder/.dirsettings", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    YFileFinderEntry entry;
    entry.name = YString("Folder");
    entry.folder = true;
    YDirectoryNode node(YString(base.c_str()), true, false, entry);
    fuzz::Check(node.name == YString("Folder"));
    fuzz::Check(node.fontIndex >= -1 && node.fontIndex <= 7);
    // The bytes straight from memory agree with the file.
    int32_t font = -1;
    int8_t priority = 0;
    YDirectoryNode::ReadSettingsBytes(data, int64_t(size), font, priority);
    fuzz::Check(font == node.fontIndex && priority == node.priority);
    return 0;
}
