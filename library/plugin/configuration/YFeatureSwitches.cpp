/*
 * Fills a record of feature switches from the attributes of an XML root. A constant table pairs an
 * attribute name with a member pointer and a default, and one loop walks it, so a new switch needs
 * a table row and no further code here. Each listed field is written on each call, so a value the
 * record held before gives way to the attribute or the default.
 */
#include "plugin/configuration/YFeatureSwitches.h"

#include "core/maps/YHashedName.h"
#include "io/xml/YXMLNode.h"

#include <variant>

namespace corvale
{

namespace
{

// One switch: its attribute name, where it lives in the record and its default.
struct YSwitchEntry
{
    const char* name;
    // The alternative held here fixes the width of the write: the loop asks for the uint8_t member
    // first and takes the int32_t one otherwise.
    std::variant<uint8_t YFeatureSwitches::*, int32_t YFeatureSwitches::*> field;
    int32_t defaultValue;
};

// The defaults repeat the member initialisers of YFeatureSwitches, so a changed default has to
// change in both places.
const YSwitchEntry kSwitches[] = {
    {"OscAutomateStepSequencer", &YFeatureSwitches::oscAutomateStepSequencer, 0},
    {"OscAutomateCustomShape", &YFeatureSwitches::oscAutomateCustomShape, 0},
    {"OscAutomateTransform", &YFeatureSwitches::oscAutomateTransform, 0},
    {"OscAutomateShapeHarmonics", &YFeatureSwitches::oscAutomateShapeHarmonics, 0},
    {"OscAutomateHarmonics", &YFeatureSwitches::oscAutomateHarmonics, 0},
    {"ModulatorAutomateShape", &YFeatureSwitches::modulatorAutomateShape, 0},
    {"ModularExMods", &YFeatureSwitches::modularExMods, 1},
    {"ModularExMPs", &YFeatureSwitches::modularExMPs, 0},
    {"CurvewrightEqAutomateShape", &YFeatureSwitches::curvewrightEqAutomateShape, 0},
    {"DynamicsAutomateCustomShape", &YFeatureSwitches::dynamicsAutomateCustomShape, 0},
    {"DynamicsAutomateEq", &YFeatureSwitches::dynamicsAutomateEq, 0},
    {"LumbrookAutomateTaps", &YFeatureSwitches::lumbrookAutomateTaps, 0},
    {"LumbrookAutomateMPRanges", &YFeatureSwitches::lumbrookAutomateMPRanges, 0},
    {"SquashfordAutomateMPRanges", &YFeatureSwitches::squashfordAutomateMPRanges, 0},
    {"SquashfordAutomateFollowerEq", &YFeatureSwitches::squashfordAutomateFollowerEq, 0},
    {"SquashfordAutomateFollowerTransform", &YFeatureSwitches::squashfordAutomateFollowerTransform, 0},
    {"SquashfordModulators", &YFeatureSwitches::squashfordModulators, 0},
    {"LumbrookModulators", &YFeatureSwitches::lumbrookModulators, 0},
    {"PrismgateAutomateShapes", &YFeatureSwitches::prismgateAutomateShapes, 0},
    {"TransientAutomateShapes", &YFeatureSwitches::transientAutomateShapes, 0},
    {"MorphwellAutomateShapes", &YFeatureSwitches::morphwellAutomateShapes, 0},
};

} // namespace

void ReadFeatureSwitches(YFeatureSwitches& switches, const YXMLNode& root)
{
    for (const YSwitchEntry& entry : kSwitches)
    {
        const YXMLAttribute* attribute = root.FindAttribute(YHashedName(entry.name));
        // Read as 64 bits and narrowed only at the store: 300 lands as 44 in an 8-bit switch but
        // stays 300 in a 32-bit one.
        const int64_t value = attribute != nullptr ? attribute->GetValue().GetInt64() : entry.defaultValue;
        // Cut to the entry's width, as a narrower integer keeps the low bits.
        if (const auto* narrow = std::get_if<uint8_t YFeatureSwitches::*>(&entry.field))
            switches.*(*narrow) = static_cast<uint8_t>(value);
        else
            switches.*(std::get<int32_t YFeatureSwitches::*>(entry.field)) = static_cast<int32_t>(value);
    }
}

} // namespace corvale
