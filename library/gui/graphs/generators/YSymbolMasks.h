#pragma once

#include <cstdint>

namespace corvale
{

// One zlib-compressed "MASK" stream of a shape symbol.
struct YSymbolMaskBlock
{
    const uint8_t* bytes = nullptr;
    int32_t size = 0;
};

// The signal-generator editor's four shape symbols (32 x 22: sine, triangle, rectangle, saw), drawn
// at build time by tools/DrawSymbolMasks.cpp. The executable that embeds them files them here (its
// generated source does so at start-up and in RegisterBuiltInSymbolMasks); without them the shape
// buttons show their names.
constexpr int32_t kSymbolMaskCount = 4;
constexpr int32_t kSymbolMaskWidth = 32;
constexpr int32_t kSymbolMaskHeight = 22;

// Files the kSymbolMaskCount blocks (the array must outlive every editor); null withdraws them.
void RegisterSymbolMasks(const YSymbolMaskBlock* blocks) noexcept;
// The filed blocks, or null.
const YSymbolMaskBlock* GetSymbolMaskBlocks() noexcept;
// Defined by the generated source of the embedded masks: files them.
void RegisterBuiltInSymbolMasks() noexcept;

} // namespace corvale
