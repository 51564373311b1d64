#pragma once

#include "core/strings/YStringArray.h"
#include "plugin/properties/YListProperty.h"

namespace corvale
{

// The selectable positions of a multiparameter that the editor shows as a list (check-boxes,
// switchers, selectors): the selected item's index, with the items' caption texts in an array
// that the caller keeps (not owned; it must outlive the property). The property's name is
// "value". GUI thread.
class YValueListProperty : public YIndexProperty
{
public:
    // Items from the caller's array; the selected and the default index start at 0.
    explicit YValueListProperty(const YStringArray* itemTexts);

    // An item whose text equals the text (without regard to case or accents) is selected; the
    // property is marked set either way it matched. No match, or the item already selected,
    // answers false.
    bool SetText(const YString& text) override;
    // The position of the first item with that text, 0 when none matches.
    double ParseNormalized(const YString& text) const override;
    void LoadDefinition(YXMLNode&) override {}
    int32_t GetOptionCount() const override { return items != nullptr ? items->Count() : 0; }
    YString GetOptionName(int32_t index) const override;

    // The index of the first item with that text, or -1.
    int32_t FindItem(const YString& text) const;

private:
    const YStringArray* items;
};

} // namespace corvale
