#include "ProductTestSupport.h"

#include "core/YException.h"
#include "core/numbers/YRandomGenerator.h"
#include "io/files/YFile.h"
#include "io/files/YPath.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"
#include "support/DataRootSandbox.h"
#include "support/LockTaken.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace corvale
{
namespace YProductPresetsTest
{

// The product on a private data root, with a named preset ID "Early Reflections" holding
// multiparameters 1 and 3 and the processor "Ratio 1".
class YProductPresetsTest : public testing::Test
{
protected:
    YProductPresetsTest() : rig(MakeProduct()), definition(rig.product->GetDefinition()) {}

    static YProductPlugin* MakeProduct()
    {
        RegisterProductKinds();
        auto* product = new YProductPlugin(test::ProductRecord());
        YXMLNode* id = product->GetDefinition().root.AddSubItem(YTextRef("presetid"));
        id->SetAttribute(YHashedName("name"), YVariant(YString("Early Reflections")));
        id->SetValue(YVariant(YString("1,3")));
        id->SetAttribute(YHashedName("Modules"), YVariant(YString("Ratio 1")));
        return product;
    }

    double Macro(int32_t index) const { return rig.product->GetMultiParameter(index)->GetCurrentValue(); }
    YString Folder(const char* id = "") { return definition.GetPresetFolder(*rig.product, YString(id), false); }
    YString& Name(const char* id = "") { return definition.GetCurrentPresetName(YString(id)); }
    YString& CurrentFolder(const char* id = "") { return definition.GetCurrentPresetFolder(YString(id)); }

    // An action as the editor runs it, followed by the GUI tick that records its changes.
    void Act(const std::function<void()>& action)
    {
        action();
        rig.driver.Tick();
    }
    // An edit of the first multiparameter as a knob makes it: the value set and announced.
    void Edit(double value)
    {
        rig.SetMacro(0, value);
        rig.product->GetMultiParameter(0)->value.NotifyValueChanged(true, false, true);
    }

    test::DataRootSandbox sandbox{"productpresets"};
    test::ProductRig rig;
    YPluginDefinition& definition;
};

TEST_F(YProductPresetsTest, APresetFileHoldsTheSettingsAndBringsThemBack)
{
    EXPECT_EQ(Folder(), CombinePath(CombinePath(GetSystemFolderPath(kFolderDocuments), YString("Quenfold")),
                                    YString("Corvale")));
    EXPECT_EQ(GetFileNameFromPath(Folder("Early Reflections")), "@Early Reflections");
    EXPECT_TRUE(YFile::DirectoryExists(Folder("Early Reflections")));

    rig.SetMacro(0, 0.25);
    rig.SetMacro(2, 0.75);
    const double first = Macro(0);
    const double third = Macro(2);
    definition.GetCurrentPresetFolder(YString("Early Reflections")) = YString("Rooms");
    definition.GetCurrentPresetName(YString("Early Reflections")) = YString("Small");
    // Blanks at the ends are no part of the name: "  Big " is the preset "Big".
    definition.SavePresetFile(*rig.product, YString("Halls"), YString("  Big "), YString());
    EXPECT_EQ(CurrentFolder(), "Halls");
    EXPECT_EQ(Name(), "Big");

    const YString path = CombinePath(CombinePath(Folder(), YString("Halls")), YString("Big.preset"));
    const std::string text = test::DataRootSandbox::Read(path);
    EXPECT_EQ(text.rfind("<?xml", 0), 0u);
    YXMLNode file;
    YXMLNode::LoadFromFile(file, path);
    EXPECT_EQ(file.GetName(), "preset");
    EXPECT_NEAR(file.GetAttributeString("1", YString()).ToDouble(), first, 1e-9);
    const YXMLNode* record = file.FindSubItem("Presets") != nullptr
                                 ? file.FindSubItem("Presets")->FindSubItem("EarlyReflections")
                                 : nullptr;
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetValue().GetString(), "Rooms");
    EXPECT_EQ(record->GetAttributeString("name", YString()), "Small");

    rig.SetMacro(0, 0.9);
    definition.GetCurrentPresetName(YString("Early Reflections")) = YString("Other");
    definition.LoadPresetFile(*rig.product, YString());
    EXPECT_NEAR(Macro(0), first, 1e-9);
    EXPECT_NEAR(Macro(2), third, 1e-9);
    EXPECT_EQ(Name("Early Reflections"), "Small");
    EXPECT_EQ(CurrentFolder("Early Reflections"), "Rooms");

    // With "resetonpreset" the load runs under the processing lock and sets the plug-in up again.
    definition.root.SetAttribute(YHashedName("resetonpreset"), YVariant(YString("1")));
    rig.SetMacro(0, 0.9);
    definition.LoadPresetFile(*rig.product, YString());
    EXPECT_NEAR(Macro(0), first, 1e-9);

    // A named ID's preset holds its multiparameters and its module only (the module's id is no XML
    // name, so the file is binary).
    definition.SavePresetFile(*rig.product, YString(), YString("Part"), YString("Early Reflections"));
    YXMLNode part;
    YXMLNode::LoadFromFile(part, CombinePath(Folder("Early Reflections"), YString("Part.preset")));
    EXPECT_NE(part.FindAttribute("1"), nullptr);
    EXPECT_NE(part.FindAttribute("3"), nullptr);
    EXPECT_EQ(part.FindAttribute("2"), nullptr);
    EXPECT_NE(part.FindSubItem("Ratio 1"), nullptr);
    EXPECT_EQ(part.FindSubItem("Presets"), nullptr);
}

// A preset's values are written under the processing and parameter locks that a host's change
// and the block take, so that neither writes a parameter while the load does.
TEST_F(YProductPresetsTest, APresetsValuesAreWrittenUnderTheLocksOfTheHostsChanges)
{
    rig.SetMacro(0, 0.25);
    definition.SavePresetFile(*rig.product, YString(), YString("Locked"), YString());
    rig.SetMacro(0, 0.9);
    std::vector<std::pair<bool, bool>> lockedAtApply;
    YEventSubscriber listener;
    rig.product->GetMultiParameter(0)->value.Applied.Subscribe(&listener, [&](const YParameterEventPayload&) {
        lockedAtApply.emplace_back(test::LockTaken(rig.product->GetProcessingLock()),
                                   test::LockTaken(rig.product->GetParameterLock()));
    });
    definition.LoadPresetFile(*rig.product, YString());
    EXPECT_NEAR(Macro(0), 0.25, 1e-9);
    ASSERT_FALSE(lockedAtApply.empty());
    for (const auto& [processing, parameter] : lockedAtApply)
    {
        EXPECT_TRUE(processing);
        EXPECT_TRUE(parameter);
    }
}

TEST_F(YProductPresetsTest, ArrowsStepThroughTheTreeFlatFilesFirstAndWrap)
{
    const struct
    {
        const char* folder;
        const char* name;
        double value;
    } files[] = {{"Bass", "10", 0.3}, {"", "Pad", 0.1}, {"Bass", "2", 0.2}};
    std::map<std::string, double> saved;
    for (const auto& file : files)
    {
        rig.SetMacro(0, file.value);
        saved[file.name] = Macro(0);
        definition.SavePresetFile(*rig.product, YString(file.folder), YString(file.name), YString());
    }
    // A named ID's folder lies inside: the whole plug-in's arrows never reach it.
    definition.SavePresetFile(*rig.product, YString(), YString("Hidden"), YString("Early Reflections"));

    struct Step
    {
        int32_t step;
        const char* folder;
        const char* name;
    };
    // From INIT (not listed) both directions give the first file.
    CurrentFolder() = YString();
    Name() = YString("INIT");
    definition.LoadNeighbourPreset(*rig.product, -1, YString());
    EXPECT_EQ(Name(), "Pad");
    const Step steps[] = {{1, "Bass", "2"}, {1, "Bass", "10"}, {1, "", "Pad"}, {-1, "Bass", "10"}, {-1, "Bass", "2"}};
    for (const Step& s : steps)
    {
        definition.StepPreset(*rig.product, s.step, 0);
        EXPECT_EQ(CurrentFolder(), YString(s.folder));
        EXPECT_EQ(Name(), YString(s.name));
        EXPECT_NEAR(Macro(0), saved[s.name], 1e-9);
        EXPECT_NE(saved[s.name], 0.0);
    }
    EXPECT_THROW(definition.StepPreset(*rig.product, 1, 5), YException);

    // A folder without files changes nothing.
    YPluginDefinition& named = definition;
    std::filesystem::remove(test::DataRootSandbox::Native(CombinePath(Folder("Early Reflections"),
                                                                      YString("Hidden.preset"))));
    named.GetCurrentPresetName(YString("Early Reflections")) = YString("INIT");
    named.LoadNeighbourPreset(*rig.product, 1, YString("Early Reflections"));
    EXPECT_EQ(Name("Early Reflections"), "INIT");
}

TEST_F(YProductPresetsTest, RandomizingMovesOnlyTheIDsMultiparameters)
{
    std::vector<double> before;
    for (int32_t i = 0; i < 4; ++i)
    {
        rig.SetMacro(i, 0.5);
        before.push_back(Macro(i));
    }
    YRandomGenerator::SetState(99);
    definition.RandomizeMultiParameters(*rig.product, YString("Early Reflections"), false);
    EXPECT_NE(Macro(0), before[0]);
    EXPECT_EQ(Macro(1), before[1]);
    EXPECT_NE(Macro(2), before[2]);
    EXPECT_EQ(Macro(3), before[3]);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_TRUE(Macro(i) >= 0.0 && Macro(i) <= 1.0);
    EXPECT_THROW(definition.RandomizeMultiParameters(*rig.product, YString("Nothing"), false), YException);
}

TEST_F(YProductPresetsTest, PathsThatLeaveTheIDFolderAreRefusedFromEverySource)
{
    static const std::string tooLong(249, 'x');
    const char* const kTooLongName = tooLong.c_str();
    // A refusal says what is wrong with the folder or the name, and nothing is written anywhere.
    struct Case
    {
        const char* folder;
        const char* name;
        const char* refusal;
    };
    const Case cases[] = {
        {"..", "Evil", "A preset folder may not hold a \"..\" part."},
        {"Halls/../..", "Evil", "A preset folder may not hold a \"..\" part."},
        {"/tmp", "Evil", "A preset folder may not start with \"/\"."},
        {"C:x", "Evil", "A preset folder may not hold \":\"."},
        {"", "../Evil", "A preset name may not hold \"/\"."},
        {"Halls", "A/B test", "A preset name may not hold \"/\"."},
        {"", "..", "A preset name may not be \"..\"."},
        {"", "", "A preset name may not be empty."},
        {"Halls", "   ", "A preset name may not be empty."},
        // The file's name, ".preset" included, is more than the folder's file system holds.
        {"Halls", kTooLongName, "A preset name may take at most 248 bytes here (this one takes 249)."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.folder) + " | " + std::string(c.name).substr(0, 20));
        YString refusal;
        try
        {
            definition.SavePresetFile(*rig.product, YString(c.folder), YString(c.name), YString());
        }
        catch (const YException& error)
        {
            refusal = error.GetMessage();
        }
        EXPECT_EQ(refusal, YString(c.refusal));
        EXPECT_EQ(Name(), "INIT");
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sandbox.root))
        EXPECT_NE(entry.path().extension(), ".preset") << entry.path();
    // A file of blanks that an older version saved still loads and names its file.
    const YString blank = CombinePath(Folder(), YString("   .preset"));
    test::DataRootSandbox::Write(blank, "<preset/>");
    Name() = YString("   ");
    definition.LoadPresetFile(*rig.product, YString());
    EXPECT_EQ(definition.GetPresetFilePath(*rig.product, YString(), YString("   "), YString()), blank);

    // A ".preset" file's records: refused or missing ones become the empty folder and "INIT".
    const YString path = CombinePath(Folder(), YString("Crafted.preset"));
    test::DataRootSandbox::Write(path, "<preset><Presets><EarlyReflections name=\"x\">../../outside"
                                       "</EarlyReflections></Presets></preset>");
    CurrentFolder() = YString();
    Name() = YString("Crafted");
    definition.GetCurrentPresetName(YString("Early Reflections")) = YString("Kept");
    definition.LoadPresetFile(*rig.product, YString());
    EXPECT_EQ(CurrentFolder("Early Reflections"), "");
    EXPECT_EQ(Name("Early Reflections"), "INIT");
    test::DataRootSandbox::Write(path, "<preset/>");
    definition.GetCurrentPresetName(YString("Early Reflections")) = YString("Kept");
    definition.LoadPresetFile(*rig.product, YString());
    EXPECT_EQ(Name("Early Reflections"), "INIT");

    // A host state's records.
    {
        YXMLNode state("CorvaleSettings");
        YStoreContext storing(YStoreContext::kStoring, &state);
        rig.product->Store(storing);
        state.SetAttribute(YHashedName("PresetFolderA"), YVariant(YString("../../etc")));
        state.SetAttribute(YHashedName("PresetNameA"), YVariant(YString("passwd")));
        state.SetAttribute(YHashedName("PresetNameAEarlyReflections"), YVariant(YString("Fine")));
        YStoreContext loading(0, &state);
        rig.product->Store(loading);
    }
    EXPECT_EQ(definition.presetFolders[0][0], "");
    EXPECT_EQ(definition.presetNames[0][0], "INIT");
    EXPECT_EQ(definition.presetNames[0][1], "Fine");
}

// The oversampling choice n sets the factor 2 to the n; without apply nothing is set up again.
TEST_F(YProductPresetsTest, TheOversamplingChoiceSetsThePowerOfTwoFactor)
{
    for (const int32_t choice : {0, 1, 2})
    {
        definition.oversamplingChoice.Write(choice);
        definition.ApplyOversamplingChoice(*rig.product, false);
        EXPECT_EQ(rig.product->GetOversamplingFactor(), 1 << choice);
    }
    definition.oversamplingChoice.Write(0);
    definition.ApplyOversamplingChoice(*rig.product, true);
    EXPECT_EQ(rig.product->GetOversamplingFactor(), 1);
}

TEST_F(YProductPresetsTest, ABSlotsSwitchAndCopyValuesAndPresetRecords)
{
    rig.SetMacro(0, 0.2);
    const double a = Macro(0);
    Name() = YString("A preset");
    // The first switch seeds B from A: nothing changes.
    definition.SwitchAB(*rig.product);
    EXPECT_EQ(definition.activeSlot, 1);
    EXPECT_EQ(definition.bButton.Get(), 1);
    EXPECT_EQ(definition.aButton.Get(), 0);
    EXPECT_NEAR(Macro(0), a, 1e-9);
    EXPECT_EQ(Name(), "INIT");
    rig.SetMacro(0, 0.8);
    const double b = Macro(0);
    ASSERT_NE(a, b);
    Name() = YString("B preset");
    definition.SwitchAB(*rig.product);
    EXPECT_NEAR(Macro(0), a, 1e-9);
    EXPECT_EQ(Name(), "A preset");
    definition.SwitchAB(*rig.product);
    EXPECT_NEAR(Macro(0), b, 1e-9);

    // A multiparameter kept out of stored settings keeps its value across switches.
    rig.product->GetMultiParameter(1)->storable = false;
    rig.SetMacro(1, 0.6);
    const double kept = Macro(1);
    definition.SwitchAB(*rig.product);
    EXPECT_NEAR(Macro(1), kept, 1e-9);
    rig.product->GetMultiParameter(1)->storable = true;

    // Copy, then switch: the same values and names.
    rig.SetMacro(0, 0.45);
    const double copied = Macro(0);
    Name() = YString("Copied");
    definition.CopyAB(*rig.product);
    definition.SwitchAB(*rig.product);
    EXPECT_NEAR(Macro(0), copied, 1e-9);
    EXPECT_EQ(Name(), "Copied");

    // The host chunk brings both slots and the records back.
    CurrentFolder("Early Reflections") = YString("Rooms");
    Name("Early Reflections") = YString("Nm");
    const std::vector<uint8_t> chunk = rig.SaveChunk();
    test::ProductRig restored(MakeProduct());
    ASSERT_TRUE(restored.LoadChunk(chunk));
    YPluginDefinition& other = restored.product->GetDefinition();
    EXPECT_EQ(other.activeSlot, definition.activeSlot);
    EXPECT_EQ(other.presetNames[0], definition.presetNames[0]);
    EXPECT_EQ(other.presetNames[1], definition.presetNames[1]);
    // The ID's blank is no part of its keys: a binary chunk drops blanks from attribute names.
    EXPECT_EQ(other.presetFolders[definition.activeSlot][1], "Rooms");
    EXPECT_EQ(other.presetNames[definition.activeSlot][1], "Nm");
    EXPECT_NEAR(restored.product->GetMultiParameter(0)->GetCurrentValue(), copied, 1e-9);
}

// Edits close together in time share an undo step; a switch right after an edit is a step of its
// own all the same, so that each undo shows the state before the last action: the switch first,
// then the edit before it.
TEST_F(YProductPresetsTest, EachUndoAfterAnABSwitchStepsBackOneAction)
{
    Act([&] { Edit(0.2); });
    Act([&] { definition.SwitchAB(*rig.product); });
    Act([&] { Edit(0.8); });
    Act([&] { definition.SwitchAB(*rig.product); });
    ASSERT_NEAR(Macro(0), 0.2, 1e-9);
    Act([&] { rig.product->Undo(); });
    EXPECT_NEAR(Macro(0), 0.8, 1e-9) << "the first undo did not take the switch back";
    Act([&] { rig.product->Undo(); });
    EXPECT_NEAR(Macro(0), 0.2, 1e-9) << "the second undo did not take the edit back";
    Act([&] { rig.product->Redo(); });
    EXPECT_NEAR(Macro(0), 0.8, 1e-9);
}

// Undo after a switch lights the letter that was lit with the values it had, redo the other:
// the active slot is part of the switch's step. "A" stayed lit over B's values.
TEST_F(YProductPresetsTest, UndoAndRedoOfAnABSwitchBringTheLitLetterWithTheValues)
{
    // Which letter is lit, and the slot its values are taken from.
    const auto lit = [&] {
        EXPECT_EQ(definition.aButton.Get(), definition.activeSlot == 0 ? 1 : 0);
        EXPECT_EQ(definition.bButton.Get(), definition.activeSlot == 1 ? 1 : 0);
        return definition.activeSlot == 0 ? 'A' : 'B';
    };
    Act([&] { Edit(0.2); });
    Act([&] { definition.SwitchAB(*rig.product); });
    Act([&] { Edit(0.8); });
    ASSERT_EQ(lit(), 'B');
    Act([&] { rig.product->Undo(); });
    EXPECT_NEAR(Macro(0), 0.2, 1e-9);
    EXPECT_EQ(lit(), 'B') << "the edit in B is taken back, not the switch";
    Act([&] { rig.product->Undo(); });
    EXPECT_NEAR(Macro(0), 0.2, 1e-9);
    EXPECT_EQ(lit(), 'A');
    Act([&] { rig.product->Redo(); });
    EXPECT_EQ(lit(), 'B');
    Act([&] { rig.product->Redo(); });
    EXPECT_NEAR(Macro(0), 0.8, 1e-9);
    EXPECT_EQ(lit(), 'B');

    // Two slots with values of their own: undoing the switch from B back to A shows B again,
    // lit over B's value, and a switch from there takes A's value.
    Act([&] { definition.SwitchAB(*rig.product); });
    ASSERT_EQ(lit(), 'A');
    EXPECT_NEAR(Macro(0), 0.2, 1e-9);
    Act([&] { rig.product->Undo(); });
    EXPECT_EQ(lit(), 'B');
    EXPECT_NEAR(Macro(0), 0.8, 1e-9);
    Act([&] { definition.SwitchAB(*rig.product); });
    EXPECT_EQ(lit(), 'A');
    EXPECT_NEAR(Macro(0), 0.2, 1e-9);
}

} // namespace YProductPresetsTest
} // namespace corvale
