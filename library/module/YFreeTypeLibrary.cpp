#include "module/YFreeTypeLibrary.h"

#include "core/YException.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace corvale
{
namespace
{

int32_t referenceCount = 0;
FT_Library library = nullptr;
void (*releaseHook)() noexcept = nullptr;

} // namespace

void YFreeTypeLibrary::Start()
{
    ++referenceCount;
    if (library != nullptr)
        return;
    FT_Library created = nullptr;
    if (FT_Init_FreeType(&created) != 0 || created == nullptr)
        throw YException(YString::Literal("FreeType could not be initialized."), kErrorOpen);
    library = created;
}

void YFreeTypeLibrary::Release() noexcept
{
    if (referenceCount <= 0)
        return;
    if (--referenceCount > 0)
        return;
    // The font lists of the font service hold faces of this library; they go first.
    if (releaseHook != nullptr)
        releaseHook();
    if (library != nullptr)
    {
        FT_Done_FreeType(library);
        library = nullptr;
    }
}

void YFreeTypeLibrary::SetReleaseHook(void (*hook)() noexcept) noexcept
{
    releaseHook = hook;
}

int32_t YFreeTypeLibrary::GetReferenceCount() noexcept
{
    return referenceCount;
}

FT_LibraryRec_* YFreeTypeLibrary::GetLibrary() noexcept
{
    return library;
}

} // namespace corvale
