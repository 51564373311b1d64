#include "platform/BlockCode.h"

#include "platform/signalkit/SignalKit.h"

#include <gtest/gtest.h>

namespace corvale::platform
{
namespace
{

// CopyFloats runs in every block and carries the mark; MoveFloats and ZeroFloats do not. The
// touch reads every line of the bounds the linker gave (a wrong bound would fault past the
// module's code).
TEST(BlockCodeTest, MarkedFunctionsLieInTheModulesBlockCodeAndTheTouchReadsIt)
{
    ASSERT_GT(GetBlockCodeBytes(), 0u);
    EXPECT_TRUE(IsBlockCode(reinterpret_cast<const void*>(&CopyFloats)));
    EXPECT_FALSE(IsBlockCode(reinterpret_cast<const void*>(&MoveFloats)));
    EXPECT_FALSE(IsBlockCode(reinterpret_cast<const void*>(&ZeroFloats)));
    EXPECT_FALSE(IsBlockCode(nullptr));

    TouchBlockCode();
    const float source[3] = {1.0f, -2.0f, 0.5f};
    float copy[3] = {};
    CopyFloats(source, copy, 3);
    EXPECT_EQ(copy[1], -2.0f);
}

} // namespace
} // namespace corvale::platform
