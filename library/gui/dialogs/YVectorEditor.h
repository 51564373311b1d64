#pragma once

#include "gui/controls/YControl.h"
#include "gui/standard/buttons/YBoundValue.h"

namespace corvale
{

// A two-dimensional direction: a unit vector, or (0, 0) before any value was given.
struct YVector2D
{
    double x = 0.0;
    double y = 0.0;

    bool operator==(const YVector2D&) const = default;
};

// A small round control that edits a direction: a circle with a line from its centre, pointed at
// the mouse while the left button drags. The value is its own or a variable of its creator and is
// kept at unit length; y grows downwards on the screen unless y-up is set. Every drag change
// queues the change event. GUI thread.
class YVectorEditor : public YControl
{
public:
    static constexpr int32_t kControlTypeVectorEditor = 5;

    YVectorEditor(YControl* parent, const YString& name, const YBoundValue<YVector2D>& binding);
    ~YVectorEditor() override;

    YVector2D GetVector() const noexcept { return value.Get(); }
    bool HasValue() const noexcept { return value.HasValue(); }
    // Stores the pair only when a component differs from the value in use by at least 1e-10,
    // then divides it by its length (unless that is 0) and repaints; answers whether it stored.
    bool SetVector(double x, double y);
    bool IsYUp() const noexcept { return yUp; }
    void SetYUp(bool up) noexcept { yUp = up; }

    // The control's attributes, then "value": "x,y" or "x;y".
    void LoadDefinition(const YXMLNode& definition) override;
    // 64 x 64 pixels, scaled by the style.
    void ComputeOwnSize(int32_t& width, int32_t& height) override;
    void Paint(YDrawer& drawer) override;
    void BuildHelp(YXMLNode& help) override;
    bool IsDerivedQuery() override { return true; }
    int32_t HandleEvent(YControlEvent& event) override;
    // The base's state, then "x" and "y".
    bool SaveWindowState(YXMLNode& element) override;
    void LoadWindowState(YXMLNode& element) override;

    // The "vector2deditor" element type: an editor with its own value.
    static YControl* CreateFromDefinition(YControl* owner, const YXMLNode& element);

private:
    YPoint GetCentre() const noexcept;

    YBoundValue<YVector2D> value;
    bool yUp = false;
};

} // namespace corvale
