#pragma once

#include "core/strings/YString.h"

#include <cstdint>

namespace corvale
{

// The colour with which the GUI marks a plug-in or processor category (0xAARRGGBB, always opaque).
// Editors that get the default back may read the text as a hexadecimal colour instead. Any thread.
inline constexpr uint32_t kDefaultCategoryColor = 0xFF4F6C7Fu;

// Known category names (case and accents ignored), then names containing a known word (letter case
// ignored), else kDefaultCategoryColor.
uint32_t CategoryColor(const YString& name);

} // namespace corvale
