#pragma once

#include "core/containers/YAttachedObject.h"
#include "core/strings/YString.h"
#include "io/store/YStoreContext.h"

#include <atomic>
#include <cstdint>

namespace corvale
{

class YXMLNode;

// The extra panel that a value's text entry (or an editor control) shows for the value: none, the
// tempo sync of a time, the note-to-frequency piano of a frequency, the note-number piano of a
// MIDI note.
enum class YValuePopupKind
{
    None,
    TempoSync,
    NoteFrequency,
    NoteNumber,
};

// A value type's answer to which panel it wants, with the frequency range (hertz) of the
// note-to-frequency panel.
struct YValuePopupRequest
{
    YValuePopupKind kind = YValuePopupKind::None;
    double low = 0.0;
    double high = 0.0;
};

// The note-to-frequency panel over the range (hertz) when it reaches into 20 Hz .. 20 kHz
// (high above 20 and low below 20000), else no panel.
YValuePopupRequest NoteFrequencyPopupOver(double low, double high) noexcept;

// A holder's changed mark: set by the writes of any thread (an editor's drag, a host's change,
// the audio thread's own moves) while the owner reads it, so a relaxed atomic. It orders nothing
// but itself: the value beside it is read and stored as an atomic of its own.
class YChangedMark
{
public:
    YChangedMark() noexcept = default;
    YChangedMark(const YChangedMark& source) noexcept : set(source.set.load(std::memory_order_relaxed)) {}
    YChangedMark& operator=(bool value) noexcept
    {
        set.store(value, std::memory_order_relaxed);
        return *this;
    }
    YChangedMark& operator=(const YChangedMark&) = delete;
    operator bool() const noexcept { return set.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> set{false};
};

// Where a property's value lives: in the holder itself (the property owns its value) or in a
// variable of the owner that the pointer is bound to. The changed mark is set by every write and
// read by the owner to notice changes. A holder is copied by the rule of properties built from a
// source holder: a source that owns its value gives a copy that owns its own (taking the value
// only when the source's mark is set); a bound source gives a copy bound to the same variable.
template <typename T>
struct YValueHolder
{
    YValueHolder() noexcept : pointer(&local) {}
    // Bound to the variable; a null variable gives a holder that owns its value.
    explicit YValueHolder(T* variable) noexcept : pointer(variable != nullptr ? variable : &local) {}
    YValueHolder(const YValueHolder& source) noexcept : changed(source.changed)
    {
        if (source.pointer == &source.local)
        {
            pointer = &local;
            if (source.changed)
                local = source.local;
        }
        else
        {
            pointer = source.pointer;
        }
    }
    YValueHolder& operator=(const YValueHolder&) = delete;

    bool OwnsValue() const noexcept { return pointer == &local; }
    void Bind(T* variable) noexcept { pointer = variable != nullptr ? variable : &local; }

    T local{};
    T* pointer;
    YChangedMark changed;
};

// The root of the typed value properties: a key under which the value is stored, an optional
// attached object, and storing and loading of the value as text. Owners serialise access; a
// property takes no lock.
class YProperty
{
public:
    YProperty() = default;
    YProperty(const YProperty&) = delete;
    YProperty& operator=(const YProperty&) = delete;
    virtual ~YProperty();

    // The value as stored in settings; empty in the root.
    virtual YString GetStoredText() const;
    // Sets the value from a stored text, then validates it; nothing in the root.
    virtual void SetStoredText(const YString& text);
    // value := default, then validation; answers whether the value changed.
    virtual bool ResetToDefault() = 0;
    virtual bool IsDefault() const;
    // Writes the value under the key when it differs from the default, or loads it (an absent
    // attribute loads the default).
    virtual void Store(YStoreContext& context);

    const YTinyString& GetKey() const noexcept { return key; }
    void SetKey(const YString& newKey) { key = YTinyString(newKey); }

    // Hangs an object on the property; an owned one is deleted with it or when replaced.
    void Attach(YAttachedObject* object, bool owned);
    YAttachedObject* GetAttached() const noexcept { return attached; }

protected:
    YTinyString key = YTinyString::Literal("value");

private:
    YAttachedObject* attached = nullptr;
    // Last, so that the first small field of a kind shares its word.
    int32_t attachedOwnership = 0;
};

// A property with a value law, texts and steps: the operations every value control, host query
// and parameter forwards to. Numeric, list and enumeration kinds derive from it. The law
// operations (the *Normalized* and *Fraction* ones) are safe on the audio thread; the texts
// allocate.
class YValueProperty : public YProperty
{
public:
    void Store(YStoreContext& context) override;

    // Reads the property's attributes from a definition element.
    virtual void LoadDefinition(YXMLNode& element) = 0;
    // The characters a text field accepts while the user types.
    virtual const YCharacterFilter& GetInputFilter() const = 0;
    virtual YString GetText() const { return FormatValue(); }
    virtual YString FormatValue() const = 0;
    // The caption of the display text (a control wraps it in its own caption object).
    virtual YString GetCaption() const { return GetText(); }
    // Reads a typed text into the value; answers whether the value changed. A text that is no
    // value of the property (no number where one is wanted, no option's name) is refused: the
    // value and its changed mark stay as they were.
    virtual bool SetText(const YString& text) = 0;
    // Clamps the value into its range; sets the changed mark only when it moves.
    virtual void Validate() = 0;
    virtual bool Step(int32_t count, int32_t shift) = 0;
    virtual bool FineStep(int32_t count) = 0;
    virtual bool SetFromDuration(double seconds);
    // The law: linear fraction of the range to normalised position and back, and the law on
    // buffers in place (nothing for the identity law).
    virtual double FractionToNormalized(double fraction) const;
    virtual double NormalizedToFraction(double normalized) const;
    virtual void NormalizedToFractions(double* values, int32_t count) const;
    virtual void NormalizedToFractionsFloat(float* values, int32_t count) const;
    virtual double ValueToNormalized(double value) const = 0;
    virtual double GetNormalized() const = 0;
    virtual double GetQuantizedNormalized() const { return GetNormalized(); }
    virtual bool SetNormalized(double normalized) = 0;
    virtual YString FormatNormalized(double normalized) const = 0;
    virtual YString GetNormalizedCaption(double normalized) const { return FormatNormalized(normalized); }
    // The position of a typed text's value; NaN for a text that SetText refuses.
    virtual double ParseNormalized(const YString& text) const = 0;
    virtual double GetOriginNormalized() const = 0;
    virtual int32_t GetStepCount() const = 0;
    virtual YString GetStepCaption(int32_t index) const;
    virtual bool SetStep(int32_t index);
    virtual int32_t QueryStepStyle() const { return 0; }
    // The panel of the value's text entry. The base decides by the unit, the last word of the
    // value's text: "ms" asks for tempo sync, "Hz" or "kHz" for the note-to-frequency panel over
    // 20 Hz to 20 kHz.
    virtual YValuePopupRequest GetValuePopup() const;

protected:
    // The position of step index among count evenly spaced steps (0 when count < 2).
    static double StepPosition(int32_t index, int32_t count) noexcept;
};

} // namespace corvale
