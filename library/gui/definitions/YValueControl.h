#pragma once

#include "gui/controls/YStatic.h"

#include <cstdint>
#include <memory>

namespace corvale
{

class YControlTypeRegistry;
class YValueProperty;

// The base of the controls that edit a typed value (knobs, trackers, value buttons, switchers):
// the bound value and, for interval controls, the maximum value. Either one is owned when the
// control created it (from its definition) or was given it with ownership. GUI thread.
class YValueControl : public YStatic
{
public:
    // Binds the value (may be null); ownsBoundValue makes the control delete it.
    YValueControl(YControl* parent, const YString& name, YValueProperty* boundValue, bool ownsBoundValue);
    ~YValueControl() override;

    // The common attributes, then the value from the child "value" and the maximum value from
    // the child "maxvalue" (each replacing an owned one).
    void LoadDefinition(const YXMLNode& definition) override;

    // The property the element's "type" names, configured by the element; null when no value
    // type has that name. A missing "type" raises "Could not find required attribute ({0}).".
    static std::unique_ptr<YValueProperty> CreateValue(const YControlTypeRegistry& registry, const YXMLNode& element);

    YValueProperty* GetValue() const noexcept { return value; }
    YValueProperty* GetMaxValue() const noexcept { return maxValue; }
    // Replaces the bound value (an owned one is deleted first).
    void SetValue(YValueProperty* newValue, bool owned);
    void SetMaxValue(YValueProperty* newValue, bool owned);

    int16_t valueBarAlpha = 0;
    int16_t valueBarColorize = -1;

private:
    YValueProperty* value = nullptr;
    YValueProperty* maxValue = nullptr;
    bool ownsValue = false;
    bool ownsMaxValue = false;
};

} // namespace corvale
