/*
 * Keeps the installed definition reader in one atomic pointer and forwards a control's definition
 * loading to it.
 */
#include "gui/controls/YDefinitionReader.h"

#include "core/YException.h"
#include "gui/controls/YControl.h"

#include <atomic>

namespace corvale
{

namespace
{
std::atomic<YDefinitionReader*> installedReader{nullptr};
} // namespace

YDefinitionReader* SetDefinitionReader(YDefinitionReader* reader) noexcept
{
    // The swap is a single atomic step, so the answer is exactly the reader that was replaced and
    // a caller can install it again later.
    return installedReader.exchange(reader, std::memory_order_acq_rel);
}

YDefinitionReader* GetDefinitionReader() noexcept { return installedReader.load(std::memory_order_acquire); }

void YControl::LoadDefinition(const YXMLNode& definition)
{
    YDefinitionReader* reader = GetDefinitionReader();
    if (reader == nullptr)
        throw YException(YString(kLiteral, "The GUI definition reader is not installed."), kErrorGeneral);
    reader->ReadControl(*this, definition);
}

} // namespace corvale
