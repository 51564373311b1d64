// The shipped VST3 module seen as a host sees it: its bundle path, the symbols it exports, and the
// factory reached only through those exports.

#include "platform/SharedLibrary.h"
#include "platform/Vst3Interfaces.h"

#include <gtest/gtest.h>

#include <cstring>
#include <elf.h>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace corvale
{
namespace
{

namespace vst3 = platform::vst3;

#ifdef CORVALE_VST3_PATH
constexpr const char* kModulePath = CORVALE_VST3_PATH;
#else
constexpr const char* kModulePath = "";
#endif

using ModuleEntryProc = bool (*)(void*);
using ModuleCallProc = bool (*)();
using GetFactoryProc = vst3::IPluginFactory* (*)();

// The defined global symbols in the dynamic symbol table of an ELF64 object.
std::set<std::string> ReadExportedSymbols(const char* path)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    std::vector<char> bytes(file ? static_cast<size_t>(file.tellg()) : 0);
    file.seekg(0);
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::set<std::string> names;
    if (bytes.size() < sizeof(Elf64_Ehdr))
        return names;
    Elf64_Ehdr header;
    std::memcpy(&header, bytes.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        return names;
    auto section = [&](size_t index) {
        Elf64_Shdr entry{};
        const size_t offset = header.e_shoff + index * header.e_shentsize;
        if (offset + sizeof entry <= bytes.size())
            std::memcpy(&entry, bytes.data() + offset, sizeof entry);
        return entry;
    };
    for (size_t i = 0; i < header.e_shnum; ++i)
    {
        const Elf64_Shdr symbols = section(i);
        if (symbols.sh_type != SHT_DYNSYM)
            continue;
        const Elf64_Shdr strings = section(symbols.sh_link);
        for (size_t offset = symbols.sh_offset; offset + sizeof(Elf64_Sym) <= symbols.sh_offset + symbols.sh_size;
             offset += sizeof(Elf64_Sym))
        {
            Elf64_Sym symbol;
            std::memcpy(&symbol, bytes.data() + offset, sizeof symbol);
            const int binding = ELF64_ST_BIND(symbol.st_info);
            if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK) || symbol.st_name == 0)
                continue;
            names.insert(std::string(bytes.data() + strings.sh_offset + symbol.st_name));
        }
    }
    return names;
}

// The module opened as a host opens it, with its entries.
class LoadedModule
{
public:
    LoadedModule()
    {
        library = platform::LoadSharedLibrary(kModulePath, &error);
        entry = reinterpret_cast<ModuleEntryProc>(platform::FindSharedLibrarySymbol(library, "ModuleEntry"));
        exit = reinterpret_cast<ModuleCallProc>(platform::FindSharedLibrarySymbol(library, "ModuleExit"));
        getFactory = reinterpret_cast<GetFactoryProc>(platform::FindSharedLibrarySymbol(library, "GetPluginFactory"));
        initDll = reinterpret_cast<ModuleCallProc>(platform::FindSharedLibrarySymbol(library, "InitDll"));
        exitDll = reinterpret_cast<ModuleCallProc>(platform::FindSharedLibrarySymbol(library, "ExitDll"));
    }
    ~LoadedModule() { platform::UnloadSharedLibrary(library); }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    platform::SharedLibrary* library = nullptr;
    ModuleEntryProc entry = nullptr;
    ModuleCallProc exit = nullptr;
    GetFactoryProc getFactory = nullptr;
    ModuleCallProc initDll = nullptr;
    ModuleCallProc exitDll = nullptr;
    std::string error;
};

class Vst3LoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (kModulePath[0] == '\0')
            GTEST_SKIP() << "the VST3 module is not part of this build";
    }
};

TEST_F(Vst3LoaderTest, ModuleSitsInItsBundleAndExportsOnlyItsEntries)
{
    const std::string path = kModulePath;
    const std::string tail = "/Corvale.vst3/Contents/x86_64-linux/Corvale.so";
    ASSERT_GE(path.size(), tail.size());
    EXPECT_EQ(path.substr(path.size() - tail.size()), tail);
    const std::set<std::string> expected = {"ExitDll", "GetPluginFactory", "InitDll", "ModuleEntry", "ModuleExit"};
    EXPECT_EQ(ReadExportedSymbols(kModulePath), expected);
}

TEST_F(Vst3LoaderTest, HostFindsOneClassThroughTheExportsAlone)
{
    LoadedModule module;
    ASSERT_NE(module.library, nullptr) << module.error;
    ASSERT_NE(module.entry, nullptr);
    ASSERT_NE(module.exit, nullptr);
    ASSERT_NE(module.getFactory, nullptr);
    ASSERT_NE(module.initDll, nullptr);
    ASSERT_NE(module.exitDll, nullptr);
    EXPECT_TRUE(module.entry(nullptr));
    EXPECT_TRUE(module.initDll());

    vst3::IPluginFactory* factory = module.getFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(module.getFactory(), factory);
    factory->release();
    vst3::PFactoryInfo info{};
    ASSERT_EQ(factory->getFactoryInfo(&info), vst3::kResultOk);
    EXPECT_STREQ(info.vendor, "Quenfold");
    EXPECT_EQ(info.flags, vst3::kUnicode);
    ASSERT_EQ(factory->countClasses(), 1);
    vst3::PClassInfo record{};
    ASSERT_EQ(factory->getClassInfo(0, &record), vst3::kResultOk);
    EXPECT_EQ(std::memcmp(record.cid, "dFnQpaorCoRvCoRv", 16), 0);
    EXPECT_STREQ(record.category, "Audio Module Class");
    EXPECT_STREQ(record.name, "Corvale");
    void* found = nullptr;
    ASSERT_EQ(factory->queryInterface(vst3::kIPluginFactory2Iid.bytes, &found), vst3::kResultOk);
    auto* factory2 = static_cast<vst3::IPluginFactory2*>(found);
    vst3::PClassInfo2 extended{};
    ASSERT_EQ(factory2->getClassInfo2(0, &extended), vst3::kResultOk);
    EXPECT_STREQ(extended.subCategories, "Fx|Reverb");
    EXPECT_STREQ(extended.version, "3.1");
    EXPECT_STREQ(extended.sdkVersion, "VST 3.6.5");
    factory2->release();
    EXPECT_EQ(factory->release(), 0u);

    EXPECT_TRUE(module.exitDll());
    EXPECT_TRUE(module.exit());
}

TEST_F(Vst3LoaderTest, LoadingAndUnloadingLeavesNoThreadOrDescriptor)
{
    {
        LoadedModule warm;
        ASSERT_NE(warm.library, nullptr) << warm.error;
    }
    const int32_t threads = platform::CountThreads();
    const int32_t descriptors = platform::CountOpenFileDescriptors();
    for (int32_t i = 0; i < 100; ++i)
    {
        LoadedModule module;
        ASSERT_NE(module.library, nullptr) << module.error;
        ASSERT_TRUE(module.entry(nullptr));
        vst3::IPluginFactory* factory = module.getFactory();
        ASSERT_NE(factory, nullptr);
        EXPECT_EQ(factory->countClasses(), 1);
        EXPECT_EQ(factory->release(), 0u);
        ASSERT_TRUE(module.exit());
    }
    EXPECT_EQ(platform::CountThreads(), threads);
    EXPECT_EQ(platform::CountOpenFileDescriptors(), descriptors);
}

} // namespace
} // namespace corvale
