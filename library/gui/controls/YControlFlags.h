#pragma once

#include <cstdint>

namespace corvale
{

// One bit of a control's thirteen flag bytes.
struct YControlFlag
{
    uint8_t byte;
    uint8_t bit;
};

// The flag bits of YControl by meaning. Names in quotes are the definition attributes that set
// them. Bits not named here keep their construction default and belong to the code that reads
// them.
namespace control_flags
{

inline constexpr int32_t kFlagBytes = 13;
// The construction defaults of B0 to B12.
inline constexpr uint8_t kDefaults[kFlagBytes] = {0x0E, 0x12, 0xC0, 0xC0, 0x01, 0x23, 0x6A,
                                                  0x01, 0x03, 0xF8, 0x51, 0x0F, 0x00};

// B0
inline constexpr YControlFlag kWindowContainer{0, 0x01}; // children become top-level windows
inline constexpr YControlFlag kEnabled{0, 0x02};         // "enabled"
inline constexpr YControlFlag kMayBeShown{0, 0x04};
inline constexpr YControlFlag kVisible{0, 0x08};       // "visible"
inline constexpr YControlFlag kPlacedInPass{0, 0x10};
inline constexpr YControlFlag kLaidOut{0, 0x20};       // the window has been laid out
inline constexpr YControlFlag kLayoutRunning{0, 0x40};
inline constexpr YControlFlag kNativeWindow{0, 0x80};
// B1
inline constexpr YControlFlag kRepaintQueued{1, 0x01}; // in the repaint queue of YWindows
inline constexpr YControlFlag kTabStop{1, 0x02};       // "tabstop"
inline constexpr YControlFlag kModalLoop{1, 0x04};
inline constexpr YControlFlag kCloseOnEscape{1, 0x10}; // "closeonescape"
inline constexpr YControlFlag kCollapsable{1, 0x20};   // "collapsable"
// B2
inline constexpr YControlFlag kInLayout{2, 0x02}; // placed by a layout or as the parent's client
inline constexpr YControlFlag kLayoutSaveRatioX{2, 0x04};
inline constexpr YControlFlag kLayoutSaveRatioY{2, 0x08};
inline constexpr YControlFlag kKeptOnRebuild{2, 0x10};
inline constexpr YControlFlag kPlaced{2, 0x20};
inline constexpr YControlFlag kAutoMinimalWidth{2, 0x40};  // "autodetectminimalsize"
inline constexpr YControlFlag kAutoMinimalHeight{2, 0x80}; // "autodetectminimalsize"
// B3
inline constexpr YControlFlag kMinimalSizeIsRatio{3, 0x01};
inline constexpr YControlFlag kFixedMinimalSize{3, 0x02};
inline constexpr YControlFlag kSizesCurrent{3, 0x04};
inline constexpr YControlFlag kSkipResizeQuery{3, 0x08};
inline constexpr YControlFlag kWidthIsMinimal{3, 0x10};
inline constexpr YControlFlag kHeightIsMinimal{3, 0x20};
inline constexpr YControlFlag kSizePassSetsSize{3, 0x40};
inline constexpr YControlFlag kMinimalCoversFreeChildren{3, 0x80};
// B4
inline constexpr YControlFlag kLayoutsInSizePass{4, 0x01};
inline constexpr YControlFlag kOverlay{4, 0x04};          // "overlaycontrol"
inline constexpr YControlFlag kPlastic{4, 0x10};          // "plastic"
inline constexpr YControlFlag kPlasticAdaptSize{4, 0x20}; // "plasticadaptsize"
inline constexpr YControlFlag kImposesMinimalSize{4, 0x40};
// B5
inline constexpr YControlFlag kKindFlagWanted{5, 0x02}; // painters take the style's kind flag
inline constexpr YControlFlag kPopupInput{5, 0x04};
inline constexpr YControlFlag kHoverState{5, 0x10}; // knobs and value buttons
inline constexpr YControlFlag kPressState{5, 0x20};
// The style frames the control with its window border metrics instead of its type's borders.
inline constexpr YControlFlag kWindowBorder{5, 0x40};
// B6
inline constexpr YControlFlag kPaintState{6, 0x04};
inline constexpr YControlFlag kUseParentHelp{6, 0x10}; // "useparenthelp"
inline constexpr YControlFlag kHelpRoot{6, 0x80};
// On by construction: the style's upper-case option applies to the control's font.
inline constexpr YControlFlag kUpperCase{6, 0x20};
// B7
inline constexpr YControlFlag kShowSubControlHelp{7, 0x01};
inline constexpr YControlFlag kDragPressed{7, 0x04};
inline constexpr YControlFlag kConfirmClose{7, 0x80};
// B8
inline constexpr YControlFlag kEnabledSubControls{8, 0x02};
inline constexpr YControlFlag kHovered{8, 0x08};
inline constexpr YControlFlag kShownAsPopup{8, 0x80};
// B9
inline constexpr YControlFlag kFrameState{9, 0x02};
inline constexpr YControlFlag kShown{9, 0x04};
inline constexpr YControlFlag kResizableX{9, 0x08};
inline constexpr YControlFlag kResizableY{9, 0x10};
inline constexpr YControlFlag kMinimalInFixedDirections{9, 0x20};
// B10
inline constexpr YControlFlag kMoveToScreenCenter{10, 0x01}; // "movetoscreencenter"
inline constexpr YControlFlag kDocumentationExport{10, 0x08};
inline constexpr YControlFlag kAcceptsFiles{10, 0x20};
inline constexpr YControlFlag kAutoSaveState{10, 0x40}; // "autosavestate"
inline constexpr YControlFlag kSkipStateOnCancel{10, 0x80};
// B11
inline constexpr YControlFlag kSaveWindowPos{11, 0x01};       // "savewindowpos"
inline constexpr YControlFlag kSaveWindowSize{11, 0x02};      // "savewindowsize"
inline constexpr YControlFlag kEnableSaveState{11, 0x04};     // "enablesavestate"
inline constexpr YControlFlag kSaveSubControlState{11, 0x08}; // "savesubcontrolstate"
inline constexpr YControlFlag kStateLookedFor{11, 0x10};
inline constexpr YControlFlag kPositionFromState{11, 0x20};

// Behaviour bits of event dispatch, focus, windows and painting (bits the table above leaves
// free; all off by construction unless said).
inline constexpr YControlFlag kKeepRatioX = kLayoutSaveRatioX; // keep the minimal size's aspect
inline constexpr YControlFlag kKeepRatioY = kLayoutSaveRatioY;
inline constexpr YControlFlag kResizableFromAxes{2, 0x01}; // the layout asks GetResizableAxes
inline constexpr YControlFlag kModelessRun{1, 0x08};
inline constexpr YControlFlag kCloseWhenDeactivated{1, 0x40};
inline constexpr YControlFlag kFixedOrigin{1, 0x80}; // embedded in a host's window
inline constexpr YControlFlag kTaskBarEntry{4, 0x02};
inline constexpr YControlFlag kNativeChildOfOwner{4, 0x08};
inline constexpr YControlFlag kMovable{4, 0x80};
inline constexpr YControlFlag kMouseInput{5, 0x01}; // on by construction
inline constexpr YControlFlag kCollapseButton{11, 0x40}; // the caption bar shows "Collapse"
inline constexpr YControlFlag kMoving{5, 0x80};         // a window move with the mouse is under way
inline constexpr YControlFlag kInputWhileInactive = kPopupInput;
inline constexpr YControlFlag kBackgroundBright{5, 0x08}; // set by the style before painting
inline constexpr YControlFlag kBackgroundBrightPaint = kPaintState; // the painters' copy
inline constexpr YControlFlag kNoLayoutOffset{6, 0x01};
inline constexpr YControlFlag kListedInParentHelp{6, 0x02}; // on by construction
inline constexpr YControlFlag kLeftPressed = kDragPressed;
inline constexpr YControlFlag kRightPressed{7, 0x08};
inline constexpr YControlFlag kMiddlePressed{7, 0x10};
// The documentation export puts a centred picture of the control into its help page (when the
// control is wider or taller than 7 pixels).
inline constexpr YControlFlag kDocumentationPicture{7, 0x20};
// Set while a control's own handler took the right press (its context menu or its reset), so
// the matching release opens no "Help" menu of the control base. Cleared by the next right press.
inline constexpr YControlFlag kRightClickTaken{7, 0x40};
// Set by a quiet enable switch that is off: the control stays enabled, only its switch is off.
inline constexpr YControlFlag kSwitchedOff{7, 0x02};
inline constexpr YControlFlag kFollowsParent{8, 0x04};
inline constexpr YControlFlag kCollapseShrinksWidth{8, 0x10};
inline constexpr YControlFlag kCollapseShrinksHeight{8, 0x20};
inline constexpr YControlFlag kCollapseCollapsesFrame{8, 0x40};
inline constexpr YControlFlag kWindowDragCapture{9, 0x01};
inline constexpr YControlFlag kHosted{10, 0x02};
inline constexpr YControlFlag kFullRepaint{10, 0x04};
inline constexpr YControlFlag kLink{12, 0x01};
inline constexpr YControlFlag kPassive{12, 0x02};
inline constexpr YControlFlag kMouseTransparent{12, 0x04};
inline constexpr YControlFlag kNoCaptureOnPress{12, 0x08};
inline constexpr YControlFlag kPartOfParent{12, 0x10};
inline constexpr YControlFlag kHasSystemFocus{12, 0x20};
inline constexpr YControlFlag kHelpKeyEnabled{12, 0x40};
inline constexpr YControlFlag kMovesOnlyByCaption{12, 0x80};
// A message box: it opens centred over the window it answers (its owner), not at the pointer,
// and the look draws a line around it, so that its edges stand apart from the panels behind it.
inline constexpr YControlFlag kMessageBox{11, 0x80};

// Help flag bits.
inline constexpr uint8_t kHelpAllowsMaximize = 0x02;
inline constexpr uint8_t kHelpShow = 0x08; // "showhelp"

} // namespace control_flags

} // namespace corvale
