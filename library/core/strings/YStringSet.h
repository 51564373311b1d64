#pragma once

#include "core/containers/YArray.h"
#include "core/strings/YString.h"

#include <cstdint>

namespace corvale
{

// Hands out stable pointers to zero-terminated 8-bit copies of strings that stay valid as long
// as the set, for records and interfaces that keep such pointers (the plug-in base keeps the
// 8-bit full names of its parameters here). Texts are packed into blocks of 8,192 bytes and are
// freed all together with the set. Not thread-safe: the owner guards it.
class YStringSet
{
public:
    static constexpr int32_t kBlockBytes = 8192;

    YStringSet() noexcept = default;
    YStringSet(const YStringSet&) = delete;
    YStringSet& operator=(const YStringSet&) = delete;
    ~YStringSet();

    // A zero-terminated 8-bit copy of the text: a unit below 256 is the byte of its value, a
    // higher unit is folded through the accent table and reduced to its low 8 bits. A literal
    // view returns its own literal and stores nothing. A text of kBlockBytes units or more raises
    // YException "YStringSet failure" and leaves the set unchanged.
    const char* Add(const YString& text);
    // The copy Add makes of the text first + separator + second, without making that text: for
    // a first whose units are all below 256 and a separator and second of 7-bit bytes (a name
    // this set handed out earlier, joined under a prefix). Answers null and stores nothing for
    // any other parts, or a joined text of kBlockBytes units or more: Add is the general path.
    const char* AddParts(const YString& first, const char* separator, const char* second);

    // Frees every block: all pointers handed out become invalid.
    void Clear() noexcept;

    int32_t GetBlockCount() const noexcept { return blocks.Count(); }
    // Bytes used in the newest block (kBlockBytes while there is none).
    int32_t GetUsedBytes() const noexcept { return used; }

private:
    // Room for length bytes and the zero after them, in a fresh block when the newest is full.
    char* Place(int32_t length);

    YArray<char*> blocks;
    int32_t used = kBlockBytes;
};

} // namespace corvale
