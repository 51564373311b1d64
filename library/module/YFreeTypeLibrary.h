#pragma once

#include <cstdint>

struct FT_LibraryRec_;

namespace corvale
{

// The process's FreeType library, counted by the modules that use it: each module's start-up
// starts it and each teardown releases it, and the library exists while the count is above 0.
// The font service renders its glyphs with it. Start and Release are called only under the
// module-map lock (module construction and destruction), which keeps the plain count consistent.
class YFreeTypeLibrary
{
public:
    // Counts one more user; the first one creates the library. Raises "FreeType could not be
    // initialized." (code 257) when the library cannot be created; the user still counts, so that
    // its release stays balanced, and the next start tries again.
    static void Start();
    // Counts one user less; the last one deletes the fonts of the font lists and closes the
    // library. Nothing happens while no user is counted.
    static void Release() noexcept;

    // Registers the routine that the last release runs before closing the library: the font
    // service deletes its font list and cached faces there.
    static void SetReleaseHook(void (*hook)() noexcept) noexcept;

    static int32_t GetReferenceCount() noexcept;
    // The library, or null while no user has started it.
    static FT_LibraryRec_* GetLibrary() noexcept;
};

} // namespace corvale
