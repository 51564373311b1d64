#pragma once

#include "core/strings/YString.h"
#include "module/YDataFolders.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

namespace corvale
{
// Failure messages show framework strings as text.
inline void PrintTo(const YString& text, std::ostream* stream)
{
    const std::u16string units = text.ToU16String();
    *stream << '"';
    for (const char16_t unit : units)
        *stream << (unit < 128 ? char(unit) : '?');
    *stream << '"';
}
} // namespace corvale

namespace corvale::test
{

// A private data root for one test: CORVALE_DATA_ROOT points at a fresh folder below the
// temporary folder while the object lives, so that every data and documents folder the code
// resolves lies inside it; the process-wide folders are resolved anew on both ends.
class DataRootSandbox
{
public:
    explicit DataRootSandbox(const std::string& name)
        : root(std::filesystem::temp_directory_path() / ("corvale_" + name + "_" + std::to_string(::getpid())))
    {
        if (const char* old = std::getenv("CORVALE_DATA_ROOT"))
            saved = old;
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        ::setenv("CORVALE_DATA_ROOT", root.c_str(), 1);
        YDataFolders::ForgetProcessFolders();
    }
    ~DataRootSandbox()
    {
        if (saved)
            ::setenv("CORVALE_DATA_ROOT", saved->c_str(), 1);
        else
            ::unsetenv("CORVALE_DATA_ROOT");
        YDataFolders::ForgetProcessFolders();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    DataRootSandbox(const DataRootSandbox&) = delete;
    DataRootSandbox& operator=(const DataRootSandbox&) = delete;

    // A file of the user's data folder (the vendor folder), and of the machine's.
    static YString UserFile(const char* name)
    {
        return YDataFolders::Process()->GetDataPath_File_User(YString(), YString(name), false);
    }
    static YString GlobalFile(const char* name)
    {
        return YDataFolders::Process()->GetDataPath_File_Global(YString(), YString(name));
    }

    static std::filesystem::path Native(const YString& path) { return std::filesystem::path(path.ToU16String()); }
    static void Write(const YString& path, const std::string& contents)
    {
        std::filesystem::create_directories(Native(path).parent_path());
        std::ofstream(Native(path), std::ios::binary) << contents;
    }
    static std::string Read(const YString& path)
    {
        std::ifstream file(Native(path), std::ios::binary);
        std::stringstream contents;
        contents << file.rdbuf();
        return contents.str();
    }

    const std::filesystem::path root;

private:
    std::optional<std::string> saved;
};

} // namespace corvale::test
