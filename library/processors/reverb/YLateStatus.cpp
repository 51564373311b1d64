/*
 * Hands the latest status text from writer to reader by swapping slot indices, so an unread text
 * is replaced, not queued.
 */
#include "processors/reverb/YLateStatus.h"

#include "core/strings/EscapeMarkup.h"

namespace corvale
{

void YLateStatus::Publish(const YString& text)
{
    lastPublished = text;
    // An owned copy, so that the slot shares no storage with the writer's strings.
    slots[writeIndex] = YString(YTextRef(text));
    const uint8_t previous = shared.exchange(static_cast<uint8_t>(writeIndex | kNewMark), std::memory_order_acq_rel);
    // From the initial state, two publishes without a read store 4 then 5 and get back 1 then 4,
    // masked to slot 0.
    writeIndex = previous & kIndexMask;
}

bool YLateStatus::TakeNew(YString& text)
{
    if ((shared.load(std::memory_order_acquire) & kNewMark) == 0)
        return false;
    // Storing the bare index clears the mark; a publish since the load just yields newer text.
    const uint8_t previous = shared.exchange(readIndex, std::memory_order_acq_rel);
    readIndex = previous & kIndexMask;
    text = YString(YTextRef(slots[readIndex]));
    return true;
}

YString FormatLateStatusMarkup(const YString& error)
{
    if (error.IsEmpty())
        return YString::Literal("Status: <cgreen>Ok");
    YString text = YString::Literal("Status: <cred>");
    // Escaping the whole line would break the colour tag.
    text.Append(EscapeMarkup(error).GetRef());
    return text;
}

} // namespace corvale
