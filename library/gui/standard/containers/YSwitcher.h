#pragma once

#include "gui/standard/buttons/YValueControl.h"

#include <cstdint>

namespace corvale
{

class YRepeaterButton;

// A value control for a value with a small set of choices: it shows the current choice, steps to
// the previous or next one with its "Left" and "Right" repeater buttons (each click and each
// repeat one choice), the Up and Down keys and the wheel, and opens the menu of all choices on a
// left click or Enter. Ctrl + right click resets it; a plain right click opens the context menu.
// Every edit is framed by the gesture event. GUI thread.
class YSwitcher : public YValueControl
{
public:
    static constexpr int32_t kControlTypeSwitcher = 18;
    static constexpr int32_t kCursorHand = 4;

    // With arrows, the two repeater buttons stand in side layouts against the right edge.
    YSwitcher(YControl* parent, const YString& name, YValueProperty* boundValue, bool ownsBoundValue, bool arrows);
    ~YSwitcher() override;

    void BuildHelp(YXMLNode& help) override;
    // Stretches only horizontally, whatever its layouts say (the layout borders are brought up to
    // date as the base does).
    void GetResizableAxes(uint8_t& axes) override
    {
        ComputeLayoutBorders();
        axes = 1;
    }
    int32_t HandleEvent(YControlEvent& event) override;
    // The hand with a value, else the control base's cursor.
    int32_t GetCursor(YPoint point, void*& customCursor) override;

    // Steps the value by whole choices (fine: by fine units), framed by the gesture event; on a
    // change the switcher re-actualises and runs its change event. Answers whether it changed.
    bool StepChoice(int32_t count, bool fine);

    YRepeaterButton* GetRightArrow() const noexcept { return rightArrow; }
    YRepeaterButton* GetLeftArrow() const noexcept { return leftArrow; }

    // The "switcher" element type: arrows, no bound value (the definition gives it).
    static YControl* CreateFromDefinition(YControl* owner, const YXMLNode& element);

private:
    bool HasVisibleRightArrow() const noexcept;

    YRepeaterButton* rightArrow = nullptr;
    YRepeaterButton* leftArrow = nullptr;
};

} // namespace corvale
