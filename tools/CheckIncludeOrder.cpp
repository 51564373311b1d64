// Test-time tool: reads every #include "..." line of library/ and product/ and fails on an include
// that runs against the order of the areas or of an area's rooms.
//
// Usage: CheckIncludeOrder <source root> [AREA...]
//
// The area rule: a file of an area includes only its own area and the areas it builds on, the DEPS
// of its corvale_area line and theirs in turn. The room rule, for each AREA named: its rooms are
// the SUBDIRS of its corvale_area line in that order, lowest first (a sub-room, "standard/lists",
// belongs to its room); a file includes only the area's top, its own room and the rooms before it,
// and the area's top includes no room. The includes that break the room rule today are listed in
// tools/include-order-exceptions.txt; an include missing from that list fails, and so does an
// entry that no longer matches an include, so the list only shrinks. The README's row of the area
// and its table in docs/architecture.md name the rooms in the same order.
//
// Prints what it checked, the allowed includes by pair of rooms and every failure; exits 1 on a
// failure, 2 when the sources cannot be read.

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

constexpr const char* kExceptionsFile = "tools/include-order-exceptions.txt";
// The name of an area's top (its files outside every room) in messages.
constexpr const char* kTopRoom = "(top)";

struct Area
{
    std::string name;
    std::vector<std::string> deps;
    // The rooms in SUBDIRS order, each once.
    std::vector<std::string> rooms;
};

struct Include
{
    std::string file; // the including file, relative to library/ (product files keep "product/")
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
            const std::string room = word.substr(0, word.find('/'));
            if (std::find(area.rooms.begin(), area.rooms.end(), room) == area.rooms.end())
                area.rooms.push_back(room);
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

bool IsSource(const fs::path& path)
{
    const std::string extension = path.extension().string();
    return extension == ".h" || extension == ".cpp" || extension == ".inl" || extension == ".c";
}

// Every quoted include of the files below the folder; names are given relative to base.
void ReadIncludes(const fs::path& folder, const fs::path& base, std::vector<Include>& includes)
{
    std::vector<fs::path> files;
    if (!fs::is_directory(folder))
        return;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
    {
        if (entry.is_regular_file() && IsSource(entry.path()))
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files)
    {
        std::ifstream in(path);
        const std::string name = path.lexically_relative(base).generic_string();
        int number = 0;
        for (std::string line; std::getline(in, line);)
        {
            ++number;
            static constexpr std::string_view kOpening = "#include \"";
            if (line.compare(0, kOpening.size(), kOpening) != 0)
                continue;
            const size_t end = line.find('"', kOpening.size());
            if (end != std::string::npos)
                includes.push_back(
                    Include{name, number, line.substr(kOpening.size(), end - kOpening.size())});
        }
    }
}

std::string FirstPart(const std::string& path)
{
    return path.substr(0, path.find('/'));
}

// The room of a path inside an area ("gui/standard/lists/YListBox.h" -> "standard"), or the top.
std::string RoomOf(const std::string& path)
{
    const size_t first = path.find('/');
    const size_t second = path.find('/', first + 1);
    return second == std::string::npos ? std::string(kTopRoom) : path.substr(first + 1, second - first - 1);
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
        if (std::find(rooms.begin(), rooms.end(), room) != rooms.end() &&
            std::find(named.begin(), named.end(), room) == named.end())
            named.push_back(room);
    }
    return named;
}

std::string JoinRooms(const std::vector<std::string>& rooms)
{
    std::string joined;
    for (const std::string& room : rooms)
        joined += (joined.empty() ? "" : " ") + room;
    return joined;
}

class Checker
{
public:
    explicit Checker(fs::path sourceRoot) : root(std::move(sourceRoot)) {}

    int Run(const std::vector<std::string>& orderedAreas)
    {
        if (!ReadAreas() || !ReadExceptions())
            return 2;
        for (const std::string& name : orderedAreas)
        {
            if (areas.count(name) == 0 || areas[name].rooms.empty())
            {
                std::printf("%s: no area with rooms of that name\n", name.c_str());
                return 2;
            }
        }
        std::vector<Include> includes;
        ReadIncludes(root / "library", root / "library", includes);
        ReadIncludes(root / "product", root, includes);
        for (const Include& include : includes)
            Check(include, orderedAreas);
        for (const auto& [entry, used] : exceptionUse)
        {
            if (!used)
                Fail(std::string(kExceptionsFile) + ": " + entry.first + " " + entry.second +
                     ": no such include breaks the order any more; remove the entry");
        }
        for (const std::string& name : orderedAreas)
            CheckDocuments(areas[name]);
        Report(includes.size(), orderedAreas);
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

    bool ReadExceptions()
    {
        std::string text;
        if (!ReadText(root / kExceptionsFile, text))
        {
            std::printf("%s: cannot be read\n", kExceptionsFile);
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
            if (words.size() != 2 || !exceptionUse.emplace(std::make_pair(words[0], words[1]), false).second)
                Fail(std::string(kExceptionsFile) + ":" + std::to_string(number) +
                     ": not a new \"<file> <included path>\" pair");
        }
        return true;
    }

    void Check(const Include& include, const std::vector<std::string>& orderedAreas)
    {
        const std::string where = Location(include);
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
        if (from != to || std::find(orderedAreas.begin(), orderedAreas.end(), from) == orderedAreas.end())
            return;
        const std::vector<std::string>& rooms = areas[from].rooms;
        const std::string fromRoom = RoomOf(include.file);
        const std::string toRoom = RoomOf(include.target);
        const int fromIndex = RoomIndex(rooms, fromRoom);
        const int toIndex = RoomIndex(rooms, toRoom);
        if (fromIndex == kUnknownRoom || toIndex == kUnknownRoom)
        {
            Fail(where + ": " + (fromIndex == kUnknownRoom ? fromRoom : toRoom) + " is not a room of " +
                 from + "'s SUBDIRS");
            return;
        }
        if (toIndex <= fromIndex || toRoom == fromRoom)
            return;
        const auto exception = exceptionUse.find(std::make_pair(include.file, include.target));
        if (exception != exceptionUse.end())
        {
            exception->second = true;
            ++allowedByPair[fromRoom + " -> " + toRoom];
            return;
        }
        Fail(where + ": includes \"" + include.target + "\": " + from + "'s room " + fromRoom +
             " may include only rooms before it, and " + toRoom + " comes after it");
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
        // Headings are found at a line's start, the first line's too.
        architecture.insert(0, "\n");
        const std::string row = "| `" + area.name + "` |";
        const size_t rowStart = readme.find(row);
        const std::string rowText = rowStart == std::string::npos
                                        ? std::string()
                                        : readme.substr(rowStart, readme.find('\n', rowStart) - rowStart);
        const std::vector<std::string> inReadme = RoomsNamed(rowText, area.rooms);
        if (inReadme != area.rooms)
            Fail("README.md: the " + area.name + " row names the rooms " + JoinRooms(inReadme) +
                 " instead of " + JoinRooms(area.rooms));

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
        if (inTable != area.rooms)
            Fail("docs/architecture.md: the room table of " + area.name + " names " + JoinRooms(inTable) +
                 " instead of " + JoinRooms(area.rooms));
    }

    void Report(size_t includeCount, const std::vector<std::string>& orderedAreas)
    {
        int allowed = 0;
        for (const auto& [pair, count] : allowedByPair)
            allowed += count;
        std::printf("%zu includes checked against the order of %zu areas and the room order of %s\n",
                    includeCount, areas.size(), JoinRooms(orderedAreas).c_str());
        std::printf("%d includes against the room order still allowed (%s), %zu room pairs:\n", allowed,
                    kExceptionsFile, allowedByPair.size());
        for (const auto& [pair, count] : allowedByPair)
            std::printf("  %-28s %d\n", pair.c_str(), count);
        if (failures > 0)
            std::printf("%d failures\n", failures);
    }

    static constexpr int kUnknownRoom = -2;

    static int RoomIndex(const std::vector<std::string>& rooms, const std::string& room)
    {
        if (room == kTopRoom)
            return -1;
        const auto found = std::find(rooms.begin(), rooms.end(), room);
        return found == rooms.end() ? kUnknownRoom : int(found - rooms.begin());
    }

    std::string Location(const Include& include) const
    {
        const std::string prefix = FirstPart(include.file) == "product" ? "" : "library/";
        return prefix + include.file + ":" + std::to_string(include.line);
    }

    void Fail(const std::string& message)
    {
        std::printf("%s\n", message.c_str());
        ++failures;
    }

    fs::path root;
    std::map<std::string, Area> areas;
    std::map<std::string, std::set<std::string>> reachable;
    std::map<std::pair<std::string, std::string>, bool> exceptionUse;
    std::map<std::string, int> allowedByPair;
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
