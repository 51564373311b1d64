/*
 * Checks the text that warning boxes hand to their sink, and how error codes turn into text. Sinks
 * are swapped through SetMessageBoxSink, which returns the one it replaces.
 */
#include "platform/LastError.h"
#include "platform/MessageBox.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <vector>

namespace corvale::platform
{

TEST(MessageBoxTest, ReplacedSinkReceivesUtf8TextAndRestoreWorks)
{
    std::vector<std::string> shown;
    // The sink holds shown by reference, so the previous one must be back before shown goes away.
    MessageBoxSink previous = SetMessageBoxSink([&](const std::string& text) { shown.push_back(text); });
    ShowWarningMessageBox(u"Could not acquire lock.");
    ShowWarningMessageBox(u"Pr\u00E9set \U0001D11E");
    SetMessageBoxSink(previous);
    ShowWarningMessageBox(u"goes nowhere, not to the replaced sink");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "Could not acquire lock.");
    // The surrogate pair D834 DD1E arrives as one four-byte sequence, not as two of three bytes.
    EXPECT_EQ(shown[1], "Pr\xC3\xA9set \xF0\x9D\x84\x9E");
}

// A plug-in prints nothing into its host's console: without a sink of the window service's, a box
// shows nothing and writes nothing.
TEST(MessageBoxTest, TheDefaultSinkWritesNothingOnTheConsole)
{
    // An empty sink selects the default, whatever was installed before.
    const MessageBoxSink previous = SetMessageBoxSink(MessageBoxSink());
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    ShowWarningMessageBox(u"Error loading plugin settings for Corvale.\n\nInvalid file contents.");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    SetMessageBoxSink(previous);
}

TEST(LastErrorTest, TextFollowsErrnoAndIsEmptyWithoutError)
{
    SetLastErrorCode(ENOENT);
    EXPECT_EQ(GetLastErrorCode(), ENOENT);
    EXPECT_EQ(GetLastErrorText(), "No such file or directory");
    SetLastErrorCode(0);
    EXPECT_TRUE(GetLastErrorText().empty());
}

TEST(LastErrorTest, UnknownCodeHasNoText)
{
    // The C library usually words unknown codes as "Unknown error", so the empty text has to be
    // produced on purpose.
    EXPECT_TRUE(GetErrorText(987654).empty());
    EXPECT_TRUE(GetErrorText(-3).empty());
}

} // namespace corvale::platform
