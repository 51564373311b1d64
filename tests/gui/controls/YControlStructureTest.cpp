/*
 * Checks how a control tree is written out as XML, how a control finds the frame kind above it,
 * and which files a click on the caption leaves on disk. The tree test parses a definition, loads
 * it into a control and reads the stored structure back node by node. The export tests click with
 * simulated modifier keys and then list the private temporary folder. They need the data root
 * variable set and the process folders forgotten before a window writes anything, and both steps
 * are undone at the end.
 */
#include "gui/YControlBehaviourFixture.h"

#include "gui/controls/YLayout.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLNode.h"
#include "io/xml/YXMLReader.h"
#include "module/YDataFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace corvale
{
namespace control_structure_test
{

namespace fs = std::filesystem;

// The stream reads from the caller's text, which stays alive until parsing has finished because
// the reference outlasts the local stream.
void Parse(YXMLNode& root, const std::string& text)
{
    YMemoryStream stream;
    stream.AttachBuffer(static_cast<const void*>(text.data()), static_cast<int64_t>(text.size()));
    ParseXML(root, stream);
}

// "(none)" stands for a missing attribute, so a test can tell it from one that is present with an
// empty value.
std::u16string Attribute(const YXMLNode& element, const char* name)
{
    const YXMLAttribute* attribute = element.FindAttribute(YHashedName(name));
    return attribute != nullptr ? attribute->GetValue().GetString().ToU16String() : u"(none)";
}

TEST(YControlStructureTest, StructureOfATree)
{
    YXMLNode definition;
    Parse(definition, "<w id=\"top\" sizex=\"50\" sizey=\"20\"><left><control id=\"a\"/><control id=\"b\"/></left>"
                      "<vertical/>"
                      "<control id=\"empty\"/><control id=\"hidden\" visible=\"0\" sizex=\"5\" sizey=\"5\">"
                      "<control id=\"inner\" sizex=\"5\" sizey=\"5\"/><control/><control/></control></w>");
    YControl root;
    root.LoadDefinition(definition);
    YXMLNode structure("ControlStructure");
    root.StoreStructure(structure);

    EXPECT_EQ(Attribute(structure, "ID"), u"top");
    // The count covers every depth: a, b, empty and hidden, plus the three controls inside hidden.
    EXPECT_EQ(Attribute(structure, "SUBCONTROLS"), u"7");
    // The attribute is left out for a visible control and written as 0 otherwise.
    EXPECT_EQ(Attribute(structure, "Visible"), u"(none)");
    EXPECT_EQ(Attribute(structure, "Size"), u"50,20");
    // Layouts come before controls among the sub-items, so both layouts are stepped over to reach
    // the first control.
    const YXMLNode* layout = structure.GetFirstSubItem();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->GetName(), "layout");
    EXPECT_EQ(layout->GetValue().GetString(), "a, b, ");
    const YXMLNode* emptyLayout = layout->GetNext();
    EXPECT_EQ(emptyLayout->GetValue().GetString(), "");
    const YXMLNode* a = emptyLayout->GetNext();
    EXPECT_EQ(a->GetName(), "control");
    const YXMLNode* empty = a->GetNext()->GetNext();
    EXPECT_EQ(Attribute(*empty, "ID"), u"empty");
    // A visible control of size 0 is not effectively visible, but its own flag is on.
    EXPECT_EQ(Attribute(*empty, "Visible"), u"0");
    EXPECT_EQ(Attribute(*empty, "VisibleControl"), u"(none)");
    EXPECT_EQ(empty->GetFirstSubItem(), nullptr);
    const YXMLNode* hidden = empty->GetNext();
    EXPECT_EQ(Attribute(*hidden, "VisibleControl"), u"0");
    EXPECT_EQ(Attribute(*hidden, "SUBCONTROLS"), u"3");
    // Its child keeps its own flag but is hidden with it.
    const YXMLNode* inner = hidden->GetFirstSubItem();
    EXPECT_EQ(Attribute(*inner, "Visible"), u"0");
    EXPECT_EQ(Attribute(*inner, "VisibleControl"), u"(none)");
}

TEST(YControlStructureTest, ParentFrameKindIsTheTypeOfTheNearestFrameAncestor)
{
    YControl root;
    auto* dialog = new YControl(&root, YString("dialog"));
    auto* panel = new YControl(dialog, YString("panel"));
    panel->controlType = 3;
    auto* button = new YControl(panel, YString("button"));
    button->controlType = 8;
    dialog->controlType = 2;
    // The panel's type 3 wins over the dialog's type 2 because the panel is nearer.
    EXPECT_EQ(button->GetParentFrameKind(), 3);
    panel->controlType = 7;
    root.controlType = 8;
    dialog->controlType = 8;
    // No ancestor has type 2 any more: with 7, 8 and 8 above the button, 2 is the answer when none
    // of them counts as a frame.
    EXPECT_EQ(button->GetParentFrameKind(), 2);
}

// Sets an environment variable for one scope and restores it afterwards.
class ScopedVariable
{
public:
    ScopedVariable(const char* variableName, const std::string& value) : variableName(variableName)
    {
        // The old value is copied before setenv, which may invalidate the pointer from getenv. An
        // empty optional records that the variable was not set at all.
        if (const char* old = std::getenv(variableName))
            saved = old;
        ::setenv(variableName, value.c_str(), 1);
    }
    ~ScopedVariable()
    {
        if (saved)
            ::setenv(variableName, saved->c_str(), 1);
        else
            ::unsetenv(variableName);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Only the pointer is kept, so the name must outlive this object, as a string literal does.
    const char* variableName;
    std::optional<std::string> saved;
};

// A laid-out window whose data folders live in a sandbox of the test.
class YCaptionExportTest : public test::YControlBehaviourFixture
{
protected:
    // The process id keeps test processes running at the same time out of each other's folder. The
    // variable is already set when the body runs, so folders looked up after the reset resolve
    // under the sandbox.
    YCaptionExportTest()
        : sandbox(fs::temp_directory_path() / ("corvale_structure_" + std::to_string(::getpid()))),
          dataRoot("CORVALE_DATA_ROOT", (sandbox / "Root").string())
    {
        fs::remove_all(sandbox);
        fs::create_directories(sandbox);
        YDataFolders::ForgetProcessFolders();
    }
    ~YCaptionExportTest() override
    {
        // The window closes while its folders still exist. The variable gets its old value back
        // only after this body, when dataRoot is destroyed.
        CloseWindow();
        YDataFolders::ForgetProcessFolders();
        fs::remove_all(sandbox);
    }
    // The files the exports wrote into the private temporary folder.
    std::vector<std::string> Written()
    {
        std::vector<std::string> names;
        const fs::path folder(GetSystemFolderPath(kFolderPrivateTemporary).ToU16String());
        if (fs::exists(folder))
            for (const auto& entry : fs::directory_iterator(folder))
                names.push_back(entry.path().filename().string());
        // Directory iteration has no defined order, so the names are sorted to make comparisons
        // repeatable.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Must stay declared before dataRoot, whose initializer reads it.
    fs::path sandbox;
    ScopedVariable dataRoot;
};

TEST_F(YCaptionExportTest, ModifiersChooseTheExport)
{
    window->SetName(YString("Main/Window"));
    OpenWindow();
    const uint8_t ctrl = 0x10, alt = 0x20, shift = 0x40;
    for (const uint8_t keys : {uint8_t(0), ctrl, shift, uint8_t(ctrl | alt)})
    {
        fake->inputFlags = keys;
        window->OnCaptionClick();
    }
    // No key, Ctrl alone, Shift alone and Ctrl with Alt all write nothing.
    EXPECT_TRUE(Written().empty());
    fake->inputFlags = ctrl | shift | alt;
    window->OnCaptionClick();
    window->OnCaptionClick();
    // The slash in the window name becomes an underscore, and the second click leaves no second
    // file.
    EXPECT_EQ(Written(), std::vector<std::string>{"ControlStructure_Main_Window.xml"});
    EXPECT_EQ(YWindows::Get()->GetForcedCursor(), -1);
    // Without Alt the same click writes a numbered screenshot and an HTML page, and the earlier
    // XML file stays.
    fake->inputFlags = ctrl | shift;
    window->OnCaptionClick();
    EXPECT_EQ(Written(), (std::vector<std::string>{"ControlStructure_Main_Window.xml", "Screenshot_Main_Window_0.png",
                                                   "Screenshots_Main_Window.html"}));
}

TEST_F(YCaptionExportTest, WindowWithoutNativeWindowIgnoresTheCommands)
{
    // These are the keys that write the XML file for an open window, so the missing OpenWindow
    // call is what stops the export here.
    fake->inputFlags = 0x10 | 0x20 | 0x40;
    window->OnCaptionClick();
    EXPECT_TRUE(Written().empty());
}

} // namespace control_structure_test
} // namespace corvale
