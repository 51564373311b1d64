/*
 * Builds small resource libraries in memory, loads them through a stream, from borrowed memory or
 * from a file, and checks what is served for good and for damaged bytes. The bytes are a 12-byte
 * header of three 32-bit values, then the index, then the data; the second value is the index size
 * and the third the data size. Where a library borrows its bytes, the test declares the vector
 * before the library, because entries are read from it long after the load. The two load helpers
 * share one signature, so that a test can run the same checks over both.
 */
#include "io/files/YResourceLibrary.h"

#include "core/YException.h"
#include "io/streams/YFileStream.h"
#include "io/YResourceLibraryTestHelpers.h"
#include "io/YStreamTestHelpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace corvale
{
namespace resource_library_test
{
namespace
{

using test::BuildLibraryBytes;
using test::BuildResourceIndex;
using test::BuildResourceLibrary;
using test::ByteSourceStream;
using test::ExpectYException;
using test::TestResource;

// Reads until Read answers zero or less, so it needs no size from the stream.
std::string ReadAll(YStream& stream)
{
    std::string out;
    // The buffer is much smaller than the 5003 bytes of "Style", so that resource takes at least
    // 52 reads and has to keep its place between them.
    char buffer[97];
    for (int64_t got; (got = stream.Read(buffer, sizeof(buffer))) > 0;)
        out.append(buffer, static_cast<size_t>(got));
    return out;
}

// Makes a single Read and shortens the result to what that call delivered. The stream is left in
// mid-resource, which the reopening test relies on.
std::string ReadSome(YStream& stream, int64_t count)
{
    std::string out(static_cast<size_t>(count), '\0');
    out.resize(static_cast<size_t>(stream.Read(out.data(), count)));
    return out;
}

// Must stay above kResources, which copies it: namespace-scope objects of one file are initialized
// in the order of their definitions. The long run of one letter compresses to a tiny fraction of
// its size.
const std::string kStyleText(5000, 's');
const std::vector<TestResource> kResources = {
    {"plain.txt", "plain bytes of the first resource", false},
    {"Style", kStyleText + "end", true},
    {"empty", "", false},
};

// Loads through a stream whose size is unknown, so that every byte is read as it comes.
void LoadThroughUnsizedStream(YResourceLibrary& library, const std::vector<uint8_t>& bytes)
{
    // The stream dies when this function returns, yet callers read resources afterwards, so Load
    // has to leave the library with bytes of its own.
    ByteSourceStream stream(bytes);
    library.Load(stream);
}

// The library borrows the bytes, which must outlive it.
void LoadFromBorrowedMemory(YResourceLibrary& library, const std::vector<uint8_t>& bytes)
{
    // Only this stream object is local. The library goes on viewing the caller's vector after the
    // object is gone.
    YMemoryStream source;
    source.AttachBuffer(static_cast<const void*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    library.LoadFromMemory(source);
}

TEST(YResourceLibraryTest, ServesPlainAndCompressedResourcesFromEveryLoadForm)
{
    const std::vector<uint8_t> bytes = BuildResourceLibrary(kResources);
    // The plus signs turn the lambda and the functions into plain function pointers. A lambda has
    // a type of its own, so without its plus the list would have no common element type to deduce.
    const auto loaders = {+[](YResourceLibrary& library, const std::vector<uint8_t>& b) {
                              YMemoryStream stream;
                              stream.Write(b.data(), static_cast<int64_t>(b.size()));
                              // Writing has moved the position to the end, so the stream goes back
                              // to the first byte before it is loaded.
                              stream.Seek(0, YStream::kSeekFromStart);
                              library.Load(stream);
                          },
                          +LoadThroughUnsizedStream, +LoadFromBorrowedMemory};
    for (const auto& load : loaders)
    {
        YResourceLibrary library;
        load(library, bytes);
        // Stops the test on a wrong count, since the next line dereferences the entry it gets.
        ASSERT_EQ(library.GetResourceCount(), 3);
        EXPECT_EQ(library.GetEntry(0)->GetName(), "plain.txt");

        YResourceEntry& plain = library.GetResource("plain.txt");
        EXPECT_FALSE(plain.IsCompressed());
        // An uncompressed resource can be had as a memory stream or as a general stream, and both
        // must give the same bytes.
        EXPECT_EQ(ReadAll(plain.GetMemoryStream()), kResources[0].bytes);
        EXPECT_EQ(ReadAll(plain.OpenStream()), kResources[0].bytes);

        YResourceEntry& style = library.GetResource("Style");
        EXPECT_TRUE(style.IsCompressed());
        // The stored size counts the compressed bytes: the 5003 bytes of text take fewer than 200
        // in the library.
        EXPECT_LT(style.GetStoredSize(), 200);
        EXPECT_EQ(ReadAll(style.OpenStream()), kResources[1].bytes);
        // Compressed bytes cannot be shown as a memory block of the resource's contents, so this
        // form of access throws with code 0 where OpenStream inflates.
        ExpectYException([&] { style.GetMemoryStream(); },
                         "Attempt to attach compressed resource using memory-stream.", 0);

        // A resource of zero length is still found and opened, and its first read ends the stream.
        EXPECT_EQ(ReadAll(library.GetResource("empty").OpenStream()), "");
    }
}

TEST(YResourceLibraryTest, LoadFromMemoryViewsTheSourceBlockWithoutCopying)
{
    const std::vector<uint8_t> bytes = BuildResourceLibrary(kResources);
    YMemoryStream source;
    source.AttachBuffer(static_cast<const void*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    YResourceLibrary library;
    library.LoadFromMemory(source);

    // The third resource is empty and adds nothing, so the data is the 33 plain bytes plus the
    // compressed bytes of "Style".
    const int64_t dataSize = static_cast<int64_t>(kResources[0].bytes.size()) +
                             library.GetResource("style").GetStoredSize();
    EXPECT_TRUE(library.GetData().IsBorrowed());
    EXPECT_EQ(library.GetData().GetSize(), dataSize);
    // Equal addresses, not just equal contents, prove that nothing was copied. The data is the
    // tail of the block, so it starts dataSize bytes before the end.
    EXPECT_EQ(library.GetData().GetData(), bytes.data() + bytes.size() - dataSize);
    // The first resource has offset 0 in the data, so its bytes start where the data starts.
    EXPECT_EQ(library.GetEntry(0)->GetStoredBytes(), library.GetData().GetData());
    // The source stands after the index, at the data.
    EXPECT_EQ(source.GetPosition(), static_cast<int64_t>(bytes.size()) - dataSize);
}

TEST(YResourceLibraryTest, FindsNamesIgnoringCaseAndAccentsAndPrefersTheFirst)
{
    // The first two names differ only in case and accent and therefore count as the same name.
    const std::vector<uint8_t> bytes =
        BuildResourceLibrary({{"Ärger", "first", false}, {"arger", "second", false}, {"Other", "third", false}});
    YResourceLibrary library;
    LoadFromBorrowedMemory(library, bytes);
    // Even "arger", which is spelled exactly like the second entry, must give the first one: order
    // in the index decides, not closeness of spelling.
    for (const char16_t* name : {u"Ärger", u"ÄRGER", u"arger", u"ärgér"})
        EXPECT_EQ(ReadAll(library.GetResource(YString(name)).OpenStream()), "first");
    EXPECT_TRUE(library.HasResource("other"));
    EXPECT_FALSE(library.HasResource("missing"));
    ExpectYException([&] { library.GetResource("missing"); }, "Cannot find requested resource (missing).", 0);
}

TEST(YResourceLibraryTest, ReopeningRestartsFromTheFirstByte)
{
    const std::vector<uint8_t> bytes = BuildResourceLibrary(kResources);
    YResourceLibrary library;
    LoadFromBorrowedMemory(library, bytes);
    // Covers both ways of storing: "plain.txt" is read as it stands, while "style" has to start
    // inflating again from the beginning.
    for (const char* name : {"plain.txt", "style"})
    {
        SCOPED_TRACE(name);
        const std::string whole = ReadAll(library.GetResource(name).OpenStream());
        // The full read before this has used up the stream, so getting the first five bytes here
        // already shows a restart.
        EXPECT_EQ(ReadSome(library.GetResource(name).OpenStream(), 5), whole.substr(0, 5));
        // Both GetResource and OpenStream restart the resource for every holder.
        YResourceEntry& entry = library.GetResource(name);
        EXPECT_EQ(ReadAll(entry.OpenStream()), whole);
        YStream& stream = entry.OpenStream();
        // Leaves the stream seven bytes in. The next OpenStream must not carry on from there,
        // although the entry is the same object.
        ReadSome(stream, 7);
        EXPECT_EQ(ReadAll(entry.OpenStream()), whole);
    }
}

TEST(YResourceLibraryTest, AnIndexWithoutTheResourceListHasNoResources)
{
    YXMLNode root("resources");
    // The "resource" element sits below "other" rather than below a "resources" child of the root,
    // where WithEntry puts it. It must not be picked up by name alone, and the missing list is no
    // error.
    root.AddSubItem("other")->AddSubItem("resource");
    const std::vector<uint8_t> bytes = BuildLibraryBytes(root, "data");
    YResourceLibrary library;
    LoadFromBorrowedMemory(library, bytes);
    EXPECT_EQ(library.GetResourceCount(), 0);
    EXPECT_FALSE(library.HasResource("resource"));
}

TEST(YResourceLibraryTest, SaveWritesTheIndexAnewAndTheDataUnchanged)
{
    // The loaded index is plain YBX; the saved one is zlib-compressed YBX.
    YXMLNode root;
    std::string data;
    BuildResourceIndex(root, kResources, data);
    YMemoryStream plainIndex;
    YXMLNode::SaveYBX(root, plainIndex, false);
    std::vector<uint8_t> original;
    // The first header value is 7 here and is expected as 0 after saving, so Save writes its own
    // value rather than handing on the loaded one.
    test::AppendLibraryInt32(original, 7);
    test::AppendLibraryInt32(original, static_cast<int32_t>(plainIndex.GetSize()));
    test::AppendLibraryInt32(original, static_cast<int32_t>(data.size()));
    original.insert(original.end(), plainIndex.GetData(), plainIndex.GetData() + plainIndex.GetSize());
    original.insert(original.end(), data.begin(), data.end());

    YResourceLibrary library;
    LoadFromBorrowedMemory(library, original);
    YMemoryStream saved;
    library.Save(saved);

    const uint8_t* out = saved.GetData();
    int32_t header[3];
    // Copying the bytes out reads the three integers without needing an aligned address.
    std::memcpy(header, out, sizeof(header));
    EXPECT_EQ(header[0], 0);
    EXPECT_EQ(header[2], static_cast<int32_t>(data.size()));
    // Nothing may follow the data: header, index and data make up the whole output. The index size
    // is taken from the new header, as compression changes it.
    EXPECT_EQ(saved.GetSize(), 12 + header[1] + header[2]);
    EXPECT_EQ(out[12], 0x78); // a zlib stream
    // The data must match byte for byte, so compressed resources are passed through as stored and
    // keep their offsets and sizes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out) + 12 + header[1], data.size()), data);

    saved.Seek(0, YStream::kSeekFromStart);
    YResourceLibrary reloaded;
    reloaded.Load(saved);
    ASSERT_EQ(reloaded.GetResourceCount(), 3);
    EXPECT_EQ(ReadAll(reloaded.GetResource("style").OpenStream()), kResources[1].bytes);
}

TEST(YResourceLibraryTest, LoadFromFileReadsALibraryFile)
{
    // mkstemp writes the chosen name over the X characters, so the path has to be a writable array
    // and not a pointer to a literal.
    char path[] = "/tmp/corvale-resources-XXXXXX";
    const int descriptor = mkstemp(path);
    ASSERT_GE(descriptor, 0);
    const std::vector<uint8_t> bytes = BuildResourceLibrary(kResources);
    ASSERT_EQ(write(descriptor, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(descriptor);

    YResourceLibrary library;
    library.LoadFromFile(YString(path));
    // No caller holds the bytes of a file, so the library has to own them.
    EXPECT_FALSE(library.GetData().IsBorrowed());
    EXPECT_EQ(ReadAll(library.GetResource("plain.txt").OpenStream()), kResources[0].bytes);
    std::remove(path);
}

TEST(YResourceLibraryTest, AShortHeaderRaisesTheStreamReadError)
{
    const std::vector<uint8_t> bytes = BuildResourceLibrary(kResources);
    // All three lengths end inside the 12-byte header: before the first value, after it, and one
    // byte short of the third. The stream's own read error is expected, not a message about the
    // library.
    for (const size_t length : {size_t(0), size_t(4), size_t(11)})
    {
        SCOPED_TRACE(length);
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
        YResourceLibrary library;
        ExpectYException([&] { LoadFromBorrowedMemory(library, cut); },
                         "Could not read the required data from stream.", 256);
        ExpectYException([&] { LoadThroughUnsizedStream(library, cut); },
                         "Could not read the required data from stream.", 256);
    }
}

// A library whose header, index or entries do not fit its bytes.
struct BadLibrary
{
    const char* what;
    std::vector<uint8_t> bytes;
    // The expected text also selects the expected code in the test: 256 if it begins with
    // "Invalid", otherwise 0.
    const char* message;
};

// Takes the vector by value, so the caller's good library stays as it was. The bytes must hold at
// least a whole header.
std::vector<uint8_t> WithHeader(std::vector<uint8_t> bytes, int32_t indexSize, int32_t dataSize)
{
    std::memcpy(bytes.data() + 4, &indexSize, 4);
    std::memcpy(bytes.data() + 8, &dataSize, 4);
    return bytes;
}

// The data is ten bytes long, and offset and size are given as text, so a case can state negative
// or huge values.
std::vector<uint8_t> WithEntry(const char* offset, const char* size, bool withId = true)
{
    YXMLNode root("resources");
    YXMLNode* element = root.AddSubItem("resources")->AddSubItem("resource");
    if (withId)
        element->SetAttribute("id", YVariant("bad"));
    element->SetAttribute("offset", YVariant(offset));
    element->SetAttribute("size", YVariant(size));
    return BuildLibraryBytes(root, "0123456789");
}

TEST(YResourceLibraryTest, ABadLibraryIsRejectedAndLeavesTheLibraryEmpty)
{
    const std::vector<uint8_t> good = BuildResourceLibrary(kResources);
    // The true sizes are read back so that a case can spoil one size and keep the other right.
    int32_t indexSize = 0;
    int32_t dataSize = 0;
    std::memcpy(&indexSize, good.data() + 4, 4);
    std::memcpy(&dataSize, good.data() + 8, 4);
    const char* truncated = "Invalid file contents. The resource library ends inside its index or data.";
    const char* negative = "Invalid file contents. The resource library's header gives a negative size.";
    const char* outside = "Invalid file contents. The resource \"bad\" lies outside the library's data.";

    // The entry cases are measured against ten data bytes: offset 6 with size 5 ends at 11, one
    // too far. Two values of 2147483647 add up to 4294967294, which as a 32-bit sum would wrap to
    // -2 and seem to fit, so the range check must not overflow.
    const BadLibrary cases[] = {
        {"negative index size", WithHeader(good, -1, dataSize), negative},
        {"negative data size", WithHeader(good, indexSize, -5), negative},
        {"index beyond the end", WithHeader(good, indexSize + dataSize + 1, 0), truncated},
        {"data beyond the end", WithHeader(good, indexSize, dataSize + 1), truncated},
        {"data size near the limit", WithHeader(good, indexSize, 0x7FFFFFFF), truncated},
        {"negative offset", WithEntry("-1", "2"), outside},
        {"negative size", WithEntry("0", "-2"), outside},
        {"entry past the data", WithEntry("6", "5"), outside},
        {"entry far past the data", WithEntry("2147483647", "2147483647"), outside},
        {"entry without id", WithEntry("0", "1", false), "Could not find required attribute (id)."},
    };
    for (const BadLibrary& bad : cases)
    {
        SCOPED_TRACE(bad.what);
        for (const auto& load : {+LoadThroughUnsizedStream, +LoadFromBorrowedMemory})
        {
            YResourceLibrary library;
            // Loads a good library first, so the checks below show that a failed load drops the
            // earlier contents and not merely that a new library is empty.
            LoadFromBorrowedMemory(library, good);
            try
            {
                load(library, bad.bytes);
                ADD_FAILURE() << "accepted";
            }
            catch (const YException& error)
            {
                EXPECT_EQ(error.GetMessage(), bad.message);
                EXPECT_EQ(error.GetCode(), std::string(bad.message).starts_with("Invalid") ? 256 : 0);
            }
            EXPECT_EQ(library.GetResourceCount(), 0);
            EXPECT_EQ(library.GetData().GetSize(), 0);
            EXPECT_FALSE(library.HasResource("plain.txt"));
        }
    }
}

TEST(YResourceLibraryTest, EveryTruncationOfALibraryIsRejected)
{
    const std::vector<uint8_t> good = BuildResourceLibrary(kResources);
    // Starts at 12 because shorter cuts are covered by the header test. The header still states
    // the full sizes, so a single missing byte must be noticed.
    for (size_t length = 12; length < good.size(); ++length)
    {
        SCOPED_TRACE(length);
        const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
        for (const auto& load : {+LoadThroughUnsizedStream, +LoadFromBorrowedMemory})
        {
            YResourceLibrary library;
            EXPECT_THROW(load(library, cut), YException);
            EXPECT_EQ(library.GetResourceCount(), 0);
        }
    }
}

TEST(YResourceLibraryTest, CorruptCompressedBytesFailOnReading)
{
    YXMLNode root;
    std::string data;
    BuildResourceIndex(root, {{"z", std::string(300, 'z'), true}}, data);
    // The library holds one resource, so the data is nothing but its compressed bytes. Flipping
    // bits with a nonzero mask is certain to change the byte.
    data[data.size() / 2] ^= 0x55;
    data[data.size() - 1] ^= 0x55;
    const std::vector<uint8_t> bytes = BuildLibraryBytes(root, data);
    YResourceLibrary library;
    // Loading succeeds, because the sizes still fit and nothing is inflated yet. The damage shows
    // only when the resource is read.
    LoadFromBorrowedMemory(library, bytes);
    EXPECT_THROW(ReadAll(library.GetResource("z").OpenStream()), YException);
    // The next opening starts a fresh inflater.
    EXPECT_THROW(ReadAll(library.GetResource("z").OpenStream()), YException);
}

} // namespace
} // namespace resource_library_test
} // namespace corvale
