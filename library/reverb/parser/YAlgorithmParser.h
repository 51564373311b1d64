#pragma once

#include "core/strings/YString.h"
#include "reverb/nodes/YAlgorithmNode.h"

#include <cstdint>
#include <memory>

namespace corvale
{

// Deepest nesting of child lists and most nodes (repeats counted) an algorithm text may create.
constexpr int32_t kMaxAlgorithmNesting = 32;
constexpr int32_t kMaxAlgorithmNodes = 4096;

// Turns an algorithm-definition text into a node tree: items separated by ';' (optional), each an
// optional repeat count (digits or '#' for count) and a keyword with an optional argument text in
// parentheses and an optional child list in brackets, or a bracketed child list alone (a serial
// group). Characters up to code 32 are removed first. Answers null for a text that is then empty.
// A malformed text throws YException (empty context, code 0) with a message for the user;
// errorOffset, when given, receives the offset of the error in the text as passed (before the
// removal), or -1; nothing created survives the throw. nodeCount, when given, receives the number
// of nodes created (repeats counted). A nodeLimit below kMaxAlgorithmNodes stops the parse at the
// first node past it with the build budget's "too complex" YException. Set-up path: allocates
// the nodes and may throw std::bad_alloc.
std::unique_ptr<YAlgorithmNode> ParseAlgorithm(YString text, int32_t count, int32_t* errorOffset = nullptr,
                                               int32_t* nodeCount = nullptr, int32_t nodeLimit = kMaxAlgorithmNodes);

} // namespace corvale
