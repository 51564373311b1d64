#pragma once

#include <cstdint>

namespace corvale
{

class YStoreContext;

// An array of doubles stored as one attribute per value, named by the prefix and the decimal
// index (first + i). Storing writes the values that differ from the default by at least 1e-10.
// Loading takes, per value, the required "value" attribute of a child element of that name (the
// older form), else the attribute, both read as text with a decimal point or comma; a value that
// is absent or not a finite number loads the default. A child element without "value" raises the
// element tree's "Could not find required attribute" error.
void StoreDoubleArray(YStoreContext& context, double* values, int32_t count, const char* prefix, int32_t first,
                      double defaultValue);

} // namespace corvale
