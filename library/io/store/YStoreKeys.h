#pragma once

#include <cstdint>

namespace corvale
{

class YHashedName;
class YNameIndexBase;
class YString;
class YTinyString;
class YStoreContext;
class YVariant;
class YXMLNode;

// The sparse attribute keys that settings stores share: a key is written only when its value
// differs from the default (doubles by at least 1e-10) and a missing key loads the default. A
// loaded number that is not finite counts as missing, so no stored text puts a NaN into settings.
// A written attribute owns a copy of its key, so a key built for the call may go right after it.

// The key as an attribute name that owns its text.
YHashedName OwnedStoreKey(const char* key);

// The value of an attribute of the element, or null when it has none.
// Deletes an element left with neither attributes nor children (null is ignored), so stored
// documents keep no empty sections.
void DeleteIfEmpty(YXMLNode* element) noexcept;

const YVariant* FindStoredValue(YXMLNode* element, const char* key) noexcept;
// The attribute as a finite double, or the default when it is missing or not finite.
double LoadStoredDouble(YXMLNode* element, const char* key, double defaultValue) noexcept;
void StoreSparseDouble(YStoreContext& context, const char* key, double& field, double defaultValue);
// A 32-bit integer.
void StoreSparseInt(YStoreContext& context, const char* key, int32_t& field, int32_t defaultValue);
// A text, written when it differs from the default without regard to case or accents (so an
// empty default writes any text that is not empty); a missing key loads the default.
void StoreSparseText(YStoreContext& context, const char* key, YString& field, const YString& defaultValue);
// The same for a small-string field: a load writes the field only where the text differs.
void StoreSparseText(YStoreContext& context, const char* key, YTinyString& field, const YString& defaultValue);
// A switch, written as an 8-bit value.
void StoreSparseFlag(YStoreContext& context, const char* key, bool& field, bool defaultValue);
// An enumeration stored by its name in the table; the default is not written and a missing key
// loads it. An empty or unknown name loads unknownValue (tables differ on what that gives).
void StoreSparseName(YStoreContext& context, const char* key, int32_t& field, const YNameIndexBase& names,
                     int32_t defaultValue, int32_t unknownValue);

// Arrays stored as one attribute per value, named by the prefix and the decimal index
// (firstIndex + i). Doubles and integers are sparse: saving writes the values that differ from the
// default (doubles by at least 1e-10), loading sets absent (or non-finite) ones to the default.
// Floats are always written and load absent ones as 0.
void StoreDoubleList(YStoreContext& context, double* values, int32_t count, const char* prefix, int32_t firstIndex,
                     double defaultValue);
void StoreIntList(YStoreContext& context, int32_t* values, int32_t count, const char* prefix, int32_t firstIndex,
                  int32_t defaultValue);
void StoreFloatList(YStoreContext& context, float* values, int32_t count, const char* prefix, int32_t firstIndex);

} // namespace corvale
