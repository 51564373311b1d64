/*
 * Drives YSharedResources through registration, Load and Release, and checks what each step leaves
 * behind. Blocks and string tables are registered through static calls before Load, which picks
 * them up; Release empties the object again but does not destroy it. The tests cover the expansion
 * of {{{name}}} references in texts, the embedded library and second data block, and a load that
 * fails.
 */
#include "module/YSharedResources.h"

#include "core/YException.h"
#include "core/threads/YGlobalCriticalSection.h"
#include "io/YResourceLibraryTestHelpers.h"
#include "module/ModuleTestSupport.h"
#include "module/YControlTypeRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvale
{
namespace
{

// The shared resources are loaded and released directly here, as the module start-up and the
// last release do.
class YSharedResourcesTest : public test::ModuleFixture
{
protected:
    // Get() hands out one shared object, so a test that loads it also releases it to leave it
    // unloaded for the next.
    YSharedResources& shared = YSharedResources::Get();
};

// The pair of null pointers ends the table, as no length is passed on registration. Names match
// without regard to case: "Sentence" is asked for as "sentence", and "PING" closes the loop with
// "ping".
const YSharedTextEntry kTexts[] = {
    {"short", "x"},
    {"Sentence", "one {{{short}}} two"},
    {"missing", "one {{{nowhere}}} two"},
    {"nested", "[{{{Sentence}}}]"},
    {"plain", "no references here"},
    {"unclosed", "a {{{short}}} b {{{short c"},
    {"self", "a{{{self}}}b"},
    {"ping", "1{{{pong}}}"},
    {"pong", "2{{{PING}}}"},
    {"open", "{{{"},
    {"rebuild", "{{{open}}}open}}}"},
    {"d0", "0{{{d1}}}"}, {"d1", "1{{{d2}}}"}, {"d2", "2{{{d3}}}"}, {"d3", "3{{{d4}}}"},
    {"d4", "4{{{d5}}}"}, {"d5", "5{{{d6}}}"}, {"d6", "6{{{d7}}}"}, {"d7", "7{{{d8}}}"},
    {"d8", "8{{{d9}}}"}, {"d9", "9{{{d10}}}"}, {"d10", "a{{{d11}}}"}, {"d11", "b{{{d12}}}"},
    {"d12", "c{{{d13}}}"}, {"d13", "d{{{d14}}}"}, {"d14", "e{{{d15}}}"}, {"d15", "f{{{d16}}}"},
    {"d16", "g{{{d17}}}"}, {"d17", "h"},
    {nullptr, nullptr},
};

TEST_F(YSharedResourcesTest, GetTextExpandsReferencesAndStopsAtCyclesAndDepth)
{
    YSharedResources::RegisterStringTable(kTexts);
    shared.Load();
    struct Case
    {
        const char* name;
        const char* expected;
    };
    // For "rebuild", {{{open}}} becomes {{{ and the rest, open}}}, is appended, giving {{{open}}}
    // as plain text. From "d0", the texts d0 to d15 give sixteen characters and the reference to
    // d16 gives nothing. From "d2", the sixteenth text is d17, which has no reference, so that
    // chain ends by itself.
    const Case cases[] = {
        {"sentence", "one x two"},
        {"missing", "one  two"},
        {"nested", "[one x two]"},
        {"plain", "no references here"},
        {"not there", ""},
        {"unclosed", "a x b {{{short c"},
        // A text that leads back to itself expands the repeated reference to nothing.
        {"self", "ab"},
        {"ping", "12"},
        // Braces brought in by an expansion never form a new reference.
        {"rebuild", "{{{open}}}"},
        // Sixteen levels are followed; the seventeenth reference gives nothing.
        {"d0", "0123456789abcdef"},
        {"d2", "23456789abcdefgh"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shared.GetText(c.name), c.expected);
    }
    shared.Release();
    EXPECT_EQ(shared.GetText("short"), "");
}

TEST_F(YSharedResourcesTest, LoadLaysTheLibraryOverTheRegisteredBlockAndReleaseEmptiesIt)
{
    const std::vector<uint8_t> library = test::BuildResourceLibrary({{"ystyle", std::string(3000, 'y'), true}});
    static const char second[] = "second block";
    YSharedResources::RegisterEmbeddedLibrary(library.data(), static_cast<int64_t>(library.size()));
    // sizeof counts the terminating zero, so the stream is 13 bytes long for 12 characters.
    YSharedResources::RegisterSecondDataBlock(second, sizeof(second));

    shared.Load();
    EXPECT_TRUE(shared.IsLoaded());
    EXPECT_TRUE(IsGlobalCriticalSectionActive());
    YResourceLibrary& resources = shared.GetResourceLibrary();
    ASSERT_TRUE(resources.HasResource("YSTYLE"));
    EXPECT_TRUE(resources.GetData().IsBorrowed());
    // Both ends meet at the same address, so the resource data is a view of the tail of the
    // registered block, not a copy. The block therefore has to outlive the loaded state.
    EXPECT_EQ(resources.GetData().GetData() + resources.GetData().GetSize(), library.data() + library.size());
    EXPECT_EQ(shared.GetSecondDataStream().GetData(), reinterpret_cast<const uint8_t*>(second));
    EXPECT_EQ(shared.GetSecondDataStream().GetSize(), static_cast<int64_t>(sizeof(second)));
    EXPECT_EQ(shared.GetSecondScheduler().GetWorkerPriority(), YSharedResources::kSecondSchedulerPriority);

    // A second load while loaded changes nothing.
    YSharedResources::RegisterEmbeddedLibrary(nullptr, 0);
    // Had this call loaded again, it would have used the empty registration just made and the
    // resource would be gone.
    shared.Load();
    EXPECT_TRUE(resources.HasResource("ystyle"));

    // Starts workers so that the thread count of 0 after Release shows that they were stopped.
    shared.GetMainScheduler().SetThreadCount(2);
    YControlTypeRegistry& registry = shared.EnsureControlTypeRegistry();
    EXPECT_EQ(&shared.EnsureControlTypeRegistry(), &registry);

    shared.Release();
    EXPECT_FALSE(shared.IsLoaded());
    EXPECT_FALSE(IsGlobalCriticalSectionActive());
    EXPECT_EQ(shared.GetMainScheduler().GetThreadCount(), 0);
    // The reference was taken before Release and is still used here: the library object stays in
    // place and only its contents go.
    EXPECT_EQ(resources.GetResourceCount(), 0);
    EXPECT_EQ(resources.GetData().GetSize(), 0);
    EXPECT_EQ(shared.GetSecondDataStream().GetSize(), 0);
}

TEST_F(YSharedResourcesTest, ABadEmbeddedLibraryLeavesTheResourcesUnloaded)
{
    std::vector<uint8_t> library = test::BuildResourceLibrary({{"ystyle", "bytes", false}});
    // One byte short, so the data ends before the size recorded for it.
    library.resize(library.size() - 1);
    YSharedResources::RegisterEmbeddedLibrary(library.data(), static_cast<int64_t>(library.size()));
    try
    {
        shared.Load();
        ADD_FAILURE() << "no exception";
    }
    catch (const YException& error)
    {
        EXPECT_EQ(error.GetMessage(), "Invalid file contents. The resource library ends inside its index or data.");
        EXPECT_EQ(error.GetCode(), 256);
    }
    // A load that throws leaves the global critical section inactive and no resources behind, so
    // no Release has to follow.
    EXPECT_FALSE(shared.IsLoaded());
    EXPECT_FALSE(IsGlobalCriticalSectionActive());
    EXPECT_EQ(shared.GetResourceLibrary().GetResourceCount(), 0);
}

} // namespace
} // namespace corvale
