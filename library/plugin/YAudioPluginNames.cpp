// Host-facing parameter names and the resolution of parameter names stored by older versions.

#include "plugin/YAudioPluginBase.h"

#include "core/YErrorReporting.h"
#include "core/strings/YFormatter.h"
#include "core/strings/YSearchFilter.h"
#include "core/threads/YScopedLock.h"

namespace corvale
{
namespace
{

// The first index of the needle in the text from start (exact units), or -1.
int32_t FindExact(const YString& text, const char* needle, int32_t start = 0)
{
    // The bound i + count <= length keeps GetAt inside the text, so a needle longer than what
    // remains gives -1 without a comparison.
    const YString pattern(needle);
    const int32_t count = pattern.GetLength();
    for (int32_t i = start; i + count <= text.GetLength(); ++i)
    {
        int32_t k = 0;
        while (k < count && text.GetAt(i + k) == pattern.GetAt(k))
            ++k;
        if (k == count)
            return i;
    }
    return -1;
}

int32_t FindLastExact(const YString& text, const char* needle)
{
    int32_t found = -1;
    // The search resumes one unit after the last hit, not after the whole needle, so overlapping
    // occurrences count too.
    for (int32_t at = FindExact(text, needle); at >= 0; at = FindExact(text, needle, at + 1))
        found = at;
    return found;
}

// Whether the text's first min(length, prefix length) units equal the start of the prefix,
// ignoring case and accents.
bool StartsLikePrefix(const YString& text, const char* prefix)
{
    const YString pattern(prefix);
    // The shorter length decides, so a text that is just the start of the prefix also matches:
    // "LFO" passes for "LFO ". Callers that replace a prefix must therefore limit the count to the
    // text's length.
    const int32_t count = text.GetLength() < pattern.GetLength() ? text.GetLength() : pattern.GetLength();
    return text.CompareNoCase(0, pattern.GetRef(), 0, count) == 0;
}

bool EndsWithNoCase(const YString& text, const char* suffix)
{
    const YString pattern(suffix);
    const int32_t count = pattern.GetLength();
    return text.GetLength() >= count && text.CompareNoCase(text.GetLength() - count, pattern.GetRef(), 0, count) == 0;
}

// "Value", "MaxValue" and "Range" of the first modulation entry gained the entry's name.
bool QualifyEntryValueName(YString& rest)
{
    if (rest == "Value" || rest == "MaxValue" || rest == "Range")
    {
        YString qualified = YString::Literal("Parameter 1 ");
        qualified.Append(rest.GetRef());
        rest = std::move(qualified);
        return true;
    }
    return false;
}

bool IsCapital(char16_t unit) noexcept { return unit >= u'A' && unit <= u'Z'; }

// Moves every parenthesised qualifier in front of the last capitalised word before it: a name
// ending in "Tap Level (Left)" ends in "Tap Left Level".
void MoveQualifiersForward(YString& name)
{
    // Every pass takes one closing bracket out of the name, so the loop ends even with nested or
    // repeated brackets; an unpaired one stops it and stays in the name.
    for (;;)
    {
        const int32_t open = FindExact(name, "(");
        if (open < 0)
            return;
        const int32_t close = FindExact(name, ")", open + 1);
        if (close < 0)
            return;
        YString qualifier = name.Mid(open + 1, close - open - 1);
        // The unit before the bracket, normally a space, goes as well. In "Tap Level (Left)" the
        // bracket opens at 10 and closes at 15, so 7 units from 9 are deleted and "Tap Level" is
        // left.
        const int32_t removeFrom = open > 0 ? open - 1 : 0;
        name.Delete(removeFrom, close + 1 - removeFrom);
        int32_t insertAt = 0;
        // Stops at 1 because the unit before i is read. In "Tap Level" the L at 4 follows a space,
        // so "Left " goes in at 4; without such a word the qualifier goes to the front.
        for (int32_t i = removeFrom - 1; i >= 1; --i)
        {
            if (IsCapital(name.GetAt(i)) && name.GetAt(i - 1) <= 32)
            {
                insertAt = i;
                break;
            }
        }
        qualifier.Append(u' ');
        name.Insert(insertAt, qualifier.GetRef());
    }
}

// The renamings older versions need, applied in order.
void ApplyStoredNameRenamings(YString& name)
{
    // The search goes on at at + 2, just behind the two units of the inserted "EQ", so replaced
    // text is not scanned again.
    for (int32_t at = name.FindNoCase(YString::Literal("Equalizer band")); at >= 0;
         at = name.FindNoCase(YString::Literal("Equalizer band"), at + 2))
        name.Replace(at, 14, "EQ");
    // The test covers the 15 units of " - Velocity max" but the last 12 are replaced, so the
    // separator stays and the name ends in " - Enable".
    if (EndsWithNoCase(name, " - Velocity max"))
        name.Replace(name.GetLength() - 12, 12, "Enable");
    // Runs before the two controller prefixes are tested, so those see the name with its
    // qualifiers already moved.
    MoveQualifiersForward(name);
    if (StartsLikePrefix(name, "MIDI controllers - Controller "))
        name.Replace(0, name.GetLength() < 30 ? name.GetLength() : 30, "MIDI controllers - ");
    if (StartsLikePrefix(name, "MIDI note controllers - Note controller "))
        name.Replace(0, name.GetLength() < 40 ? name.GetLength() : 40, "MIDI note controllers - ");
}

// Older names of multiparameter and modulator entries.
void ApplyModulationRenamings(YString& name)
{
    const int32_t multi = name.FindNoCase(YString::Literal("MultiParameter "));
    if (multi >= 0)
    {
        // "MultiParameter 2 - Range" becomes "Param 2 - Range" and, as it stood at the front,
        // "MultiParameters - Param 2 - Range". In the middle of a name only the word itself
        // changes.
        name.Replace(multi, 15, "Param ");
        if (multi == 0 && name.GetLength() > 9)
            name.Insert(0, YTextRef::FromBytes("MultiParameters - "));
    }
    const bool shortForm = StartsLikePrefix(name, "LFO ");
    if (!shortForm && !StartsLikePrefix(name, "Modulators - LFO "))
        return;
    name.Delete(0, name.GetLength() > 0 && name.GetAt(0) == u'L' ? 4 : 17);
    int32_t cursor = 0;
    if (cursor < name.GetLength() && name.GetAt(cursor) == u'-')
        ++cursor;
    int64_t number = 0;
    // The limit is tested before the multiplication, so at most six digits are read and the number
    // stays far from overflow.
    while (cursor < name.GetLength() && name.GetAt(cursor) >= u'0' && name.GetAt(cursor) <= u'9' && number < 100000)
        number = number * 10 + (name.GetAt(cursor++) - u'0');
    if (cursor > 0 && name.GetAt(0) == u'-')
        number = -number;
    // After "LFO 3 - Value" has lost its first 4 units, "3 - " takes 4 more and the rest is
    // "Value"; a two-digit number takes 5. The result is "Modulators - Mod 3 - Parameter 1 Value".
    YString rest = name.Mid(number > 9 ? 5 : 4, name.GetLength());
    QualifyEntryValueName(rest);
    YFormatter renamed("Modulators - Mod {0} - {1}");
    renamed.AddInteger(number).AddString(rest);
    name = renamed.GetResult();
}

} // namespace

YString YAudioPluginBase::GetHostParameterName(int32_t index, bool full) const
{
    YString name = GetParameterName(index);
    if (full)
        return name;
    // The last separator splits the name, so the most specific part comes first: "A - B - C" gives
    // "C (A - B)". A name without a separator is returned whole.
    const int32_t last = FindLastExact(name, " - ");
    if (last < 0)
        return name;
    YString shortName = name.Mid(last + 3, name.GetLength());
    shortName.Append(" (");
    shortName.Append(name.Left(last).GetRef());
    shortName.Append(u')');
    return shortName;
}

// Tries the cheapest and most exact readings first and stops at the first hit: the name itself,
// the plug-in's translation, the older names, and similarity last. Returns -1, with fullName
// untouched, when nothing matches.
int32_t YAudioPluginBase::ResolveParameterName(YString name, YString* fullName)
{
    if (name.IsEmpty())
        return -1;
    int32_t found = FindParameter(name);
    if (found < 0)
    {
        // The translation works on a copy, because the later steps start again from the name as
        // given.
        YString translated = name;
        if (TranslateParameterName(translated))
            found = FindParameter(translated);
    }
    if (found < 0)
    {
        const int32_t at = FindExact(name, "Region selection - ");
        if (at >= 0)
        {
            YString renamed = name;
            renamed.Replace(at, 19, "Legato - ");
            found = FindParameter(renamed);
        }
    }
    // A hit up to here returns without an entry in the replacement log; the names found further
    // down are written there.
    if (found >= 0)
    {
        if (fullName != nullptr)
            *fullName = GetParameterName(found);
        return found;
    }

    // The renamings pile up in this copy, while name keeps the stored text for the warning and the
    // log.
    YString working = name;
    ApplyStoredNameRenamings(working);
    bool bySimilarity = false;
    found = FindParameter(working);
    if (found < 0)
    {
        ApplyModulationRenamings(working);
        const auto lookup = [this](const YString& text) { return LookupParameterName(text); };
        found = lookup(working);
        if (found < 0)
        {
            const int32_t at = FindExact(working, "MultiParameters - Param ");
            if (at >= 0)
            {
                // The fixed part has 24 units, so the cursor starts at the entry's number; past
                // the digits, 3 more units skip " - ". "Range" behind it then becomes "Parameter 1
                // Range".
                int32_t cursor = at + 24;
                while (cursor < working.GetLength() && working.GetAt(cursor) >= u'0' && working.GetAt(cursor) <= u'9')
                    ++cursor;
                cursor += 3;
                if (cursor < working.GetLength())
                {
                    YString rest = working.Mid(cursor, working.GetLength());
                    if (QualifyEntryValueName(rest))
                        working.Replace(cursor, working.GetLength() - cursor, rest.GetRef());
                }
                found = lookup(working);
            }
        }
        if (found < 0)
        {
            // Covers both directions: a name stored without the first band's heading gets it, and
            // a name stored with it is tried without its 9 units.
            YString banded = YString::Literal("Band 1 - ");
            banded.Append(working.GetRef());
            found = lookup(banded);
            if (found < 0 && StartsLikePrefix(working, "Band 1 - "))
                found = lookup(working.Mid(9, working.GetLength()));
        }
        // Must stay last, since one shared word is enough for it to return a parameter.
        if (found < 0)
            found = FindBySimilarity(working, bySimilarity);
    }
    if (found < 0)
    {
        YFormatter warning("Parameter doesn't exist! Module '{0}', parameter '{1}'");
        warning.AddString(GetModulePath()).AddString(name);
        LogMessage(warning.GetResult());
        return -1;
    }
    YString& log = GetSharedRecord().replacementLog;
    log.Append(name.GetRef());
    log.Append("   >>>>   ");
    log.Append(GetParameterName(found).GetRef());
    if (bySimilarity)
        log.Append("   (similarity!)");
    log.Append(u'\n');
    if (fullName != nullptr)
        *fullName = GetParameterName(found);
    return found;
}

// Looks for the name as a search term first and counts common words only when that fails. The flag
// is set just for the word count, which the caller marks in its log.
int32_t YAudioPluginBase::FindBySimilarity(const YString& name, bool& bySimilarity)
{
    bySimilarity = false;
    if (name.IsEmpty())
        return -1;
    YSearchTerm term;
    term.SetText(name, true);
    const YWordList words = YWordList::FromName(name);
    // The cache is made by the first search that finds it empty, while another thread may search
    // too or a record may join the built table.
    YScopedLock lookupHold(lookupLock);
    if (records.IsEmpty())
        return -1;
    // The first matching record in list order wins, even if a later one would fit more closely.
    for (int32_t i = 0; i < records.Count(); ++i)
    {
        if (term.Find(YString(records[i]->name), 0) >= 0)
            return i;
    }
    if (cachedWordLists.IsEmpty())
    {
        cachedWordLists.SetCapacity(records.Count());
        // Word lists are added in record order, because the scoring below uses one index for both.
        for (const YParameterRecord* record : records)
            cachedWordLists.Add(YWordList::FromName(YString(record->name)));
    }
    int32_t best = -1;
    int32_t bestScore = 0;
    // Records added after the cache was built entered it; the bound keeps a short cache safe.
    const int32_t count = records.Count() < cachedWordLists.Count() ? records.Count() : cachedWordLists.Count();
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t score = words.CountCommonWords(cachedWordLists[i]);
        // A strict comparison keeps the earliest record on a tie and refuses a score of 0: scores
        // 0, 2, 3, 3 pick index 2.
        if (score > bestScore)
        {
            bestScore = score;
            best = i;
        }
    }
    bySimilarity = best >= 0;
    return best;
}

} // namespace corvale
