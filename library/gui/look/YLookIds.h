#pragma once

#include <cstdint>

// The index spaces the look answers by number: control types, paint-state bits, caption-bar
// pictures, colour table and main colour entries, metrics and standard cursors. Named here once so
// that a call reads as what it asks for.

namespace corvale
{

// The control type of a control: which element of the look paints its background and frame.
namespace control_types
{
inline constexpr int32_t kEmpty = 0;
inline constexpr int32_t kNoBackground = 1;
inline constexpr int32_t kWindow = 2;
inline constexpr int32_t kPanel = 3;
inline constexpr int32_t kControl = 4;
inline constexpr int32_t kDisplay = 5;
inline constexpr int32_t kEditor = 6;
inline constexpr int32_t kStatic = 7;
inline constexpr int32_t kButton = 8;
inline constexpr int32_t kCaptionButton = 9;
inline constexpr int32_t kCheckBox = 10;
inline constexpr int32_t kTracker = 11;
inline constexpr int32_t kVTracker = 12;
inline constexpr int32_t kRotator = 13;
inline constexpr int32_t kKnob = 14;
inline constexpr int32_t kHScrollBar = 15;
inline constexpr int32_t kVScrollBar = 16;
inline constexpr int32_t kEdit = 17;
inline constexpr int32_t kSwitcher = 18;
inline constexpr int32_t kValue = 19;
inline constexpr int32_t kSelector = 20;
inline constexpr int32_t kProgressBar = 21;
inline constexpr int32_t kTabSet = 22;
inline constexpr int32_t kMenu = 23;
inline constexpr int32_t kMenuBar = 24;
} // namespace control_types

// The bits of a control's paint state (YControl::GetControlState).
namespace paint_state
{
inline constexpr uint8_t kEnabled = 0x01;
inline constexpr uint8_t kFocused = 0x02;
inline constexpr uint8_t kHover = 0x04;
inline constexpr uint8_t kPressed = 0x08;
} // namespace paint_state

// The frame actions whose buttons a window's caption bar shows (YCaptionPicture::action), and the
// standard icon that pictures each.
namespace caption_pictures
{
inline constexpr int32_t kCollapse = 0;
inline constexpr int32_t kMinimize = 1;
inline constexpr int32_t kMaximize = 2;
inline constexpr int32_t kRestore = 3;
inline constexpr int32_t kClose = 4;
inline constexpr int32_t kCount = 5;
inline constexpr const char* kIconNames[kCount] = {"collapse", "minimize", "maximize", "unmaximize", "close"};
} // namespace caption_pictures

// The colour table entries of GetColor (each has an alternate form for bright backgrounds).
namespace look_colors
{
inline constexpr int32_t kText = 0;
inline constexpr int32_t kShape = 1;
inline constexpr int32_t kRed = 2;
inline constexpr int32_t kGreen = 3;
inline constexpr int32_t kBlue = 4;
} // namespace look_colors

// The five main colours of a style definition ("MainColor0" to "MainColor4").
namespace main_colors
{
inline constexpr int32_t kBackground = 0;
inline constexpr int32_t kFrame = 1;
inline constexpr int32_t kForeground = 2;
inline constexpr int32_t kAccent = 3;
inline constexpr int32_t kInactiveOverlay = 4;
} // namespace main_colors

// The look's metrics (GetMetric), in the order of the style definition's metric attributes.
namespace look_metrics
{
inline constexpr int32_t kXSpaceInContent = 0;
inline constexpr int32_t kYSpaceInContent = 1;
inline constexpr int32_t kXBorderInContent = 2;
inline constexpr int32_t kYBorderInContent = 3;
inline constexpr int32_t kDefLayoutSpace = 4;
inline constexpr int32_t kDefGridLayoutSpace = 5;
inline constexpr int32_t kScrollerLayoutSpace = 6;
inline constexpr int32_t kLabelSpace = 7;
inline constexpr int32_t kDefaultListBoxItemHeight = 8;
inline constexpr int32_t kListBoxItemCheckBoxSize = 9;
inline constexpr int32_t kDefaultTreeItemHeight = 10;
inline constexpr int32_t kTreeItemCheckBoxSize = 11;
inline constexpr int32_t kTabSetLeftSize = 12;
inline constexpr int32_t kTabSetRightSize = 13;
inline constexpr int32_t kTabSetOverlapSize = 14;
inline constexpr int32_t kMenuBarLeftSize = 15;
inline constexpr int32_t kMenuBarRightSize = 16;
inline constexpr int32_t kMenuBarOverlapSize = 17;
inline constexpr int32_t kMaxStdIconSizeX = 18;
inline constexpr int32_t kMaxStdIconSizeY = 19;
inline constexpr int32_t kMaxStdBitmapSizeX = 20;
inline constexpr int32_t kMaxStdBitmapSizeY = 21;
inline constexpr int32_t kHSplitterSize = 22;
inline constexpr int32_t kVSplitterSize = 23;
inline constexpr int32_t kWindowBorderSizeX = 24;
inline constexpr int32_t kWindowBorderSizeY = 25;
inline constexpr int32_t kNoColor2ForTextAndShapes = 26;
inline constexpr int32_t kAutoColorInvertLimit = 27;
inline constexpr int32_t kAutoColorInvertPhysical = 28;
inline constexpr int32_t kBarMeterLineSize = 29;
inline constexpr int32_t kBarMeterAlpha = 30;
inline constexpr int32_t kBarMeterBackgroundAlpha = 31;
inline constexpr int32_t kBarMeterColorize = 32;
inline constexpr int32_t kBarMeterMinLightness = 33;
inline constexpr int32_t kSelectorGradient = 34;
inline constexpr int32_t kSelectorAlpha = 35;
inline constexpr int32_t kValueButtonAlpha = 36;
inline constexpr int32_t kValueButtonColorize = 37;
inline constexpr int32_t kGraphGridAlpha = 38;
inline constexpr int32_t kGraphGridSmallAlpha = 39;
inline constexpr int32_t kGraphUnitsAlpha = 40;
inline constexpr int32_t kPointGraphAlpha = 41;
inline constexpr int32_t kPointGraphAxisAlpha = 42;
inline constexpr int32_t kUnitAlphaValueButton = 43;
inline constexpr int32_t kUnitAlphaSwitcher = 44;
inline constexpr int32_t kUnitAlphaTracker = 45;
inline constexpr int32_t kUnitAlphaProgressBar = 46;
inline constexpr int32_t kUnitColorizeValueButton = 47;
inline constexpr int32_t kUnitColorizeSwitcher = 48;
inline constexpr int32_t kUnitColorizeTracker = 49;
} // namespace look_metrics

// The standard cursors of the native window services.
namespace std_cursors
{
inline constexpr int32_t kArrow = 0;
inline constexpr int32_t kWait = 1;
inline constexpr int32_t kCross = 2;
inline constexpr int32_t kIBeam = 3;
inline constexpr int32_t kLink = 4;
inline constexpr int32_t kNo = 5;
inline constexpr int32_t kPen = 6;
inline constexpr int32_t kEraser = 7;
inline constexpr int32_t kSelection = 8;
inline constexpr int32_t kMove = 9;
inline constexpr int32_t kSize = 10;
inline constexpr int32_t kArrowUpDown = 11;
inline constexpr int32_t kArrowLeftRight = 12;
inline constexpr int32_t kHollow = 13;
} // namespace std_cursors

} // namespace corvale
