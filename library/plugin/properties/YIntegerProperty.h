#pragma once

#include "plugin/properties/YRangedProperty.h"

namespace corvale
{

// A 32-bit integer value with identity law; texts through the template or in decimal. Embedded
// by the integer parameter; settings of features and GUI definitions ("int") use it directly.
class YIntegerProperty : public YRangedProperty<int32_t>
{
public:
    enum : uint8_t
    {
        // Randomize may move the value (read by the integer parameter).
        kRandomizable = 0x10,
    };

    // Owns its value 0; range [0, 1], fine increment 1, coarse increment 10, default 0.
    YIntegerProperty();
    // Bound as the source holder says; the default is the holder's value, clamped into the range.
    YIntegerProperty(const YValueHolder<int32_t>& source, int32_t minimumValue, int32_t maximumValue);

    uint8_t flags = 0;
};

// Stores an exponent and shows 2 to its power; typed numbers select the largest power of two
// not above them.
class YPowerOfTwoProperty : public YIntegerProperty
{
public:
    using YIntegerProperty::YIntegerProperty;

    YString FormatNormalized(double normalized) const override;

protected:
    YString FormatTypedValue(int32_t value) const override;
    bool ReadText(const YString& text, int32_t& value) const override;
};

// A MIDI note number: "Off" below 0 (and from 128 on, past the last note), else the number and the
// note's name ("40 (E2)"); every text of a value goes through that form.
class YMIDINoteProperty : public YIntegerProperty
{
public:
    using YIntegerProperty::YIntegerProperty;

    YString GetStepCaption(int32_t index) const override;
    // The note-number piano.
    YValuePopupRequest GetValuePopup() const override { return {YValuePopupKind::NoteNumber, 0.0, 0.0}; }

    static YString FormatNote(int32_t note);

protected:
    YString FormatTypedValue(int32_t value) const override { return FormatNote(value); }
    // "Off", which a range below 0 shows there, reads as -1.
    bool ReadText(const YString& text, int32_t& value) const override;
};

// A truth value in 8 bits (0 or 1); texts "0" and "1" unless a template says otherwise.
class YBoolProperty : public YRangedProperty<uint8_t>
{
public:
    // Owns its value 0; range [0, 1], increments 1 and 10.
    YBoolProperty();
    YBoolProperty(const YValueHolder<uint8_t>& source, uint8_t minimumValue, uint8_t maximumValue);
};

} // namespace corvale
