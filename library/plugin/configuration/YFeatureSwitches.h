#pragma once

#include <cstdint>

namespace corvale
{

class YXMLNode;

// The product descriptor's feature switches: one entry per switch that a processor reads when it
// defines its parameters (which optional parts are automatable, how many modulators it makes).
// They live in the plug-in's option record; an attached child plug-in receives its parent's
// copy before it defines its parameters. Filled once by ReadFeatureSwitches.
struct YFeatureSwitches
{
    uint8_t oscAutomateStepSequencer = 0;
    uint8_t oscAutomateCustomShape = 0;
    uint8_t oscAutomateTransform = 0;
    uint8_t oscAutomateShapeHarmonics = 0;
    uint8_t oscAutomateHarmonics = 0;
    uint8_t modulatorAutomateShape = 0;
    int32_t modularExMods = 1;
    int32_t modularExMPs = 0;
    uint8_t curvewrightEqAutomateShape = 0;
    uint8_t dynamicsAutomateCustomShape = 0;
    uint8_t dynamicsAutomateEq = 0;
    uint8_t lumbrookAutomateTaps = 0;
    uint8_t lumbrookAutomateMPRanges = 0;
    uint8_t squashfordAutomateMPRanges = 0;
    uint8_t squashfordAutomateFollowerEq = 0;
    uint8_t squashfordAutomateFollowerTransform = 0;
    int32_t squashfordModulators = 0;
    int32_t lumbrookModulators = 0;
    uint8_t prismgateAutomateShapes = 0;
    uint8_t transientAutomateShapes = 0;
    uint8_t morphwellAutomateShapes = 0;
};

// Fills every switch from the root attribute of its name ("LumbrookModulators", ...), converted to
// an integer and cut to the switch's width; a switch whose attribute is absent gets its default
// (1 for "ModularExMods", 0 for every other).
void ReadFeatureSwitches(YFeatureSwitches& switches, const YXMLNode& root);

} // namespace corvale
