#pragma once

#include "module/YControlTypeRegistry.h"
#include "plugin/properties/YListProperty.h"

#include <memory>

namespace corvale
{

class YValueProperty;

// The factory of one value type of the definition language: builds the typed value property a
// value control's "value" or "maxvalue" element describes, configured by the element. The
// caller owns the result.
class YValueTypeFactory : public YControlTypeFactory
{
public:
    using Maker = YValueProperty* (*)(YXMLNode& element);

    YValueTypeFactory(const YString& typeName, Maker valueMaker) : YControlTypeFactory(typeName), maker(valueMaker) {}

    std::unique_ptr<YValueProperty> CreateProperty(const YXMLNode& element) const;
    // The property as an untyped pointer, owned by the caller.
    void* CreateValue(const YXMLNode& element) override { return CreateProperty(element).release(); }

private:
    Maker maker;
};

// Registers the 30 value types in their fixed order.
void RegisterDefinitionValueTypes(YControlTypeRegistry& registry);

// --- The enumerated value types: an index into a constant name table ------------------------------

// Value 0 at creation (the name at index 0) with the type's default, until the definition sets it.
class YStdIconProperty final : public YEnumProperty
{
public:
    YStdIconProperty();
};

class YStdBitmapProperty final : public YEnumProperty
{
public:
    YStdBitmapProperty();
};

// The sixteen cursor kinds of the window service; kinds 14 and 15 show "dropaccepted" and
// "droprefused", which no look-up finds.
class YStdCursorProperty final : public YEnumProperty
{
public:
    static constexpr int32_t kKindCount = 16;

    YStdCursorProperty();
    int32_t GetOptionCount() const override { return kKindCount; }
    YString GetOptionName(int32_t index) const override;
};

class YStdFontProperty final : public YEnumProperty
{
public:
    YStdFontProperty();
};

class YStdColorProperty final : public YEnumProperty
{
public:
    YStdColorProperty();
};

class YHorizontalObjectLayoutProperty final : public YEnumProperty
{
public:
    YHorizontalObjectLayoutProperty();
};

class YVerticalObjectLayoutProperty final : public YEnumProperty
{
public:
    YVerticalObjectLayoutProperty();
};

class YLanguageProperty final : public YEnumProperty
{
public:
    YLanguageProperty();
};

class YCountryProperty final : public YEnumProperty
{
public:
    YCountryProperty();
};

class YControlTypeProperty final : public YEnumProperty
{
public:
    YControlTypeProperty();
};

class YCaptionTypeProperty final : public YEnumProperty
{
public:
    YCaptionTypeProperty();
};

class YModalValueProperty final : public YEnumProperty
{
public:
    YModalValueProperty();
};

class YCheckBoxStateProperty final : public YEnumProperty
{
public:
    YCheckBoxStateProperty();
};

// The name indexes the common control attributes share with the enumerations: -1 for a name
// that is not in the table.
namespace definition_names
{
int32_t FindControlType(const YString& name);
int32_t FindFont(const YString& name);
int32_t FindCaptionType(const YString& name);
int32_t FindLanguage(const YString& name);
int32_t FindCountry(const YString& name);
int32_t FindStdIcon(const YString& name);
// The country table's index, for measuring look-ups.
const YNameIndexBase& GetCountryIndex() noexcept;
} // namespace definition_names

} // namespace corvale
