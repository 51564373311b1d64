#include "gui/dialogs/YPresetsPopup.h"

#include "gui/YFakeFontFace.h"
#include "gui/controls/YButton.h"
#include "gui/dialogs/YEditDialog.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/standard/buttons/YLabel.h"
#include "gui/standard/lists/YListBox.h"
#include "io/files/YPath.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/configuration/YPluginDefinition.h"
#include "support/DataRootSandbox.h"

// After every other header: Xlib's macros (None, Bool, Status) would rename their names.
#include "gui/YX11TestInput.h"

#include <X11/keysym.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvale
{
namespace presets_popup_display_test
{

std::string Text(const YString& text)
{
    const std::u16string units = text.ToU16String();
    return std::string(units.begin(), units.end());
}

void TypeX11Keys(const std::vector<KeySym>& keys)
{
    for (const KeySym key : keys)
    {
        test::PressX11Key(key, true);
        test::PressX11Key(key, false);
    }
}

// A user's steps run from the GUI timer, which ticks inside the modal loops too: each step waits
// until what it needs holds, then acts. Past the deadline the script gives up (the test's
// giveUp ends what is left open), so that a failure cannot keep the test inside a modal loop.
class UserScript : public YGuiTimer
{
public:
    struct Step
    {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    UserScript(std::vector<Step> userSteps, std::function<void()> onGiveUp)
        : steps(std::move(userSteps)), giveUp(std::move(onGiveUp)),
          deadline(platform::GetMonotonicMilliseconds() + 30000)
    {
    }
    bool Done() const noexcept { return next == steps.size(); }
    bool gaveUp = false;

protected:
    void OnTimer() override
    {
        if (!Done() && steps[next].ready())
        {
            steps[next].act();
            ++next;
        }
        if (!Done() && platform::GetMonotonicMilliseconds() > deadline)
        {
            gaveUp = true;
            next = steps.size();
            giveUp();
        }
        if (Done())
            StopTimer();
    }

private:
    std::vector<Step> steps;
    std::function<void()> giveUp;
    size_t next = 0;
    int64_t deadline;
};

// The presets popup of the whole plug-in over a top-level window of the X11 service (software
// drawing, the test style with a fake font) on a data root of its own; XTest clicks and types on
// the real display.
// The data root, made before the GUI module and the owner window and removed after them.
struct PresetsDataRoot
{
    test::DataRootSandbox sandbox{"presetspopupdisplay"};
};

class YPresetsPopupDisplayTest : protected PresetsDataRoot, public test::YX11OwnerWindowFixture
{
protected:
    void SetUp() override
    {
        OpenOwner("Editor", YSize{300, 60});
        if (HasFatalFailure())
            return;
        definition.root.SetAttribute(YHashedName("name"), YVariant(YString("PopupDisplayTest")));
    }
    void TearDown() override
    {
        slot.reset();
        YX11OwnerWindowFixture::TearDown();
    }
    // The ".preset" files anywhere below the data root.
    std::vector<std::string> PresetFiles() const
    {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(sandbox.root))
            if (entry.path().extension() == ".preset")
                files.push_back(entry.path().filename().string());
        return files;
    }

    YAudioPlugin plugin{YPluginCreateInfo{nullptr, YString("PopupDisplayTest"), YString::Literal("Reverb")}};
    YPluginDefinition definition;
    std::unique_ptr<YPresetsPopup> slot;
};

// The user clicks "New" under the preset list, types three blanks and Enter: the dialog stays open
// with the hint under the name and no file is written; the blanks are selected, so the name typed
// next replaces them, and Enter then saves that preset.
TEST_F(YPresetsPopupDisplayTest, ABlankNameKeepsTheDialogOpenWithTheHintAndWritesNothing)
{
    ShowPresetsPopup(slot, window, plugin, definition, YString());
    YPresetsPopup* popup = slot.get();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(test::PumpX11Until(*service, [&] { return service->IsVisible(popup); }, true));
    YButton* newButton = nullptr;
    for (YControl* child : popup->GetPresetList()->GetChildren())
        if (auto* button = dynamic_cast<YButton*>(child); button != nullptr && button->GetName() == YString("New"))
            newButton = button;
    ASSERT_NE(newButton, nullptr);

    std::string hint;
    bool openWithHint = false;
    std::vector<std::string> filesWithHint{"not looked at"};
    const auto dialog = [] { return Running<YEditDialog>(); };
    UserScript script(
        {
            // The dialog is shown with the keyboard focus: three blanks and Enter.
            {[&] {
                 YEditDialog* shown = dialog();
                 return shown != nullptr && service->IsVisible(shown) &&
                        test::FocusedX11Window() == Window(service->GetNativeHandle(shown));
             },
             [] { TypeX11Keys({XK_space, XK_space, XK_space, XK_Return}); }},
            // The hint shows: the dialog is still open and nothing was written.
            {[&] { return dialog() != nullptr && dialog()->GetHint() != nullptr && dialog()->GetHint()->IsVisible(); },
             [&] {
                 hint = Text(dialog()->GetHint()->GetCaptionCopy().GetText());
                 openWithHint = service->IsVisible(dialog());
                 filesWithHint = PresetFiles();
                 TypeX11Keys({XK_w, XK_a, XK_r, XK_m, XK_Return});
             }},
            {[&] { return dialog() == nullptr; }, [] {}},
        },
        [&] {
            if (YEditDialog* left = dialog())
                service->EndModalLoop(left, 2);
            if (YMessageBox* box = Running<YMessageBox>())
                service->EndModalLoop(box, 1);
        });
    script.StartTimer(10);
    const YPoint at = OnScreen(popup, newButton);
    test::ClickX11At(at.x, at.y);
    EXPECT_TRUE(test::PumpX11Until(*service, [&] { return script.Done() && dialog() == nullptr; }, true));
    EXPECT_FALSE(script.gaveUp);

    EXPECT_EQ(hint, "A preset name may not be empty.");
    EXPECT_TRUE(openWithHint);
    EXPECT_TRUE(filesWithHint.empty());
    EXPECT_EQ(PresetFiles(), std::vector<std::string>{"warm.preset"});
    EXPECT_EQ(Text(definition.GetCurrentPresetName(YString())), "warm");
    test::MoveX11PointerTo(1900, 1060);
}

} // namespace presets_popup_display_test
} // namespace corvale
