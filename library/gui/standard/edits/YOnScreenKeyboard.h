#pragma once

#include "gui/controls/YControl.h"

#include <cstdint>
#include <vector>

namespace corvale
{

class YButton;
class YCharacterFilter;
class YEdit;

// The on-screen keyboard of an edit field: rows of push buttons (painted as the style paints
// buttons) that type into the field. The keys follow the field's input filter: the letter rows
// show for a filter whose key groups hold 1 or 8, the number row for one holding 2 (a field
// without a filter shows both), and of those only the keys the filter accepts. "Shift" switches
// the letters to capitals; "Backspace" deletes as the key of that name does in the field. The
// keyboard keeps a pointer to its field: both belong to the same window. GUI thread.
class YOnScreenKeyboard : public YControl
{
public:
    YOnScreenKeyboard(YControl* parent, const YString& name, YEdit* edit);
    ~YOnScreenKeyboard() override;

    static constexpr uint8_t kLetterGroups = 1 | 8;
    static constexpr uint8_t kNumberGroups = 2;

    YEdit* GetEdit() const noexcept { return edit; }
    // The key of a character (a letter key by its small letter), or "Space", "Shift" or
    // "Backspace" by name; null when there is none.
    YButton* FindKey(char16_t character) const noexcept;
    YButton* FindKey(const YString& keyName) const noexcept;
    // Shows the keys the field's filter lets through and hides the others.
    void ApplyFilter();
    // Types a key's character into the field (a capital while "Shift" is on), as typing does.
    void PressCharacter(char16_t character);

    void ComputeOwnSize(int32_t& width, int32_t& height) override;
    void UpdatePlacement() override;

private:
    struct Key
    {
        YButton* button = nullptr;
        char16_t character = 0;
        int32_t row = 0;
        // Width in key units.
        int32_t span = 1;
    };
    void AddKey(char16_t character, const char* name, int32_t row, int32_t span);
    int32_t GetKeySide();
    // The rows that have a visible key, in order.
    std::vector<int32_t> VisibleRows() const;

    YEdit* edit;
    std::vector<Key> keys;
    bool shift = false;
};

} // namespace corvale
