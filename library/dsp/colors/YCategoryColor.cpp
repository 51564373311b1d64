/*
 * Picks a display colour for a category name in two steps. The whole name is compared with a fixed
 * list first, and only if that fails is the name searched for known words. Exact names therefore
 * override the words they contain: "Stomps FX" gets its own colour, not that of "FX".
 */
#include "dsp/colors/YCategoryColor.h"

namespace corvale
{
namespace
{

struct YCategoryEntry
{
    const char* text;
    uint32_t color;
};

constexpr uint32_t Opaque(uint32_t red, uint32_t green, uint32_t blue)
{
    // The channels are not masked, so each must lie within 0..255. Opaque(127, 93, 0) gives
    // 0xFF7F5D00.
    return 0xFF000000u | (red << 16) | (green << 8) | blue;
}

// Whole names, compared case- and accent-insensitively.
constexpr YCategoryEntry kNamedCategories[] = {
    {"Dynamics", Opaque(127, 93, 0)},     {"Distortion", Opaque(127, 0, 0)},
    {"Modulation", Opaque(0, 73, 127)},   {"Stereo", Opaque(0, 127, 125)},
    {"Spectral", Opaque(127, 0, 50)},     {"Special", Opaque(127, 0, 0)},
    {"Synthesis", Opaque(127, 42, 110)},  {"Instrument", Opaque(127, 42, 110)},
    {"YTomtally", Opaque(0, 73, 127)},    {"Studio", Opaque(0, 73, 127)},
    {"Guitar", Opaque(127, 0, 0)},        {"Stomps Main", Opaque(0, 127, 27)},
    {"Stomps FX", Opaque(127, 93, 0)},
};

// Words found anywhere in the name, letter case ignored; the first listed word present decides.
constexpr YCategoryEntry kCategoryWords[] = {
    {"Reverb", Opaque(114, 127, 0)},     {"Delay", Opaque(114, 127, 0)},
    {"EQ", Opaque(0, 127, 27)},          {"Generator", Opaque(127, 42, 110)},
    {"Filter", Opaque(0, 127, 27)},      {"Saturation", Opaque(127, 0, 0)},
    {"Limit", Opaque(127, 0, 0)},        {"Time", Opaque(127, 42, 110)},
    {"Pitch", Opaque(127, 0, 50)},       {"FX", Opaque(127, 0, 0)},
};

} // namespace

uint32_t CategoryColor(const YString& name)
{
    for (const YCategoryEntry& entry : kNamedCategories)
    {
        if (CompareNoCase(name.GetRef(), YTextRef::FromBytes(entry.text)) == 0)
            return entry.color;
    }
    // Table order decides between several words: "Pitch FX" takes the colour of "Pitch". A match
    // inside a longer word counts too, so "Sequencer" gets the colour of "EQ".
    for (const YCategoryEntry& entry : kCategoryWords)
    {
        if (name.FindNoCase(YString(entry.text)) >= 0)
            return entry.color;
    }
    return kDefaultCategoryColor;
}

} // namespace corvale
