// Test-time tool: reads every #include "..." line and every body of library/ and product/ and
// fails on an include that runs against the order of the areas or of a named area's rooms, and on
// a body that lies outside the area of the header that declares it or, in a named area, outside
// that header's room.
//
// Usage: CheckIncludeOrder <source root> [AREA...]
//
// The area rule: a file of an area includes only its own area and the areas it builds on, the DEPS
// of its corvale_area line and theirs in turn.
//
// The room rule, for each AREA named: its rooms are the SUBDIRS of its corvale_area line in that
// order, lowest first, each entry a room of its own: a sub-room such as "standard/lists" is a room
// beside its parent "standard", whose top files form the room "standard". A file includes only the
// area's top, its own room and the rooms before it, and the area's top includes no room. As
// SUBDIRS lists a parent before its sub-rooms, a sub-room's file may include its parent's top files
// and the sub-rooms before it, and the parent's top includes none of its sub-rooms.
//
// The body rule: a body (a member function's, a static data member's, or that of a function or
// extern variable a header declares at namespace scope; SourceBodies.h says how they are found)
// lies in the area of the header that declares it, in every area: a body in another area defines
// what that area declares. In each AREA named it lies in that header's room as well, the room
// being the file's folder below its area (the area's top, a room or a sub-room): a body in a later
// room than its declaration lies above it and makes the rooms depend on each other at link time
// while their includes run in order. The rooms of an area not named have no order, and a body may
// lie in any room of its declaration's area.
//
// The includes that break the room rule today are listed in tools/include-order-exceptions.txt,
// the bodies that break the body rule in tools/body-room-exceptions.txt; a fault missing from its
// list fails, and so does an entry that no longer matches a fault, so the lists only shrink. The
// README's row of an AREA and its table in docs/architecture.md name its rooms (the first part of
// each SUBDIRS entry) in the same order.
//
// Prints what it checked, the allowed faults by pair of rooms and every failure; exits 1 on a
// failure, 2 when the sources cannot be read.

#include "SourceBodies.h"
#include "SourceTokens.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace
{

namespace fs = std::filesystem;

constexpr const char* kIncludeExceptionsFile = "tools/include-order-exceptions.txt";
constexpr const char* kBodyExceptionsFile = "tools/body-room-exceptions.txt";
// The name of an area's top (its files outside every room) in messages.
constexpr const char* kTopRoom = "(top)";

struct Area
{
    std::string name;
    std::vector<std::string> deps;
    // The SUBDIRS entries in their order, each once: "standard", "standard/buttons", ...
    std::vector<std::string> rooms;
    // The first parts of the entries in their order, each once: "standard", "styles", ...
    std::vector<std::string> topRooms;
};

// A file of library/ or product/, named relative to library/ (product files keep "product/").
struct SourceFile
{
    std::string name;
    std::string text;
};

struct Include
{
    std::string file;
    int line = 0;
    std::string target; // the included path as written
};

bool ReadText(const fs::path& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream out;
    out << in.rdbuf();
    text = out.str();
    return true;
}

std::vector<std::string> SplitWords(std::string_view text)
{
    std::vector<std::string> words;
    std::string word;
    for (const char c : text)
    {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
        {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        }
        else
        {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

// The arguments of the corvale_area(...) call in an area's CMakeLists.txt (comment lines left
// out); false when there is none.
bool ReadAreaCall(const fs::path& listFile, std::vector<std::string>& arguments)
{
    std::string text;
    if (!ReadText(listFile, text))
        return false;
    std::string code;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
    {
        const size_t hash = line.find('#');
        code += line.substr(0, hash);
        code += '\n';
    }
    const size_t start = code.find("corvale_area(");
    if (start == std::string::npos)
        return false;
    const size_t open = start + std::string_view("corvale_area(").size();
    const size_t close = code.find(')', open);
    if (close == std::string::npos)
        return false;
    arguments = SplitWords(std::string_view(code).substr(open, close - open));
    return !arguments.empty();
}

void AddOnce(std::vector<std::string>& list, const std::string& word)
{
    if (std::find(list.begin(), list.end(), word) == list.end())
        list.push_back(word);
}

bool ReadArea(const fs::path& folder, Area& area)
{
    std::vector<std::string> arguments;
    if (!ReadAreaCall(folder / "CMakeLists.txt", arguments))
        return false;
    area.name = arguments[0];
    std::string list;
    for (size_t i = 1; i < arguments.size(); ++i)
    {
        const std::string& word = arguments[i];
        if (word == "DEPS" || word == "LIBS" || word == "SUBDIRS" || word == "NO_UNITY")
        {
            list = word;
            continue;
        }
        if (list == "DEPS")
        {
            area.deps.push_back(word);
        }
        else if (list == "SUBDIRS")
        {
            AddOnce(area.rooms, word);
            AddOnce(area.topRooms, word.substr(0, word.find('/')));
        }
    }
    return true;
}

// The area itself and every area it builds on.
std::set<std::string> Reachable(const std::map<std::string, Area>& areas, const std::string& name)
{
    std::set<std::string> reached{name};
    std::vector<std::string> queue{name};
    while (!queue.empty())
    {
        const std::string next = queue.back();
        queue.pop_back();
        const auto found = areas.find(next);
        if (found == areas.end())
            continue;
        for (const std::string& dep : found->second.deps)
        {
            if (reached.insert(dep).second)
                queue.push_back(dep);
        }
    }
    return reached;
}

bool EndsWith(const std::string& text, std::string_view end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool IsSource(const fs::path& path)
{
    const std::string extension = path.extension().string();
    return extension == ".h" || extension == ".cpp" || extension == ".inl" || extension == ".c";
}

// Every source file below the folder, in name order; names are given relative to base.
bool ReadSources(const fs::path& folder, const fs::path& base, std::vector<SourceFile>& sources)
{
    std::vector<fs::path> files;
    if (!fs::is_directory(folder))
        return true;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
    {
        if (entry.is_regular_file() && IsSource(entry.path()))
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files)
    {
        SourceFile source{path.lexically_relative(base).generic_string(), std::string()};
        if (!ReadText(path, source.text))
        {
            std::printf("%s: cannot be read\n", path.string().c_str());
            return false;
        }
        sources.push_back(std::move(source));
    }
    return true;
}

void ReadIncludes(const SourceFile& source, std::vector<Include>& includes)
{
    std::istringstream lines(source.text);
    int number = 0;
    for (std::string line; std::getline(lines, line);)
    {
        ++number;
        static constexpr std::string_view kOpening = "#include \"";
        if (line.compare(0, kOpening.size(), kOpening) != 0)
            continue;
        const size_t end = line.find('"', kOpening.size());
        if (end != std::string::npos)
            includes.push_back(
                Include{source.name, number, line.substr(kOpening.size(), end - kOpening.size())});
    }
}

std::string FirstPart(const std::string& path)
{
    return path.substr(0, path.find('/'));
}

// The room of a path inside an area, its folder below the area's own ("gui/standard/lists/YListBox.h"
// -> "standard/lists"), or the top.
std::string RoomOf(const std::string& path)
{
    const size_t first = path.find('/');
    const size_t last = path.rfind('/');
    return last == first ? std::string(kTopRoom) : path.substr(first + 1, last - first - 1);
}

// The room names of a text in their order of first appearance, as `room/` or `room/...` in
// backticks, among the known rooms.
std::vector<std::string> RoomsNamed(const std::string& text, const std::vector<std::string>& rooms)
{
    std::vector<std::string> named;
    size_t at = 0;
    while ((at = text.find('`', at)) != std::string::npos)
    {
        const size_t end = text.find('`', at + 1);
        if (end == std::string::npos)
            break;
        const std::string token = text.substr(at + 1, end - at - 1);
        at = end + 1;
        const size_t slash = token.find('/');
        if (slash == std::string::npos || slash == 0)
            continue;
        const std::string room = token.substr(0, slash);
        if (std::find(rooms.begin(), rooms.end(), room) != rooms.end())
            AddOnce(named, room);
    }
    return named;
}

std::string JoinWords(const std::vector<std::string>& words)
{
    std::string joined;
    for (const std::string& word : words)
        joined += (joined.empty() ? "" : " ") + word;
    return joined;
}

std::string Location(const std::string& file, int line)
{
    const std::string prefix = FirstPart(file) == "product" ? "" : "library/";
    return prefix + file + ":" + std::to_string(line);
}

// A list of faults still allowed: one entry a line, "#" starting a comment, each entry its
// words joined by single spaces. An entry no fault uses is stale.
class ExceptionList
{
public:
    // An entry has at least minimumWords words; with maximumWords 0 the words past the minimum
    // belong to the last one (a name with spaces).
    ExceptionList(const char* listFile, size_t minimumWords, size_t maximumWords, const char* entryForm)
        : file(listFile), minimum(minimumWords), maximum(maximumWords), form(entryForm)
    {
    }

    const char* File() const { return file; }

    // False when the list cannot be read; a malformed or repeated entry is put in errors.
    bool Read(const fs::path& root, std::vector<std::string>& errors)
    {
        std::string text;
        if (!ReadText(root / file, text))
        {
            std::printf("%s: cannot be read\n", file);
            return false;
        }
        std::istringstream lines(text);
        int number = 0;
        for (std::string line; std::getline(lines, line);)
        {
            ++number;
            const std::vector<std::string> words = SplitWords(line.substr(0, line.find('#')));
            if (words.empty())
                continue;
            const bool fits = words.size() >= minimum && (maximum == 0 || words.size() <= maximum);
            if (!fits || !used.emplace(JoinWords(words), false).second)
                errors.push_back(std::string(file) + ":" + std::to_string(number) + ": not a new \"" + form +
                                 "\" entry");
        }
        return true;
    }

    // True when the entry is listed; it is then in use.
    bool Allow(const std::string& entry)
    {
        const auto found = used.find(entry);
        if (found == used.end())
            return false;
        found->second = true;
        return true;
    }

    std::vector<std::string> Stale() const
    {
        std::vector<std::string> stale;
        for (const auto& [entry, inUse] : used)
        {
            if (!inUse)
                stale.push_back(entry);
        }
        return stale;
    }

private:
    const char* file;
    size_t minimum;
    size_t maximum;
    const char* form;
    std::map<std::string, bool> used;
};

class Checker
{
public:
    explicit Checker(fs::path sourceRoot) : root(std::move(sourceRoot)) {}

    int Run(const std::vector<std::string>& areasInOrder)
    {
        orderedAreas = areasInOrder;
        std::vector<std::string> listErrors;
        if (!ReadAreas() || !includeExceptions.Read(root, listErrors) ||
            !bodyExceptions.Read(root, listErrors))
            return 2;
        for (const std::string& error : listErrors)
            Fail(error);
        for (const std::string& name : orderedAreas)
        {
            if (areas.count(name) == 0 || areas[name].rooms.empty())
            {
                std::printf("%s: no area with rooms of that name\n", name.c_str());
                return 2;
            }
        }
        std::vector<SourceFile> sources;
        if (!ReadSources(root / "library", root / "library", sources) ||
            !ReadSources(root / "product", root, sources))
            return 2;
        std::vector<Include> includes;
        for (const SourceFile& source : sources)
            ReadIncludes(source, includes);
        for (const Include& include : includes)
            CheckInclude(include);
        CheckBodies(sources, includes);
        for (const std::string& entry : includeExceptions.Stale())
            Fail(std::string(kIncludeExceptionsFile) + ": " + entry +
                 ": no such include breaks the order any more; remove the entry");
        for (const std::string& entry : bodyExceptions.Stale())
            Fail(std::string(kBodyExceptionsFile) + ": " + entry +
                 ": no such body lies outside its declaration's room any more; remove the entry");
        for (const std::string& name : orderedAreas)
            CheckDocuments(areas[name]);
        Report(includes.size());
        return failures == 0 ? 0 : 1;
    }

private:
    bool ReadAreas()
    {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(root / "library", error))
        {
            Area area;
            if (entry.is_directory() && ReadArea(entry.path(), area))
                areas[area.name] = area;
        }
        Area product;
        if (ReadArea(root / "product", product))
            areas[product.name] = product;
        if (error || areas.empty())
        {
            std::printf("%s: no areas found below library/\n", root.string().c_str());
            return false;
        }
        for (const auto& [name, area] : areas)
            reachable[name] = Reachable(areas, name);
        return true;
    }

    bool IsOrdered(const std::string& area) const
    {
        return std::find(orderedAreas.begin(), orderedAreas.end(), area) != orderedAreas.end();
    }

    void CheckInclude(const Include& include)
    {
        const std::string where = Location(include.file, include.line);
        const std::string from = FirstPart(include.file);
        const std::string to = FirstPart(include.target);
        if (areas.count(to) == 0)
        {
            Fail(where + ": includes \"" + include.target + "\", which does not start with an area's folder");
            return;
        }
        if (reachable[from].count(to) == 0)
        {
            Fail(where + ": includes \"" + include.target + "\": area " + from + " does not build on " + to);
            return;
        }
        if (from != to || !IsOrdered(from))
            return;
        const std::string fromRoom = RoomOf(include.file);
        const std::string toRoom = RoomOf(include.target);
        const int fromIndex = RoomIndex(areas[from], fromRoom);
        const int toIndex = RoomIndex(areas[from], toRoom);
        if (fromIndex == kUnknownRoom || toIndex == kUnknownRoom)
        {
            Fail(where + ": " + (fromIndex == kUnknownRoom ? fromRoom : toRoom) + " is not a room of " +
                 from + "'s SUBDIRS");
            return;
        }
        if (toIndex <= fromIndex)
            return;
        if (includeExceptions.Allow(include.file + " " + include.target))
        {
            ++includesAllowedByPair[fromRoom + " -> " + toRoom];
            return;
        }
        Fail(where + ": includes \"" + include.target + "\": " + from + "'s room " + fromRoom +
             " may include only rooms before it, and " + toRoom + " comes after it");
    }

    // A header is a .h file or an .inl that a header includes; every other .cpp, .c and .inl holds
    // bodies.
    void CheckBodies(const std::vector<SourceFile>& sources, const std::vector<Include>& includes)
    {
        std::set<std::string> headerParts;
        for (const Include& include : includes)
        {
            if (EndsWith(include.file, ".h") && EndsWith(include.target, ".inl"))
                headerParts.insert(include.target);
        }
        const auto isHeader = [&](const SourceFile& source)
        { return EndsWith(source.name, ".h") || headerParts.count(source.name) > 0; };
        source_bodies::DeclarationIndex index;
        for (const SourceFile& source : sources)
        {
            if (isHeader(source))
            {
                source_bodies::ReadHeader(source.name, source_tokens::Tokenize(source.text), index);
                ++headerCount;
            }
        }
        for (const SourceFile& source : sources)
        {
            if (isHeader(source))
                continue;
            ++bodyFileCount;
            for (const source_bodies::Body& body :
                 source_bodies::FindBodies(source.name, source_tokens::Tokenize(source.text), index))
                CheckBody(body);
        }
    }

    void CheckBody(const source_bodies::Body& body)
    {
        ++bodyCount;
        const std::string area = FirstPart(body.file);
        const std::string room = RoomOf(body.file);
        // Inside an area whose rooms have no order, any room of the area will do. The declaration
        // named is the first of the body's area, else the first of all.
        std::string header;
        for (const std::string& candidate : body.declaredIn)
        {
            if (FirstPart(candidate) != area)
                continue;
            if (!IsOrdered(area) || RoomOf(candidate) == room)
                return;
            if (header.empty())
                header = candidate;
        }
        if (header.empty())
            header = *body.declaredIn.begin();
        const std::string headerArea = FirstPart(header);
        const std::string headerRoom = RoomOf(header);
        if (bodyExceptions.Allow(body.file + " " + header + " " + body.name))
        {
            ++bodiesAllowedByPair[area + "/" + room + " -> " + headerArea + "/" + headerRoom];
            return;
        }
        std::string place;
        if (headerArea != area)
        {
            place = "lies in area " + area + ", outside its declaration's area " + headerArea;
        }
        else
        {
            const int bodyIndex = RoomIndex(areas[area], room);
            const int headerIndex = RoomIndex(areas[area], headerRoom);
            const bool known = bodyIndex != kUnknownRoom && headerIndex != kUnknownRoom;
            const std::string side = !known ? "outside" : bodyIndex > headerIndex ? "above" : "below";
            place =
                "lies in " + area + "'s room " + room + ", " + side + " its declaration's room " + headerRoom;
        }
        Fail(Location(body.file, body.line) + ": the body of " + body.name + " (declared in " + header +
             ") " + place);
    }

    // The gui row of the README and the room table of docs/architecture.md name the rooms in
    // their order.
    void CheckDocuments(const Area& area)
    {
        std::string readme;
        std::string architecture;
        if (!ReadText(root / "README.md", readme) || !ReadText(root / "docs/architecture.md", architecture))
        {
            Fail("README.md or docs/architecture.md cannot be read");
            return;
        }
        // Headings are found at a line's start, the first line's too. (Appended, not inserted:
        // GCC 12 takes an insert of a literal at 0 for an overlapping copy, -Wrestrict.)
        architecture = std::string(1, '\n').append(architecture);
        const std::string row = "| `" + area.name + "` |";
        const size_t rowStart = readme.find(row);
        const std::string rowText = rowStart == std::string::npos
                                        ? std::string()
                                        : readme.substr(rowStart, readme.find('\n', rowStart) - rowStart);
        const std::vector<std::string> inReadme = RoomsNamed(rowText, area.topRooms);
        if (inReadme != area.topRooms)
            Fail("README.md: the " + area.name + " row names the rooms " + JoinWords(inReadme) +
                 " instead of " + JoinWords(area.topRooms));

        // The table rows "| `room/` | ..." of the area's section.
        const std::string heading = "\n### " + area.name + "\n";
        const size_t sectionStart = architecture.find(heading);
        const size_t sectionEnd = sectionStart == std::string::npos
                                      ? std::string::npos
                                      : architecture.find("\n### ", sectionStart + 1);
        std::vector<std::string> inTable;
        if (sectionStart != std::string::npos)
        {
            std::istringstream lines(architecture.substr(sectionStart, sectionEnd - sectionStart));
            for (std::string line; std::getline(lines, line);)
            {
                if (line.compare(0, 3, "| `") != 0)
                    continue;
                const size_t end = line.find('`', 3);
                const std::string token = line.substr(3, end == std::string::npos ? 0 : end - 3);
                if (!token.empty() && token.back() == '/')
                    inTable.push_back(token.substr(0, token.size() - 1));
            }
        }
        if (inTable != area.topRooms)
            Fail("docs/architecture.md: the room table of " + area.name + " names " + JoinWords(inTable) +
                 " instead of " + JoinWords(area.topRooms));
    }

    static void PrintPairs(const std::map<std::string, int>& counts)
    {
        for (const auto& [pair, count] : counts)
            std::printf("  %-44s %d\n", pair.c_str(), count);
    }

    static int Total(const std::map<std::string, int>& counts)
    {
        int total = 0;
        for (const auto& [pair, count] : counts)
            total += count;
        return total;
    }

    void Report(size_t includeCount)
    {
        std::printf("%zu includes checked against the order of %zu areas and the room order of %s\n",
                    includeCount, areas.size(), JoinWords(orderedAreas).c_str());
        std::printf("%d includes against the room order still allowed (%s), %zu room pairs:\n",
                    Total(includesAllowedByPair), kIncludeExceptionsFile, includesAllowedByPair.size());
        PrintPairs(includesAllowedByPair);
        std::printf("%d bodies of %d source files checked against the areas of their declarations in %d "
                    "headers, and in %s against their rooms\n",
                    bodyCount, bodyFileCount, headerCount, JoinWords(orderedAreas).c_str());
        std::printf("%d bodies outside their declaration's room still allowed (%s), %zu room pairs (body -> "
                    "declaration):\n",
                    Total(bodiesAllowedByPair), kBodyExceptionsFile, bodiesAllowedByPair.size());
        PrintPairs(bodiesAllowedByPair);
        if (failures > 0)
            std::printf("%d failures\n", failures);
    }

    static constexpr int kUnknownRoom = -2;

    static int RoomIndex(const Area& area, const std::string& room)
    {
        if (room == kTopRoom)
            return -1;
        const auto found = std::find(area.rooms.begin(), area.rooms.end(), room);
        return found == area.rooms.end() ? kUnknownRoom : int(found - area.rooms.begin());
    }

    void Fail(const std::string& message)
    {
        std::printf("%s\n", message.c_str());
        ++failures;
    }

    fs::path root;
    std::vector<std::string> orderedAreas;
    std::map<std::string, Area> areas;
    std::map<std::string, std::set<std::string>> reachable;
    ExceptionList includeExceptions{kIncludeExceptionsFile, 2, 2, "<file> <included path>"};
    ExceptionList bodyExceptions{kBodyExceptionsFile, 3, 0, "<source file> <declaring header> <name>"};
    std::map<std::string, int> includesAllowedByPair;
    std::map<std::string, int> bodiesAllowedByPair;
    int headerCount = 0;
    int bodyFileCount = 0;
    int bodyCount = 0;
    int failures = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s <source root> [AREA...]\n", argv[0]);
        return 2;
    }
    const std::vector<std::string> orderedAreas(argv + 2, argv + argc);
    try
    {
        return Checker(argv[1]).Run(orderedAreas);
    }
    catch (const std::exception& exception)
    {
        std::printf("%s\n", exception.what());
        return 2;
    }
}
