#pragma once

#include "core/strings/YString.h"

#include <cstdint>

namespace corvale
{

// One character that XML text cannot carry as it is, with the name of its reference ("amp" for
// "&amp;"; the line feed has the numeric name "#10").
struct YXMLEntity
{
    uint8_t character;
    const char* name;
};

// The process-wide list of the six entities, in the order ampersand, less-than, greater-than,
// apostrophe, double quote, line feed. Built once on first use; read-only afterwards, any thread.
const YXMLEntity* GetXMLEntityList() noexcept;
inline constexpr int32_t kXMLEntityCount = 6;

// Escapes and unescapes the characters of the entity list. The XML writer encodes attribute and
// element values with a table of its own (with the lookup built for one document), the XML parser
// decodes character data and attribute values, and EncodeXMLEntities serves other code that puts
// texts into mark-up. A table with a lookup belongs to the thread that built it; one without may
// be used from any thread.
class YXMLEntityTable
{
public:
    YXMLEntityTable() noexcept;
    YXMLEntityTable(const YXMLEntityTable&) = delete;
    YXMLEntityTable& operator=(const YXMLEntityTable&) = delete;
    ~YXMLEntityTable();

    // Replaces any previous lookup by a new one, which turns encoding into one table look-up per
    // character. Worth it when many texts are encoded (a whole document).
    void BuildLookup();
    // Frees the lookup; encoding then works from the entity list again.
    void ReleaseLookup() noexcept;
    bool HasLookup() const noexcept { return lookup != nullptr; }

    // The text with every listed character replaced by its reference, the ampersand included.
    // Any other character (carriage return and tab among them) passes unchanged. The same result
    // with or without a lookup.
    YString Encode(const YString& text) const;
    // The text with each reference of the list replaced by its character. A reference is an
    // ampersand, a listed name (letter case and accents ignored) and a semicolon; anything else,
    // numeric references other than "&#10;" included, stays in the text as it stands. A decoded
    // ampersand never starts another reference.
    YString Decode(const YString& text) const;

    // Releases the lookup of the process-wide table behind EncodeXMLEntities, if it ever got one.
    static void DestroyShared() noexcept;

    const YXMLEntity* entries;
    int32_t count;

private:
    struct Lookup;

    YString EncodeWithLookup(const YString& text) const;

    Lookup* lookup = nullptr;
};

// YXMLEntityTable::Encode through a process-wide table without lookup; any thread.
YString EncodeXMLEntities(const YString& text);

} // namespace corvale
