/*
 * Checks how a note controller turns a played note into a parameter value, and how its settings
 * are saved and loaded. MapNote tests the note against the range, places it on a scale chosen by
 * the mode, and puts the result between the value and the maximum value; its return value tells
 * whether the note counts at all. Store writes to or reads from an XML node depending on the
 * context, and it needs a target parameter to keep more than the enabled state. Loading also has
 * to understand a separate "Logarithmic" attribute and mode names it does not know.
 */
#include "plugin/ControllerTestSupport.h"
#include "plugin/midi/YMIDINoteController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace corvale
{
namespace
{

using test::ControllerRig;
using test::Keys;
using test::Text;

// Equal-tempered pitch in Hz: note 69 gives 440, and twelve notes up doubles it. It is the test's
// own formula, so expected values do not come from the code under test.
double Frequency(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

TEST(YMIDINoteControllerTest, MapNoteFollowsTheModeAndTheNoteRange)
{
    ControllerRig rig(3);
    YMIDINoteController& controller = rig.NoteController(2);
    EXPECT_EQ(Text(controller.shift.Name), "3 Shift");
    EXPECT_EQ(controller.shift.property.minimum, -48);
    EXPECT_EQ(controller.shift.property.maximum, 48);
    EXPECT_EQ(controller.shift.property.fineIncrement, 1);
    EXPECT_EQ(controller.shift.property.coarseIncrement, 10);

    // One row holds the complete settings for a call to MapNote, the expected return value, and
    // the expected result where there is one.
    struct Case
    {
        const char* name;
        int32_t mode;
        int32_t noteMin, noteMax;
        bool outside;
        int32_t shift;
        int8_t note;
        double bend;
        bool answers;
        double expected;
    };
    // With a narrowed range the scale runs between the frequencies of its end notes. Note 66 is
    // half an octave above 60, so this is (sqrt(2) - 1) / (2 - 1), about 0.414, and not the 0.5
    // that counting keys would give.
    const double linearRange = (Frequency(66) - Frequency(60)) / (Frequency(72) - Frequency(60));
    // Over the full range 0..127 the frequency scale runs from 20 to 20000 Hz. Note 69 on the
    // logarithmic scale gives log10(22) / 3, about 0.447, and note 0, at about 8.2 Hz, is clamped
    // to 0. Key mode counts notes: 63 in 60..72 is 3 / 12 = 0.25. In octave mode the note's place
    // in its octave is divided by 11, so 11 and 23 both give 1 and 12 gives 0.
    const Case cases[] = {
        {"log, note 69", YMIDINoteController::kLogarithmic, 0, 127, false, 0, 69, 0.0, true, std::log10(440.0 / 20.0) / 3.0},
        {"log, note 0 clamped", YMIDINoteController::kLogarithmic, 0, 127, false, 0, 0, 0.0, true, 0.0},
        {"linear, note 127", YMIDINoteController::kLinear, 0, 127, false, 0, 127, 0.0, true, (Frequency(127) - 20.0) / 19980.0},
        {"linear over 60..72", YMIDINoteController::kLinear, 60, 72, false, 0, 66, 0.0, true, linearRange},
        {"outside the range", YMIDINoteController::kLinear, 60, 72, false, 0, 59, 0.0, false, 0.0},
        {"outside with FONR", YMIDINoteController::kLinear, 60, 72, true, 0, 59, 0.0, true, 0.0},
        {"shift moves the frequency", YMIDINoteController::kLogarithmic, 0, 127, false, 12, 57, 0.0, true,
         std::log10(440.0 / 20.0) / 3.0},
        {"shift leaves the range test", YMIDINoteController::kLinear, 60, 72, false, 12, 59, 0.0, false, 0.0},
        {"bend moves the frequency", YMIDINoteController::kLogarithmic, 0, 127, false, 0, 68, 1.0, true,
         std::log10(440.0 / 20.0) / 3.0},
        {"key over 60..72", YMIDINoteController::kKey, 60, 72, false, 0, 63, 0.0, true, 0.25},
        {"key ignores shift and bend", YMIDINoteController::kKey, 60, 72, false, 12, 63, 1.0, true, 0.25},
        {"in octave, note 11", YMIDINoteController::kKeyInOctave, 0, 127, false, 0, 11, 0.0, true, 1.0},
        {"in octave, note 23", YMIDINoteController::kKeyInOctave, 0, 127, false, 0, 23, 0.0, true, 1.0},
        {"in octave, note 12", YMIDINoteController::kKeyInOctave, 0, 127, false, 0, 12, 0.0, true, 0.0},
        // A range of one note gives the start of the scale instead of dividing by zero.
        {"key, one-note range", YMIDINoteController::kKey, 64, 64, false, 0, 64, 0.0, true, 0.0},
        {"key, one-note range outside", YMIDINoteController::kKey, 64, 64, true, 0, 70, 0.0, true, 0.0},
        {"log, one-note range", YMIDINoteController::kLogarithmic, 64, 64, false, 0, 64, 0.0, true, 0.0},
        {"linear, one-note range", YMIDINoteController::kLinear, 64, 64, false, 0, 64, 0.0, true, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The controller is shared by the rows, so every setting is written again and nothing
        // carries over from the row before.
        controller.mode = c.mode;
        controller.noteMin = c.noteMin;
        controller.noteMax = c.noteMax;
        controller.mapOutsideRange = c.outside;
        controller.shift.property.Write(c.shift);
        // -1 lies outside the 0..1 results, so a call that answers true without setting the value
        // is caught.
        double value = -1.0;
        EXPECT_EQ(controller.MapNote(c.note, c.bend, value), c.answers);
        if (c.answers)
        {
            EXPECT_NEAR(value, c.expected, 1e-12);
        }
    }

    // The result lands between "Value" and "MaxValue".
    controller.mode = YMIDINoteController::kKey;
    controller.noteMin = 60;
    controller.noteMax = 72;
    controller.shift.property.Write(0);
    // The value lies above the maximum value, so the mapping runs downwards: note 63 gives 0.25,
    // and 0.8 + 0.25 * (0.4 - 0.8) = 0.7.
    controller.value.property.Write(0.8);
    controller.maxValue.property.Write(0.4);
    double value = 0.0;
    ASSERT_TRUE(controller.MapNote(63, 0.0, value));
    EXPECT_NEAR(value, 0.7, 1e-12);
}

TEST(YMIDINoteControllerTest, StoresItsTargetAndModeAndLoadsOlderForms)
{
    ControllerRig rig;
    YMIDINoteController& controller = rig.NoteController(0);
    YStoreContext fresh(YTextRef::FromBytes("NoteController0"));
    controller.enabled.Write(true);
    controller.Store(fresh);
    EXPECT_EQ(Keys(*fresh.node), (std::vector<std::string>{"Enabled"}));

    // With a target "ParameterName" and "Mode" are always written.
    rig.Assign(controller, "Size");
    YStoreContext defaults(YTextRef::FromBytes("NoteController0"));
    controller.Store(defaults);
    EXPECT_EQ(Keys(*defaults.node), (std::vector<std::string>{"Enabled", "ParameterName", "Mode"}));
    // The mode is stored as text, and it is written even though the controller is still at the
    // default mode.
    EXPECT_EQ(Text(defaults.node->FindAttribute(YHashedName("Mode"))->GetValue().GetString()), "Logarithmic");

    controller.maxValue.property.Write(0.5);
    controller.shift.property.Write(-7);
    controller.mode = YMIDINoteController::kSwitchAllOctaves;
    controller.channel = 16;
    controller.note = 61;
    controller.noteMin = 20;
    controller.noteMax = 100;
    controller.mapOutsideRange = true;
    YStoreContext full(YTextRef::FromBytes("NoteController0"));
    controller.Store(full);
    // "Value" is missing because it was left at its default; the other keys must come in exactly
    // this order.
    EXPECT_EQ(Keys(*full.node), (std::vector<std::string>{"Enabled", "ParameterName", "MaxValue", "Shift", "Mode", "Channel",
                                                          "Note", "NoteMin", "NoteMax", "FONR"}));
    YMIDINoteController& loaded = rig.NoteController(1);
    YStoreContext load(0, full.node);
    loaded.Store(load);
    EXPECT_EQ(loaded.parameterIndex, rig.plugin.FindParameter(YString("Size")));
    EXPECT_DOUBLE_EQ(loaded.maxValue.property.Get(), 0.5);
    EXPECT_EQ(loaded.shift.property.Get(), -7);
    EXPECT_EQ(loaded.mode, YMIDINoteController::kSwitchAllOctaves);
    EXPECT_EQ(loaded.channel, 16);
    EXPECT_EQ(loaded.note, 61);
    EXPECT_EQ(loaded.noteMin, 20);
    EXPECT_EQ(loaded.noteMax, 100);
    EXPECT_TRUE(loaded.mapOutsideRange);

    struct Case
    {
        const char* mode; // null: absent
        int32_t logarithmic; // -1: absent
        int32_t expected;
    };
    // Mode names match without regard to case, as "switch" shows. An unknown or empty name falls
    // back to key mode, but an absent attribute means logarithmic. When "Logarithmic" is present
    // it wins over "Mode": 0 gives linear and 1 gives logarithmic, whatever the name says.
    const Case cases[] = {
        {nullptr, -1, YMIDINoteController::kLogarithmic}, {"switch", -1, YMIDINoteController::kSwitch},
        {"Foo", -1, YMIDINoteController::kKey},           {"", -1, YMIDINoteController::kKey},
        {"Key", 0, YMIDINoteController::kLinear},         {"Velocity (off)", 1, YMIDINoteController::kLogarithmic},
        {"Velocity (off)", -1, YMIDINoteController::kVelocityOff},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode == nullptr ? "(absent)" : c.mode);
        YXMLNode element(YTextRef::FromBytes("NoteController0"));
        element.SetAttribute(YHashedName("ParameterName"), YVariant("Tone"));
        if (c.mode != nullptr)
            element.SetAttribute(YHashedName("Mode"), YVariant(c.mode));
        if (c.logarithmic >= 0)
            element.SetAttribute(YHashedName("Logarithmic"), YVariant(int8_t(c.logarithmic)));
        YStoreContext context(0, &element);
        // The same controller loads every row, so its mode on entry is the previous row's. The
        // first row starts from the switch mode loaded above and must still end at logarithmic.
        loaded.Store(context);
        EXPECT_EQ(loaded.mode, c.expected);
    }

    // An element without a name resets the note controller.
    YXMLNode empty(YTextRef::FromBytes("NoteController0"));
    // The element asks for an enabled controller, but without a parameter name that request is
    // dropped along with the rest. The mode left by the last row, velocity off, has to return to
    // logarithmic as well.
    empty.SetAttribute(YHashedName("Enabled"), YVariant(int8_t(1)));
    YStoreContext context(0, &empty);
    loaded.Store(context);
    EXPECT_FALSE(loaded.enabled.IsOn());
    EXPECT_EQ(loaded.parameterIndex, -1);
    EXPECT_EQ(loaded.mode, YMIDINoteController::kLogarithmic);
    EXPECT_EQ(loaded.shift.property.Get(), 0);
    EXPECT_EQ(loaded.noteMin, 0);
    EXPECT_EQ(loaded.noteMax, 127);
    EXPECT_FALSE(loaded.mapOutsideRange);
}

} // namespace
} // namespace corvale
