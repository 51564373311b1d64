#include "platform/LastError.h"
#include "platform/MessageBox.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <vector>

namespace corvale::platform
{

TEST(MessageBoxTest, ReplacedSinkReceivesTextAndRestoreWorks)
{
    std::vector<std::string> shown;
    MessageBoxSink previous = SetMessageBoxSink([&](const std::string& text) { shown.push_back(text); });
    ShowWarningMessageBox("Could not acquire lock.");
    SetMessageBoxSink(previous);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Could not acquire lock.");
}

TEST(LastErrorTest, TextFollowsErrnoAndIsEmptyWithoutError)
{
    SetLastErrorCode(ENOENT);
    EXPECT_EQ(GetLastErrorCode(), ENOENT);
    EXPECT_FALSE(GetLastErrorText().empty());
    SetLastErrorCode(0);
    EXPECT_TRUE(GetLastErrorText().empty());
}

} // namespace corvale::platform
