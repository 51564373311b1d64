/*
 * Replaces the characters of a short entity list by references such as &lt; and turns those
 * references back into characters. Encoding takes one of two paths: a scan of the list for each
 * character, or, once BuildLookup has run, a table indexed by character code. Both directions
 * first look for a character that needs work and return the given text when there is none.
 * Otherwise the output passes through a block buffer into the result string.
 */
#include "io/xml/YXMLEntities.h"

#include <string_view>

namespace corvale
{

namespace
{

// Folds a character the way entity names are matched: accents removed, A to Z to lower case.
char16_t FoldForName(char16_t unit) noexcept
{
    // Accents go first, so that an accented capital reduced to a plain one is still lowered by the
    // range test below.
    unit = RemoveAccent(unit);
    if (unit >= u'A' && unit <= u'Z')
        unit = static_cast<char16_t>(unit + 32);
    return unit;
}

// Collects output units in a block of 1,024 and appends the block to the result whenever it fills,
// so a long text grows its string in few steps.
class YUnitGatherer
{
public:
    explicit YUnitGatherer(YString& output) : result(output) {}
    YUnitGatherer(const YUnitGatherer&) = delete;
    YUnitGatherer& operator=(const YUnitGatherer&) = delete;

    void Put(char16_t unit)
    {
        // The test comes before the store, so the index stays below 1,024. A full block waits
        // until the next unit arrives, and the destructor writes nothing, so callers must end with
        // Flush or lose the tail.
        if (count == kBlockUnits)
            Flush();
        block[count++] = unit;
    }
    void Put(const YTextRef& text)
    {
        for (int32_t i = 0; i < text.length; ++i)
            Put(text[i]);
    }
    void Flush()
    {
        if (count > 0)
            result.Append(std::u16string_view(block, static_cast<size_t>(count)));
        count = 0;
    }

private:
    static constexpr int32_t kBlockUnits = 1024;

    YString& result;
    char16_t block[kBlockUnits];
    int32_t count = 0;
};

// The list entry of a character, or nullptr when the character needs no reference.
const YXMLEntity* FindEntityOf(const YXMLEntity* entries, int32_t count, char16_t unit) noexcept
{
    if (unit > 255)
        return nullptr;
    for (int32_t i = 0; i < count; ++i)
    {
        if (entries[i].character == unit)
            return &entries[i];
    }
    return nullptr;
}

YString MakeReference(const YXMLEntity& entity)
{
    YString reference(YString::Literal("&"));
    reference.Append(entity.name);
    reference.Append(u';');
    return reference;
}

} // namespace

const YXMLEntity* GetXMLEntityList() noexcept
{
    // Names are in lower case because Decode folds only the text, not the name. Character codes
    // must stay below 256, since they index the arrays of Lookup.
    static const YXMLEntity list[kXMLEntityCount] = {
        {38, "amp"}, {60, "lt"}, {62, "gt"}, {39, "apos"}, {34, "quot"}, {10, "#10"},
    };
    return list;
}

// Both arrays are indexed by character code; a reference is filled only where its flag is set.
struct YXMLEntityTable::Lookup
{
    bool flags[256] = {};
    YString references[256];
};

YXMLEntityTable::YXMLEntityTable() noexcept : entries(GetXMLEntityList()), count(kXMLEntityCount) {}

YXMLEntityTable::~YXMLEntityTable()
{
    ReleaseLookup();
}

void YXMLEntityTable::BuildLookup()
{
    ReleaseLookup();
    Lookup* built = new Lookup;
    for (int32_t i = 0; i < count; ++i)
    {
        built->flags[entries[i].character] = true;
        built->references[entries[i].character] = MakeReference(entries[i]);
    }
    lookup = built;
}

void YXMLEntityTable::ReleaseLookup() noexcept
{
    delete lookup;
    lookup = nullptr;
}

YString YXMLEntityTable::Encode(const YString& text) const
{
    if (lookup != nullptr)
        return EncodeWithLookup(text);

    const YTextRef source = text.GetRef();
    int32_t first = 0;
    while (first < source.length && FindEntityOf(entries, count, source[first]) == nullptr)
        ++first;
    // Also taken for an empty text, where both values are 0.
    if (first == source.length)
        return text;

    YString result;
    result.Reserve(source.length + 16);
    YUnitGatherer output(result);
    for (int32_t i = 0; i < source.length; ++i)
    {
        const char16_t unit = source[i];
        // Units before the first match are already known to need no reference, so they skip a
        // second search of the list.
        if (i < first)
        {
            output.Put(unit);
            continue;
        }
        if (const YXMLEntity* entity = FindEntityOf(entries, count, unit))
        {
            output.Put(u'&');
            output.Put(YTextRef::FromBytes(entity->name));
            output.Put(u';');
        }
        else
            output.Put(unit);
    }
    output.Flush();
    return result;
}

YString YXMLEntityTable::EncodeWithLookup(const YString& text) const
{
    const YTextRef source = text.GetRef();
    const bool* flags = lookup->flags;
    int32_t first = 0;
    // Most values hold no special character: find the first one before copying anything.
    if (source.wide)
    {
        const char16_t* units = source.GetUnits();
        // The range test must come first, as flags has only 256 entries and a wide unit can exceed
        // them.
        while (first < source.length && (units[first] > 255 || !flags[units[first]]))
            ++first;
    }
    else
    {
        const unsigned char* bytes = static_cast<const unsigned char*>(source.data);
        while (first < source.length && !flags[bytes[first]])
            ++first;
    }
    if (first == source.length)
        return text;

    YString result;
    result.Reserve(source.length + 16);
    YUnitGatherer output(result);
    for (int32_t i = 0; i < source.length; ++i)
    {
        const char16_t unit = source[i];
        if (unit < 256 && flags[unit])
            output.Put(lookup->references[unit].GetRef());
        else
            output.Put(unit);
    }
    output.Flush();
    return result;
}

YString YXMLEntityTable::Decode(const YString& text) const
{
    const YTextRef source = text.GetRef();
    int32_t next = 0;
    while (next < source.length && source[next] != u'&')
        ++next;
    if (next == source.length)
        return text;

    YString result;
    result.Reserve(source.length);
    YUnitGatherer output(result);
    for (int32_t i = 0; i < next; ++i)
        output.Put(source[i]);

    // One pass, and decoded characters are not scanned again: &amp;lt; gives &lt; because the
    // index moves past &amp; and the rest is copied as plain text.
    int32_t index = next;
    while (index < source.length)
    {
        const char16_t unit = source[index];
        if (unit != u'&')
        {
            output.Put(unit);
            ++index;
            continue;
        }
        // A reference is the ampersand, a listed name and its semicolon; the first entry whose
        // name fits wins. Without the semicolon the text is not a reference and stays as it is.
        const YXMLEntity* matched = nullptr;
        int32_t nameLength = 0;
        for (int32_t e = 0; e < count && matched == nullptr; ++e)
        {
            const char* name = entries[e].name;
            int32_t n = 0;
            // The length test guards each read, so a text that ends inside a name just fails to
            // match. &LT; matches lt through folding. &#10; matches as a listed name, not as a
            // parsed number, so &#13; stays as it is.
            while (name[n] != 0 && index + 1 + n < source.length &&
                   FoldForName(source[index + 1 + n]) == static_cast<unsigned char>(name[n]))
                ++n;
            if (name[n] == 0 && index + 1 + n < source.length && source[index + 1 + n] == u';')
            {
                matched = &entries[e];
                nameLength = n;
            }
        }
        if (matched == nullptr)
        {
            output.Put(u'&');
            // Steps over the ampersand alone, so a reference right behind it is still found: &&lt;
            // gives &<.
            ++index;
            continue;
        }
        output.Put(static_cast<char16_t>(matched->character));
        // The 2 covers the ampersand and the semicolon; for &lt; the name length is 2 and the
        // index moves by 4.
        index += nameLength + 2;
    }
    output.Flush();
    return result;
}

namespace
{

YXMLEntityTable& GetSharedTable()
{
    static YXMLEntityTable table;
    return table;
}

} // namespace

void YXMLEntityTable::DestroyShared() noexcept
{
    // Frees only the lookup; the table itself stays usable, and Encode then goes back to scanning
    // the list.
    GetSharedTable().ReleaseLookup();
}

YString EncodeXMLEntities(const YString& text)
{
    return GetSharedTable().Encode(text);
}

} // namespace corvale
