#pragma once

#include "core/strings/YString.h"
#include "module/YSharedResources.h"
#include "plugin/parameters/YParameter.h"
#include "plugin/parameters/YSwitchParameter.h"

#include <cstdint>

namespace corvale
{

class YParameterOwner;

// What the reverb's parameter definitions share: flag bits, colours, ranges and the steps of a
// number definition. Used where the plug-in is created, before any processing.
namespace lumbrook_definitions
{

// Flag-word bits these definitions set or clear that have no name of their own.
inline constexpr uint32_t kFlag0080 = 0x0080;
inline constexpr uint32_t kFlag4000 = 0x4000;
// Second flag byte bits.
inline constexpr uint8_t kView01 = 0x01;
inline constexpr uint8_t kView40 = 0x40;

inline constexpr int32_t kPresetGroupNumber = 39;
inline constexpr uint32_t kModulationColour = 0xFF00497F;
inline constexpr uint32_t kFilterColour = 0xFF007F1B;
inline constexpr double kLog20Hz = 1.3010299956639813;
inline constexpr double kLog20kHz = 4.301029995663981;
inline constexpr double kDefaultQ = 0.7071067811865476;

inline YString Text(const char* text)
{
    return YString(YTextRef::FromBytes(text));
}

// A help text of static storage, viewed in place: every instance's parameters share it instead
// of holding a copy of their own.
inline YTinyString Help(const char* literal)
{
    return YTinyString::Literal(literal);
}

inline YTinyString SharedHelp(const char* key)
{
    return YTinyString(YSharedResources::Get().GetText(YTextRef::FromBytes(key)));
}

// A stem followed by the generator's number.
inline YString Numbered(const char* stem, int32_t number)
{
    YString text = Text(stem);
    text.Append(YString::FromInteger(number).GetRef());
    return text;
}

// Range (with the steps it implies) and default of a number parameter, before its set-up.
template <typename Parameter>
void SetRange(Parameter& parameter, double minimum, double maximum, double defaultValue)
{
    parameter.property.SetRange(minimum, maximum);
    parameter.property.SetDefault(defaultValue);
}

// A number parameter: range, default, set-up, then the flag word's changes.
template <typename Parameter>
void DefineNumber(Parameter& parameter, YParameterOwner* owner, const char* caption,
                  const YString& identifier, const YTinyString& help, double minimum, double maximum,
                  double defaultValue, uint32_t set, uint32_t clear)
{
    SetRange(parameter, minimum, maximum, defaultValue);
    parameter.Setup(owner, Text(caption), identifier, help);
    parameter.Flags = (parameter.Flags & ~clear) | set;
}

// A sub-panel head: no group boundary, its colour, the first option byte's bit 0x02.
inline void MakeSubPanel(YSwitchParameter& head, uint32_t colour)
{
    head.ViewFlags &= uint8_t(~YParameter::kGroupHead);
    head.Colour = colour;
    head.panelFlags |= 0x02;
}

} // namespace lumbrook_definitions

} // namespace corvale
