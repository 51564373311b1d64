#pragma once

#include "core/strings/YString.h"

#include <atomic>
#include <cstdint>

namespace corvale
{

// The editor's status line of a late generator: shows the status as formatted mark-up
// ("Status: <cgreen>Ok", "Status: <cred>" and the message) and repaints. The editor element that
// shows it attaches itself to its generator and detaches before it goes. GUI thread.
class YLateStatusDisplay
{
public:
    virtual void ShowStatus(const YString& markup) = 0;

protected:
    ~YLateStatusDisplay() = default;
};

// Carries a late generator's status text and the "status changed" mark from the audio thread
// (where the deferred set-up parses algorithms) to the editor's status update. Three slots: the
// writer fills its own slot and swaps it with the shared one; the reader swaps the shared slot
// with its own when a new text waits there. Neither side ever waits or sees a slot the other is
// writing. One writer thread and one reader thread.
class YLateStatus
{
public:
    // Writer side: publishes the text and marks it new.
    void Publish(const YString& text);
    // Reader side: when a text was published since the last call, copies it and answers true.
    bool TakeNew(YString& text);
    // Whether a text waits that the reader has not taken (either side).
    bool HasNew() const noexcept { return (shared.load(std::memory_order_acquire) & kNewMark) != 0; }
    // Writer side: the text last published (empty before the first).
    const YString& GetPublished() const noexcept { return lastPublished; }

private:
    static constexpr uint8_t kNewMark = 0x4;
    static constexpr uint8_t kIndexMask = 0x3;

    YString slots[3];
    // The slot index both sides may take, with the new mark while the reader has not taken it.
    std::atomic<uint8_t> shared{1};
    uint8_t writeIndex = 0;
    uint8_t readIndex = 2;
    YString lastPublished;
};

// The mark-up of a late generator's status line: "Status: <cgreen>Ok" without an error, else
// "Status: <cred>" followed by the error. The error quotes algorithm text, so its "&", "<" and ">"
// are written as entities and can never open a tag of the status line.
YString FormatLateStatusMarkup(const YString& error);

} // namespace corvale
