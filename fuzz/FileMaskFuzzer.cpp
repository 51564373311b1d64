// Property: a file mask matches a name exactly when its extension equals, ignoring case and
// accents, one extension of a filter (or a filter has none), whatever order and letters the
// extension lists have: the sorted lookup agrees with a plain scan.

#include "core/strings/YSort.h"
#include "io/files/YFileMask.h"
#include "io/files/YPath.h"

#include "FuzzSupport.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace corvale;

namespace
{

bool PlainMatches(const YFileMask& mask, const YString& name)
{
    const YString extension = GetFileExtension(name);
    for (const YFileFilter* filter : mask.filters)
    {
        if (filter->extensions.IsEmpty())
            return true;
        for (const YString& candidate : filter->extensions)
        {
            if (YCompareNames()(candidate, extension) == 0)
                return true;
        }
    }
    return false;
}

void Seeds(fuzz::SeedWriter& seeds)
{
    seeds.Add(fuzz::JoinTexts({"wav;rf64;yaf;aif;aiff;mp3;flac", "png;JPG;jpeg;tga;yimg", "Take 1.AIFF"}));
    seeds.Add(fuzz::JoinTexts({"txt;rtf;doc;pdf", "", "notes.\xe9t\xe9"}));
}

} // namespace

CORVALE_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<YString> texts = fuzz::SplitTexts(data, size, 3);
    YFileMask mask;
    mask.AddFilter(YString::Literal("First"), texts[0]);
    if (size > 0 && (data[0] & 0x80) != 0)
        mask.AddFilter(YString::Literal("Second"), texts[1]);
    const YString& name = texts[2];
    if (mask.Matches(name) != PlainMatches(mask, name))
        std::abort();

    // Every listed extension matches a name that ends in it.
    for (const YFileFilter* filter : mask.filters)
    {
        for (const YString& extension : filter->extensions)
        {
            YString file(YString::Literal("take."));
            file.Append(extension.GetRef());
            if (GetFileExtension(file) == extension && !mask.Matches(file))
                std::abort();
        }
    }
    return 0;
}
