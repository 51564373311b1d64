/*
 * Times copying, case-insensitive comparing and appending of YString, and name lookup with
 * YHashedName, beside std::u16string and std::unordered_map. Inputs are built before each loop,
 * from MakeText or a fixed list of names, so that the rows show the operation and not the
 * preparation. Paired rows use the same sizes and contents and are meant to be read together. The
 * benchmarks share no mutable state and can run alone or in any order.
 */
#include "core/maps/YHashedName.h"
#include "core/strings/YString.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace string_bench
{

using namespace corvale;

namespace
{

// Repeats a to z, so 8 units give "abcdefgh" and unit 27 is "a" again. The comparison rows need at
// least one unit, as they replace the last, and rely on there being only lower-case ASCII letters.
std::u16string MakeText(int32_t units)
{
    std::u16string text;
    for (int32_t i = 0; i < units; ++i)
        text.push_back(static_cast<char16_t>(u'a' + i % 26));
    return text;
}

// Case- and accent-insensitive comparison over std::u16string for the baseline.
int CompareFoldedStd(const std::u16string& left, const std::u16string& right)
{
    const size_t count = std::min(left.size(), right.size());
    for (size_t i = 0; i < count; ++i)
    {
        // Folds one unit per call and stops at the first difference, so the baseline pays for a
        // call on each unit.
        const int a = CompareNoCase_WW(&left[i], &right[i], 1);
        if (a != 0)
            return a;
    }
    // With equal beginnings the shorter text sorts first: 2 units against 4 give -2. The casts
    // come first because an unsigned subtraction would wrap.
    return static_cast<int>(left.size()) - static_cast<int>(right.size());
}

} // namespace

static void BM_YStringCopy(benchmark::State& state)
{
    const YString source(MakeText(static_cast<int32_t>(state.range(0))));
    for (auto _ : state)
    {
        // The copy dies at the end of each iteration, so its destruction is timed too.
        YString copy(source);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_YStringCopy)->Arg(8)->Arg(59)->Arg(200);

static void BM_StdU16StringCopy(benchmark::State& state)
{
    const std::u16string source(MakeText(static_cast<int32_t>(state.range(0))));
    for (auto _ : state)
    {
        std::u16string copy(source);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_StdU16StringCopy)->Arg(8)->Arg(59)->Arg(200);

static void BM_YStringLiteralViewCopy(benchmark::State& state)
{
    // Takes no length argument: this row shows copying a text that is viewed in place rather than
    // held by the string.
    const YString source = YString::Literal("a constant text that is only ever viewed in place");
    for (auto _ : state)
    {
        YString copy(source);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_YStringLiteralViewCopy);

static void BM_YStringCompareNoCase(benchmark::State& state)
{
    std::u16string text = MakeText(static_cast<int32_t>(state.range(0)));
    const YString left(text);
    // Subtracting 32 turns a to z into A to Z. `left` was built before this, so it keeps the
    // lower-case text.
    for (char16_t& unit : text)
        unit = static_cast<char16_t>(unit - 32);
    // "abcdefgh" meets "ABCDEFGÉ": the units agree after folding up to the last, which forces a
    // walk over the full length.
    text.back() = u'\u00C9';
    const YString right(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(CompareNoCase(left, right));
}
BENCHMARK(BM_YStringCompareNoCase)->Arg(8)->Arg(64);

static void BM_StdU16StringCompareFolded(benchmark::State& state)
{
    std::u16string left = MakeText(static_cast<int32_t>(state.range(0)));
    std::u16string right = left;
    for (char16_t& unit : right)
        unit = static_cast<char16_t>(unit - 32);
    right.back() = u'\u00C9';
    for (auto _ : state)
        benchmark::DoNotOptimize(CompareFoldedStd(left, right));
}
BENCHMARK(BM_StdU16StringCompareFolded)->Arg(8)->Arg(64);

static void BM_StdU16StringCompareExact(benchmark::State& state)
{
    const std::u16string left = MakeText(static_cast<int32_t>(state.range(0)));
    std::u16string right = left;
    // The case stays the same here, since an exact comparison with upper-case text would stop at
    // the first unit.
    right.back() = u'!';
    for (auto _ : state)
        benchmark::DoNotOptimize(left.compare(right));
}
BENCHMARK(BM_StdU16StringCompareExact)->Arg(8)->Arg(64);

static void BM_YStringAppend(benchmark::State& state)
{
    const YString piece(u"word ");
    for (auto _ : state)
    {
        // Starts empty in each iteration, so the cost of growing is included; 200 pieces of 5
        // units make 1,000.
        YString text;
        for (int64_t i = 0; i < state.range(0); ++i)
            text.Append(piece);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_YStringAppend)->Arg(10)->Arg(200);

static void BM_StdU16StringAppend(benchmark::State& state)
{
    const std::u16string piece(u"word ");
    for (auto _ : state)
    {
        std::u16string text;
        for (int64_t i = 0; i < state.range(0); ++i)
            text.append(piece);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_StdU16StringAppend)->Arg(10)->Arg(200);

namespace
{

const char* const kAttributeNames[] = {"id",    "name",  "value", "type",  "min",   "max",   "default", "unit",
                                       "steps", "label", "group", "index", "flags", "color", "font",    "style"};

} // namespace

// Looking up an attribute by a constant name among 16 keys: hashes first, text only on a match.
static void BM_YHashedNameLookup(benchmark::State& state)
{
    std::vector<YHashedName> keys;
    for (const char* name : kAttributeNames)
        keys.emplace_back(YString(name));
    // Being constexpr, the wanted name is hashed at compile time. "style" is the last of the 16
    // keys, so the scan passes 15 misses before its match.
    constexpr YHashedName kWanted = YHashedName::Constant("style");
    for (auto _ : state)
    {
        int found = -1;
        for (size_t i = 0; i < keys.size(); ++i)
        {
            if (keys[i].Compare(kWanted) == 0)
            {
                found = static_cast<int>(i);
                break;
            }
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_YHashedNameLookup);

static void BM_StdUnorderedMapLookup(benchmark::State& state)
{
    std::unordered_map<std::u16string, int> keys;
    int index = 0;
    for (const char* name : kAttributeNames)
        keys.emplace(YString(name).ToU16String(), index++);
    // Built once outside the loop, but any hashing of it that find needs happens inside, unlike in
    // the YHashedName row.
    const std::u16string wanted = u"style";
    for (auto _ : state)
        benchmark::DoNotOptimize(keys.find(wanted));
}
BENCHMARK(BM_StdUnorderedMapLookup);

} // namespace string_bench
