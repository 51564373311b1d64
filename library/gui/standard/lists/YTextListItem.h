#pragma once

#include "core/strings/YString.h"
#include "gui/controls/YCaption.h"
#include "gui/controls/YListItem.h"

#include <cstdint>

namespace corvale
{

class YAttachedObject;

// The plain list entry whose content is a caption: the item of list boxes built from definitions
// and of the preset lists. It is named by its caption text. New items are enabled, unchecked,
// not marked, with a check box and an empty caption of their own (alignment 24). GUI thread.
class YTextListItem : public YItemInterface
{
public:
    // An attachment: deleted with the item when its kind is 2 (owned).
    struct Attachment
    {
        int32_t kind = 0;
        YAttachedObject* object = nullptr;
    };

    YTextListItem();
    explicit YTextListItem(const YString& text);
    YTextListItem(const YTextListItem&) = delete;
    YTextListItem& operator=(const YTextListItem&) = delete;
    ~YTextListItem() override;

    // Check state (bits 0-1), 4 enabled, 8 marked, 16 the fourth flag, 32 with a check box.
    void GetState(uint8_t& state) override;
    bool GetFlag20() override { return hasCheckBox; }
    void SetFlag20(bool on) override { hasCheckBox = on; }
    int8_t GetCheck() override { return check; }
    void SetCheck(int8_t value) override { SetFlags(value); }
    bool IsEnabled() override { return enabled; }
    void SetEnabled(bool on) override { enabled = on; }
    bool GetFlag08() override { return selected; }
    void SetFlag08(bool on) override { selected = on; }
    int32_t GetCaptionHeight(YControl* list, int32_t availableWidth, bool current) override;
    YSharedCaption GetCaption() override { return caption; }
    bool HasNames() override { return true; }
    YString GetName() override { return caption.GetText(); }

    YString GetText() const { return caption.GetText(); }
    void SetText(const YString& text) { caption.SetText(text); }
    // The caption's width in the list's paint context.
    int32_t GetCaptionWidth(YControl* list);
    // The caption's height in a paint context of the control: unwrapped for a width below 1,
    // else wrapped to the width.
    int32_t MeasureCaption(YControl* control, int32_t width);
    // Orders by caption text, not mark-up, over the whole text ignoring case and accents; below 0
    // when this item (its text) comes first.
    int32_t CompareItems(YTextListItem& other);
    int32_t CompareText(const YString& text);
    // Sets the check state (the flags' two low bits) and the changed marker; a bound check flag
    // takes (flags non-zero), written only when it differs. Answers (flags non-zero).
    bool SetFlags(int32_t flags);
    // Binds a flag that mirrors the check state (null: none); the holder, when given, is the
    // object that holds the flag and is deleted with the item.
    void BindCheckFlag(bool* flag, YAttachedObject* holder = nullptr);

    int8_t check = 0;
    bool enabled = true;
    bool selected = false;
    bool fourthFlag = false;
    bool hasCheckBox = true;
    YSharedCaption caption;
    Attachment attachments[2];
    YString userText;
    // Set by every SetFlags.
    bool changed = false;
    bool* checkFlag = nullptr;
    YAttachedObject* checkFlagHolder = nullptr;
};

} // namespace corvale
