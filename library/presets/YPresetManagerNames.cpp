// Random preset names from the two word lists in the user's data folder.

#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "core/numbers/YRandomGenerator.h"
#include "io/streams/YFileStream.h"
#include "io/streams/YStream.h"
#include "module/YDataFolders.h"
#include "presets/YPresetManager.h"

namespace corvale
{

namespace
{

// Leading and trailing characters with codes up to 32 removed.
YString TrimWordLine(const YString& line)
{
    int32_t start = 0;
    int32_t end = line.GetLength();
    // On a line of nothing but blanks start reaches end here, so the second loop does not run and
    // the result is empty.
    while (start < end && line.GetAt(start) <= u' ')
        ++start;
    while (end > start && line.GetAt(end - 1) <= u' ')
        --end;
    return line.Mid(start, end - start);
}

} // namespace

YString YPresetManager::ReadRandomWord(int32_t list)
{
    const YString path = YDataFolders::Process()->GetDataPath_File_User(
        YString(), YFormatter("WORDLIST{0}.txt").AddInteger(list).GetResult(), false);
    YFileStream file(path, YFileStream::kRead);
    const int64_t size = file.GetSize();
    if (size <= 0)
    {
        // An empty list has no line to draw: it counts as a missing one.
        throw YException(YFormatter("File \"{0}\" could not be opened. Make sure that it exists.\nError: \"{1}\".")
                             .AddString(path)
                             .AddString(YString::Literal("The word list is empty."))
                             .GetResult());
    }
    // Widened from unsigned, the draw is never negative, and the size check above keeps the modulo
    // from dividing by zero. A draw of 2500 in a file of 1000 bytes gives offset 500.
    int64_t position = int64_t(YRandomGenerator::DrawUInt32());
    if (position >= size)
        position %= size;
    // The offset can fall inside a line, so the first read drops what is left of that line and the
    // second takes the next one.
    file.Seek(position, YStream::kSeekFromStart);
    ReadLineFromStream(file);
    const YString word = TrimWordLine(ReadLineFromStream(file));
    file.Close();
    return word;
}

// List 2 is read first, but its word goes last: "DARK" from list 1 and "Pad" from list 2 give
// "Dark pad". An exception from either list passes to the caller.
YString YPresetManager::MakeRandomPresetName()
{
    const YString second = ReadRandomWord(2);
    YString name = ReadRandomWord(1);
    name.Append(u' ');
    name.Append(second.GetRef());
    char16_t* units = name.GetWritableUnits();
    for (int32_t i = 0; i < name.GetLength(); ++i)
    {
        if (units[i] >= u'A' && units[i] <= u'Z')
            units[i] = char16_t(units[i] - u'A' + u'a');
    }
    // With an empty first word the name begins with the space, and no letter is raised.
    if (name.GetLength() > 0 && units[0] >= u'a' && units[0] <= u'z')
        units[0] = char16_t(units[0] - u'a' + u'A');
    return name;
}

} // namespace corvale
