/*
 * Keeps the caller's mask blocks as one atomic pointer, without copying them.
 */
#include "gui/graphs/generators/YSymbolMasks.h"

#include <atomic>

namespace corvale
{

namespace
{
// Constant-initialized, so blocks filed during another source's static start-up are not reset
// afterwards.
std::atomic<const YSymbolMaskBlock*> filedSymbolMasks{nullptr};
} // namespace

void RegisterSymbolMasks(const YSymbolMaskBlock* blocks) noexcept { filedSymbolMasks.store(blocks); }

const YSymbolMaskBlock* GetSymbolMaskBlocks() noexcept { return filedSymbolMasks.load(); }

} // namespace corvale
