#pragma once

#include "core/strings/YString.h"

#include <cstdint>

namespace corvale
{

class YParameter;

// What a multiparameter's editor record reaches of the editor's controls. The plug-in side
// declares these interfaces and the GUI's elements implement them, so that the multiparameter
// can enable, show, refit and select without knowing the controls. None is owned by the
// multiparameter; the editor window owns the controls. GUI thread.

// The control that selects a bank or step position of the multiparameter.
class YMultiParameterSelector
{
public:
    // The position the selector shows.
    virtual int32_t GetSelectorIndex() const = 0;
    // Marks the selector's index as set and stores the position when it differs.
    virtual void SetSelectorIndex(int32_t index) = 0;
    // Shows the stored position.
    virtual void RefreshSelector() = 0;

protected:
    ~YMultiParameterSelector() = default;
};

// The panel that holds the multiparameter's controls.
class YMultiParameterPanel
{
public:
    // Refits the panel to its contents after visibilities changed.
    virtual void RefitPanel() = 0;

protected:
    ~YMultiParameterPanel() = default;
};

// An order control as the multiparameter fills it from its "Info" text.
class YMultiParameterOrderList
{
public:
    // An order holds at most this many items.
    static constexpr int32_t kMaxItems = 12;

    // Sets the order's item count (which resets its permutation).
    virtual void SetOrderCount(int32_t count) = 0;
    // Appends an item: a caption centred both ways, and its colour (0xAARRGGBB).
    virtual void AddOrderItem(const YString& caption, uint32_t color) = 0;
    // Appends an entry to the list of linked parameters (null: an empty entry); a parameter also
    // refreshes the control on its deferred change, one subscription per parameter.
    virtual void AddLinkedParameter(YParameter* parameter) = 0;
    virtual void SetOrderHelp(const YString& markup) = 0;
    // Reads the order from the control's bound value.
    virtual void ReadOrderValue() = 0;

protected:
    ~YMultiParameterOrderList() = default;
};

// The value indicators of the editor's meter elements: the multiparameter keeps the lists of
// its up and down meters, each with two colours, that the meter elements paint with.
class YMultiParameterMeter
{
public:
    virtual void SetMeterColors(uint32_t first, uint32_t second) = 0;

protected:
    ~YMultiParameterMeter() = default;
};

} // namespace corvale
