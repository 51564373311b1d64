#include "core/strings/YSort.h"

namespace corvale
{

namespace
{

// Positions closer than this count as the same position.
constexpr double kSamePositionTolerance = 1e-10;
// Flag bits 0 and 1 together: the point leads among points at its position.
constexpr uint8_t kLeadsAtPositionMask = 0x03;

bool LeadsAtPosition(uint8_t flags) noexcept
{
    return (flags & kLeadsAtPositionMask) == kLeadsAtPositionMask;
}

} // namespace

int CompareEnvelopeOrder(double leftX, uint8_t leftFlags, double rightX, uint8_t rightFlags) noexcept
{
    if (const int order = CompareNearDoubles(leftX, rightX))
        return order;
    if (LeadsAtPosition(leftFlags))
        return LeadsAtPosition(rightFlags) ? 0 : -1;
    return LeadsAtPosition(rightFlags) ? 1 : 0;
}

int CompareNearDoubles(double left, double right) noexcept
{
    const double difference = left - right;
    if (difference > kSamePositionTolerance)
        return 1;
    if (difference < -kSamePositionTolerance)
        return -1;
    return 0;
}

int CompareFileEntryOrder(bool leftFolder, const YString& leftName, bool rightFolder,
                          const YString& rightName) noexcept
{
    if (leftFolder != rightFolder)
        return leftFolder ? 1 : -1;
    return CompareNaturalRuns(leftName, rightName);
}

} // namespace corvale
