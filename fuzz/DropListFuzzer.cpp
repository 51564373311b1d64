// Property: any bytes read as a dropped "text/uri-list" give only absolute paths (each begins
// with "/" and holds no zero unit), and never more paths than the list has lines.

#include "FuzzSupport.h"

#include "gui/windows/YWindowInput.h"

#include <cstring>
#include <string_view>

using namespace corvale;

namespace
{

void WriteSeeds(fuzz::SeedWriter& seeds)
{
    for (const char* seed : {"file:///tmp/a.wav\r\nfile:///tmp/b%20c.wav\r\n",
                             "# comment\nfile://localhost/home/%C3%A9.fxp\nhttp://example.com/x\n",
                             "file:/srv/y\r\nfile://host/z\r\nfile:relative\r\nfile:///%00\r\n"})
        seeds.Add(seed, std::strlen(seed));
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view list(reinterpret_cast<const char*>(data), size);
    const YStringArray paths = DecodeDroppedUriList(list);
    size_t lines = 1;
    for (const char c : list)
        lines += c == '\n' ? 1 : 0;
    fuzz::Check(size_t(paths.Count()) <= lines);
    for (const YString& path : paths)
    {
        const std::u16string units = path.ToU16String();
        fuzz::Check(!units.empty() && units[0] == u'/');
        fuzz::Check(units.find(char16_t(0)) == std::u16string::npos);
    }
    return 0;
}
