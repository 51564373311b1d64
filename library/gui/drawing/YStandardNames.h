#pragma once

#include "core/strings/YString.h"

#include <cstdint>

namespace corvale
{

class YNameIndexBase;

// The names by which definitions and mark-up pick the style's standard fonts, bitmaps and icons
// and a caption's placement. Lookups ignore ASCII letter case; a name that is not in the table
// (or an empty one) gives index 0. Read-only tables, any thread.
namespace YStandardNames
{

inline constexpr int32_t kFontCount = 13;
inline constexpr int32_t kBitmapCount = 5;
inline constexpr int32_t kIconCount = 139;
inline constexpr int32_t kPlacementCount = 11;

// The icon names in the numbering of captions, list items, mark-up and the style ("controlitem"
// last, which the style draws but no text can name).
extern const char* const kIconNames[kIconCount];
// The names texts may give: the first kIconCount - 1, looked up case- and accent-insensitively.
inline constexpr int32_t kNamedIconCount = kIconCount - 1;
const YNameIndexBase& GetIconNameIndex() noexcept;

int32_t FindFont(const YString& name) noexcept;
int32_t FindBitmap(const YString& name) noexcept;
int32_t FindIcon(const YString& name);
int32_t FindPlacement(const YString& name) noexcept;

// The name at an index, or "" outside the table.
const char* GetFontName(int32_t index) noexcept;
const char* GetIconName(int32_t index) noexcept;
const char* GetPlacementName(int32_t index) noexcept;

// Like FindIcon, but -1 for a name that is not in the table.
int32_t FindIconOrNone(const YString& name);

} // namespace YStandardNames

} // namespace corvale
