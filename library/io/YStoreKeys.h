#pragma once

#include <cstdint>

namespace corvale
{

class YStoreContext;
class YVariant;
class YXMLNode;

// The sparse attribute keys that settings stores share: a key is written only when its value
// differs from the default (doubles by at least 1e-10) and a missing key loads the default. A
// loaded number that is not finite counts as missing, so no stored text puts a NaN into settings.

// The value of an attribute of the element, or null when it has none.
const YVariant* FindStoredValue(YXMLNode* element, const char* key) noexcept;
// The attribute as a finite double, or the default when it is missing or not finite.
double LoadStoredDouble(YXMLNode* element, const char* key, double defaultValue) noexcept;
void StoreSparseDouble(YStoreContext& context, const char* key, double& field, double defaultValue);
// A switch, written as an 8-bit value.
void StoreSparseFlag(YStoreContext& context, const char* key, bool& field, bool defaultValue);

} // namespace corvale
