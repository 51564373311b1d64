/*
 * Holds the name tables and turns names into indices and back, where an entry's position in its
 * table is its index. Fonts, bitmaps and placements are few and are searched one by one with an
 * ASCII comparison; icons go through a constant name index instead. Both ways give a negative
 * result for an unknown name, which the public lookups turn into 0, except FindIconOrNone. The
 * reverse lookups share one bounds-checked helper.
 */
#include "gui/drawing/YStandardNames.h"

#include "core/maps/YNameIndex.h"

#include <algorithm>
#include <span>

namespace corvale
{
namespace
{

// The order is the numbering, so moving an entry changes what FindFont and GetFontName give. The
// count must match the entries: too few would leave null pointers at the end, which the search
// would read through.
constexpr const char* kStandardFontNames[YStandardNames::kFontCount] = {
    "normal", "bold", "italic", "small", "large1", "large2", "large3",
    "large4", "text", "shape", "red",    "green",  "blue"};

constexpr const char* kStandardBitmapNames[YStandardNames::kBitmapCount] = {"yes", "no", "notice", "question",
                                                                             "exclamation"};

// Laid out in rows of four, so that the index is 4 * vertical + horizontal: centre, left, right
// across and centre, top, bottom down. "right,top" is 4 * 1 + 2 = 6. The entries at 3 and 7 fill
// the unused fourth column and keep the later rows in place.
constexpr const char* kPlacementNames[YStandardNames::kPlacementCount] = {
    "center,center", "left,center", "right,center",  "yyy",         "center,top",  "left,top",
    "right,top",     "xxx",         "center,bottom", "left,bottom", "right,bottom"};

bool EqualsAsciiNoCase(const YString& name, const char* entry) noexcept
{
    int32_t i = 0;
    for (; entry[i] != 0; ++i)
    {
        if (i >= name.GetLength())
            return false;
        char16_t a = name[i];
        // Going through unsigned char keeps a byte above 127 from becoming a negative value where
        // char is signed.
        char16_t b = static_cast<unsigned char>(entry[i]);
        if (a >= u'A' && a <= u'Z')
            a = char16_t(a + 32);
        if (b >= u'A' && b <= u'Z')
            b = char16_t(b + 32);
        if (a != b)
            return false;
    }
    // The table entry has ended; the name must end here too. "bolder" matches the four letters of
    // "bold" but has length 6, so it is refused.
    return i == name.GetLength();
}

int32_t FindName(std::span<const char* const> table, const YString& name) noexcept
{
    if (name.IsEmpty())
        return -1;
    for (size_t i = 0; i < table.size(); ++i)
        if (EqualsAsciiNoCase(name, table[i]))
            return static_cast<int32_t>(i);
    return -1;
}

const char* NameAt(std::span<const char* const> table, int32_t index) noexcept
{
    return index >= 0 && static_cast<size_t>(index) < table.size() ? table[size_t(index)] : "";
}

// Index 0 therefore means either the first entry or no match: "normal" and an unknown font name
// both give 0.
int32_t FindOrZero(std::span<const char* const> table, const YString& name) noexcept
{
    const int32_t found = FindName(table, name);
    return found < 0 ? 0 : found;
}

} // namespace

// "controlitem" must stay last, because the name index covers the first kNamedIconCount entries. A
// new nameable icon goes before it, together with a higher kIconCount.
const char* const YStandardNames::kIconNames[YStandardNames::kIconCount] = {
    "left",          "right",        "up",             "down",         "leftthin",       "rightthin",
    "upthin",        "downthin",     "righttriangle",  "lefttriangle", "uptriangle",     "downtriangle",
    "add",           "delete",       "duplicate",      "report",       "list",           "eye",
    "rotate-left",   "rotate-right", "reorder",        "sort",         "sortdown",       "minus",
    "mul",           "div",          "close",          "maximize",     "unmaximize",     "minimize",
    "help",          "collapse",     "collapseh",      "fullscreen",   "showpopup",      "load",
    "save",          "saveas",       "download",       "upload",       "export",         "import",
    "directory",     "directoryup",  "drive",          "ok",           "cancel",         "enable",
    "pencil",        "selector",     "eraser",         "hand",         "aim",            "arrow",
    "undo",          "redo",         "snaphorizontal", "snapvertical", "grid",           "fadeout",
    "fadein",        "lock",         "unlock",         "clipboardcopy", "clipboardpaste", "play",
    "mute",          "pause",        "record",         "start",        "stop",           "repeat",
    "rewindleft",    "rewindright",  "nextsong",       "prevsong",     "input",          "sidechain",
    "output",        "invertphase",  "panic",          "sound",        "zoomin",         "zoomout",
    "zoomdefault",   "parallel",     "serial",         "swap",         "feedback",       "bullet1",
    "bullet2",       "bullet3",      "checkboxoff",    "checkboxon",   "checkboxgrayed", "www",
    "mail",          "message",      "phone",          "video",        "audio",          "midi",
    "facebook",      "twitter",      "youtube",        "thumbup",      "thumbdown",      "starfull",
    "starempty",     "heartfull",    "heartempty",     "presets",      "randomize",      "process",
    "settings",      "menu",         "reset",          "meters",       "metervu",        "analyse",
    "normalize",     "search",       "dragndrop",      "keyboard",     "tap",            "eq",
    "graph",         "clock",        "layout",         "morphing",     "network",        "link",
    "bypass",        "user",         "signal",         "pin",          "bell",           "stepsequencer",
    "controlitem"};

int32_t YStandardNames::FindFont(const YString& name) noexcept
{
    return FindOrZero(kStandardFontNames, name);
}

int32_t YStandardNames::FindBitmap(const YString& name) noexcept
{
    return FindOrZero(kStandardBitmapNames, name);
}

namespace
{

// The nameable icons: every name of the table but the last.
class YIconNameIndex final : public YNameIndexBase
{
public:
    // The base is constructed before slots and chains, so it is handed the arrays before their
    // initialisers have run.
    constexpr YIconNameIndex() noexcept
        : YNameIndexBase(YStandardNames::kIconNames, YStandardNames::kNamedIconCount, slots, chains)
    {
    }

private:
    int32_t slots[YStandardNames::kNamedIconCount] = {};
    int32_t chains[YStandardNames::kNamedIconCount] = {};
};

// constinit makes the compiler refuse anything but constant initialisation, so the index is ready
// before dynamic initialisers in other translation units run and needs no lock for its creation.
constinit const YIconNameIndex kIconNameIndex;

} // namespace

const YNameIndexBase& YStandardNames::GetIconNameIndex() noexcept { return kIconNameIndex; }

int32_t YStandardNames::FindIcon(const YString& name)
{
    // An unknown name falls back to index 0, "left". That includes "controlitem", although
    // GetIconName(138) returns it.
    return std::max(kIconNameIndex.Find(name), 0);
}

int32_t YStandardNames::FindIconOrNone(const YString& name)
{
    return kIconNameIndex.Find(name);
}

int32_t YStandardNames::FindPlacement(const YString& name) noexcept
{
    return FindOrZero(kPlacementNames, name);
}

const char* YStandardNames::GetFontName(int32_t index) noexcept
{
    return NameAt(kStandardFontNames, index);
}

const char* YStandardNames::GetIconName(int32_t index) noexcept
{
    return NameAt(YStandardNames::kIconNames, index);
}

const char* YStandardNames::GetPlacementName(int32_t index) noexcept
{
    return NameAt(kPlacementNames, index);
}

} // namespace corvale
