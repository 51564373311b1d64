#include "gui/YDeviceContext.h"

#include "core/YException.h"
#include "gui/YBitmap.h"
#include "gui/YTestDisplay.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace corvale
{
namespace device_context_test
{
namespace
{

// The code and message of what the call raised; code -1 when it raised nothing.
struct Raised
{
    int32_t code = -1;
    std::u16string message;
};

Raised Call(const std::function<void()>& operation)
{
    Raised raised;
    try
    {
        operation();
    }
    catch (const YException& exception)
    {
        raised.code = exception.GetCode();
        raised.message = exception.GetMessage().ToU16String();
    }
    return raised;
}

// A failed device operation keeps its code and says which operation failed and why, so that a
// report tells one failure from another.
TEST(YDeviceContextTest, AFailedOperationNamesWhatFailed)
{
    // A system bitmap is an image of the X connection, which an earlier test may or may not have
    // opened.
    std::string reason;
    ASSERT_TRUE(test::KeepTestDisplay(reason))
        << "this test needs an X display; run it under ./test.sh, which starts its own Xvfb (" << reason << ")";
    YBitmap bitmap;
    bitmap.CreateSystemBitmap(4, 4);
    ASSERT_NE(bitmap.GetSystemBitmap(), nullptr);
    YDeviceContext noContext;

    const Raised select = Call([&] { noContext.SelectObject(*bitmap.GetSystemBitmap()); });
    EXPECT_EQ(select.code, 768);
    EXPECT_EQ(select.message, u"Could not select a bitmap into a device context that is not a memory context.");

    const Raised copy = Call([&] { noContext.BitBlt(0, 0, 4, 4, noContext, 0, 0, 0); });
    EXPECT_EQ(copy.code, 768);
    EXPECT_EQ(copy.message, u"Could not copy a bitmap to a window: the copy needs a window's device context and a "
                            "memory context as its source.");
}

} // namespace
} // namespace device_context_test
} // namespace corvale
