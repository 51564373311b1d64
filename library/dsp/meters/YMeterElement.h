#pragma once

#include "core/strings/YString.h"

#include <cstdint>

namespace corvale
{

class YStoreContext;

// One entry of a meter's context menu: its text, its help text, the name of the standard icon
// it shows and the command value that choosing it hands back.
struct YMeterMenuEntry
{
    YString text;
    YString description;
    const char* icon = nullptr;
    int32_t value = 0;
};

// The context menu a meter's elements fill; the GUI puts a popup menu behind it, so that the
// audio-side elements name their entries without knowing the menu. GUI thread.
class YMeterMenuEntries
{
public:
    virtual ~YMeterMenuEntries() = default;
    virtual void Add(const YMeterMenuEntry& entry) = 0;
};

// The base of every part of a meter (the data object the audio thread measures into, the
// level-meter view and the time-graph entry): the display-maximum setting with its stored form
// and its "Maximum value" menu entry, and the link from a shown part to the data object it shows,
// whose own settings are stored with it under "Source". GUI thread.
class YMeterElement
{
public:
    // The menu command of the "Maximum value" entry.
    static constexpr int32_t kMaximumValueCommand = 1000;

    YMeterElement() = default;
    YMeterElement(const YMeterElement&) = delete;
    YMeterElement& operator=(const YMeterElement&) = delete;
    virtual ~YMeterElement() = default;

    // The data object this element shows, or none (a data object shows itself).
    virtual YMeterElement* GetDataElement() const noexcept { return nullptr; }
    // Whether the element has settings of its own to go into a "Source" element of whoever shows
    // it (none by default), and storing or loading them there.
    virtual bool HasSourceSettings(const YStoreContext& context) const;
    virtual void StoreSourceSettings(YStoreContext& context);
    // Whether the element, as a data object, lets a view offer its menu entries (by default yes).
    virtual bool OffersMenuEntries() const noexcept { return true; }

    // The data object's settings in the child "Source" (when it has any), then "DisplayMaximum":
    // written only when it differs from its default; loaded, else the default.
    virtual void Store(YStoreContext& context);
    // The "Maximum value" entry, checked while the held maximum is shown, when the data object
    // offers entries; nothing without one.
    virtual void AddMenuItems(YMeterMenuEntries& menu) const;
    // The "Maximum value" command toggles the display-maximum flag and answers true; any other
    // command is left to other elements (false).
    virtual bool OnMenuCommand(int32_t command) noexcept;

    // The views show the held maximum rather than the current reading.
    bool displayMaximum = false;
    bool defaultDisplayMaximum = false;
};

} // namespace corvale
