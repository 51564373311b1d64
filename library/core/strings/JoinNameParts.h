#pragma once

#include "core/strings/YString.h"

namespace corvale
{

// Joins two parts of a displayed name with " - " ("Reverb" and "Size" give "Reverb - Size"): the
// separator is left out when the first part already ends with "- ", an empty first part gives the
// second alone and an empty second part the first alone. Parameter names, group names and host
// names are built with it. Any thread; never fails except for lack of memory.
YString JoinNameParts(const YString& first, const YString& second);

} // namespace corvale
