/*
 * Defines the parameters of the plugin's late reverb generators: captions, identifiers, help,
 * ranges, defaults, flags and colours. DefineLateParameters walks the generators by index, and
 * DefineLateGenerator fills in one YReverbLateGenerator through the small Define helpers. The help
 * texts are constants, two of which serve as templates that ParamHelp and HighSparseHelp rewrite
 * for a second use. Changes to flags, view bits and colours come after the Setup of the same
 * parameter, so they act on what Setup leaves behind. Once the parameters exist, control comes
 * back through OnAlgorithmChanged, to which the algorithm text of each generator is subscribed.
 */
#include "processors/reverb/YLumbrookPlugin.h"
#include "processors/YLumbrookDefinitions.h"

#include "plugin/configuration/YPresetManagerPluginGroupBase.h"

#include <cstdint>

namespace corvale
{

namespace
{

using namespace lumbrook_definitions;

// The position is the value: 0 is Random, 1 to 4 are Up with one to four sets, 5 to 8 are Down
// likewise, so "Down (2 sets)" is 6. An entry inserted in the middle shifts the values after it.
// DefineOrder passes the count 9 by hand, so it has to change together with this list.
const char* const kOrderOptions[] = {"Random",       "Up",   "Up (2 sets)",   "Up (3 sets)",
                                     "Up (4 sets)",  "Down", "Down (2 sets)", "Down (3 sets)",
                                     "Down (4 sets)"};

// In these help texts the name mark repeats the caption of the parameter itself and the reference
// mark names another parameter. Both are plain text with no link to the Setup calls below, so a
// changed caption has to be changed here as well.
constexpr const char* kEarlyHelp =
    "<name>Early</name> switch makes the plugin think this LR is actually an early reflections generator. It "
    "makes it work well with the <reference>Early/late</reference> parameter. Without it you could still use "
    "a multiparameter to simulate proper early/late mix, but this option makes it much easier.";
constexpr const char* kLengthHelp =
    "<name>Length</name> controls the decay length, an approximate time until the reverb decays to -60dB. "
    "Note that the actual decay time may vary with several other settings. Also the "
    "<reference>Algorithm</reference> may highly affect the decay length.";
constexpr const char* kPredelayHelp =
    "<name>Predelay</name> defines the initial delay before the generator response, which simulates the "
    "space between the sound source and the listener. The longer the predelay is, the further away the "
    "source seems. There is also a global predelay, which delays the whole output of the plugin generated "
    "signal. This one delays only the output of this generator however.";
constexpr const char* kModulationHeadHelp =
    "<name>Modulation panel</name> contains the moduation parameters for this generator. When this is "
    "disabled, the processor is taking the input signal directly. If you enable it, the input signal is "
    "modulated first, which often provides a pleasing evolving character at the expense of additional CPU "
    "requirements. It also effectively diminishes the possibility of comb filtering.";
// Used as it stands for the low dampening and rewritten by HighSparseHelp for the high one. The
// rewrite looks for "etc." followed by a blank; if that piece is reworded, both panels show the
// same text.
constexpr const char* kSparseHelp =
    "<name>Sparse</name> lets you avoid filtering all internal delaylines and save CPU. The effect of "
    "dampening is lowered this way, but it is in fact more natural as it sort-of simulates different "
    "reflection surfaces. Value 1 means that every delay is filtered and provides highest dampening and "
    "highest CPU usage. Value 2 that every second delay is filtered etc. Note that this parameter is "
    "supported only by <value>R</value> and <value>RD</value> algorithm modules.";
constexpr const char* kSeedHelp =
    "<name>Seed</name> controls the pseudorandom value generator for the delays and input/output "
    "coefficients. When the seed is the same, the generator always produces the same results, hence also the "
    "coefficients are the same. By clicking the button you can create a completely new sequence, hence it is "
    "an easy way to randomly change the results without messing with complicated parameters the generator is "
    "based on. There are billions of combinations the generator can produce.";
// Serves as a template for three parameters. ParamHelp renumbers a 1 that follows a blank or a
// dollar sign, which here hits "Param 1" and "$1" and nothing else. New wording with a 1 after a
// blank, such as "from 1 to 5", would be renumbered too.
constexpr const char* kParamHelp = "<name>Param 1</name> controls the user defined parameter, which you can "
                                   "implant into the <reference>Algorithm</reference> via '$1'. Note that "
                                   "processing changes to this parameter requires an additional CPU power.";
constexpr const char* kPitchShiftHelp =
    "<name>Pitch shift</name> controls the amount of pitch shifting in semitones used in "
    "<reference>Pitch</reference> modules. If pitch modules are not used, the parameter will have no effect.";
constexpr const char* kPanicHelp =
    "<name>Panic</name> parameter has no direct meaning, but whenever it is changed, the LR module is reset. "
    "This may get handy when changing multiple controls via a multiparameter, where each change may cause "
    "various audio artifacts due to the delay lines being changed. You can then map this parameter to the "
    "same multiparameter, with completely random values, so that it is changed as well and as a result the "
    "whole engine is reset and no audio artifacts will occur. The drawback is that it then takes time before "
    "the reverb starts sounding the way it should since the delays are empty.";
constexpr const char* kUnrelatedHelp =
    "<name>Channels unrelated</name> selects a different algorithm for generating delays for different "
    "channels. It will provide different stereo width results, depending on the algorithm and seed.";
constexpr const char* kUnrelatedSeedHelp =
    "<name>Channel seeds unrelated</name> starts randomization for each channel with a different seed. This "
    "helps providing a wider image, since different channels will be processed differently. Note that this "
    "option does not affect generating delays and input & output coefficients.";

// Starts with a blank because it is appended directly behind the full stop that ends
// kModulationHeadHelp.
constexpr const char* kModulationNote =
    " Note that you can perform additional modulations within the actual <reference>Algorithm</reference>.";
constexpr const char* kLatePanelHelp =
    "<name>Late panel</name> contains parameters of the Late reflections generator, which creates the reverb "
    "tail. "
    "It is a programmable algorithmic generator: its <reference>Algorithm</reference> describes a network of "
    "delays, filters and other modules, and pseudorandom generators driven by the "
    "<reference>Seed</reference> "
    "choose the delays and the input and output coefficients, so that each seed gives a different room.";
constexpr const char* kComplexityHelp =
    "<name>Complexity</name> controls the structure of the generator; its exact meaning is set by the "
    "<reference>Algorithm</reference>. Higher values make the reverb more complex and natural, at the "
    "expense of "
    "CPU.";
constexpr const char* kSizeHelp = "<name>Size</name> controls the size of the virtual room, the lengths of "
                                  "the delays; its exact meaning is set "
                                  "by the <reference>Algorithm</reference>.";
constexpr const char* kVolumeHelp = "<name>Volume</name> controls the level of the output of this generator.";
constexpr const char* kPanoramaHelp =
    "<name>Panorama</name> controls the panorama of the output of this generator.";
constexpr const char* kInvertHelp =
    "<name>Invert</name> inverts the phase of the output of this generator. Against the dry signal under "
    "<reference>Dry/Wet</reference> it may cancel parts of it, or avoid such cancellation.";
constexpr const char* kDepthHelp = "<name>Depth</name> controls the depth of the input modulation.";
constexpr const char* kRateHelp = "<name>Rate</name> controls the speed of the input modulation.";
constexpr const char* kHighPassHelp =
    "<name>High-pass panel</name> contains the optional high-pass filter on the output of this generator.";
constexpr const char* kLowPassHelp =
    "<name>Low-pass panel</name> contains the optional low-pass filter on the output of this generator.";
// This text and the one for Q serve both the high-pass and the low-pass filter, so the wording has
// to stay true for either.
constexpr const char* kFrequencyHelp = "<name>Frequency</name> controls the cut-off frequency of the filter.";
constexpr const char* kQHelp = "<name>Q</name> controls the resonance of the filter.";
constexpr const char* kDampLowHelp =
    "<name>Dampening Low</name> enables the low-frequency dampening filter, which simulates the absorption "
    "of the "
    "air and the walls. Whether and how it is used depends on the <reference>Algorithm</reference>.";
constexpr const char* kDampLowGainHelp =
    "<name>Gain</name> controls the amount of dampening: the lower it is, the more bass is removed.";
constexpr const char* kDampLowFrequencyHelp =
    "<name>Frequency</name> controls the dampening frequency: the higher it is, the more bass is removed.";
constexpr const char* kDampHighHelp =
    "<name>Dampening High</name> enables the high-frequency dampening filter, which simulates the absorption "
    "of the "
    "air and the walls. Whether and how it is used depends on the <reference>Algorithm</reference>.";
constexpr const char* kDampHighGainHelp =
    "<name>Gain</name> controls the amount of dampening: the lower it is, the darker the reverb.";
constexpr const char* kDampHighFrequencyHelp =
    "<name>Frequency</name> controls the dampening frequency: the lower it is, the darker the reverb.";
// Shared by the low and the high dampening, so it must not mention bass or treble.
constexpr const char* kDampQHelp =
    "<name>Q</name> controls the shape of the dampening filter: lower values are smoother and less focused.";
constexpr const char* kDesignerHelp =
    "<name>Designer panel</name> contains the <reference>Algorithm</reference> of this generator and the "
    "parameters it is based on.";
constexpr const char* kDelayMinHelp =
    "<name>Delay min</name> controls the minimum delay length used by the algorithm.";
constexpr const char* kDelayMaxHelp =
    "<name>Delay max</name> controls the maximum delay length used by the algorithm.";
constexpr const char* kDelayOrderHelp = "<name>Delay order</name> selects the order of the delay lengths.";
constexpr const char* kDelayFocusHelp = "<name>Delay focus</name> controls the tendency of the pseudorandom "
                                        "delays: lower values give shorter delays "
                                        "and a faster rise of density.";
constexpr const char* kDelayWidthHelp =
    "<name>Delay width</name> controls the tendency to give the channels different delay lengths.";
constexpr const char* kInputOrderHelp =
    "<name>Input order</name> selects the order of the input coefficients.";
constexpr const char* kInputFocusHelp = "<name>Input focus</name> controls the tendency of the pseudorandom "
                                        "input coefficients: lower values give lower "
                                        "coefficients.";
constexpr const char* kInputWidthHelp =
    "<name>Input width</name> controls the tendency to give the channels different input coefficients.";
constexpr const char* kOutputOrderHelp =
    "<name>Output order</name> selects the order of the output coefficients.";
constexpr const char* kOutputFocusHelp = "<name>Output focus</name> controls the tendency of the "
                                         "pseudorandom output coefficients: lower values give "
                                         "lower coefficients.";
constexpr const char* kOutputWidthHelp =
    "<name>Output width</name> controls the tendency to give the channels different output coefficients.";

// Param N's help: the first Param's text with its number.
YTinyString ParamHelp(int32_t number)
{
    YString text = Text(kParamHelp);
    const YString digit = YString::FromInteger(number);
    // Looks at pairs of neighbouring characters, so the bound is i + 1 and a text shorter than two
    // characters is left alone. For number 3, "Param 1" becomes "Param 3" and "$1" becomes "$3";
    // for number 1 the text comes out unchanged.
    for (int32_t i = 0; i + 1 < text.GetLength(); ++i)
    {
        const char16_t unit = text.GetAt(i);
        // The character before the digit decides the match, and the digit alone is replaced, so
        // the blank or dollar sign stays. The length is read again on each pass, which keeps the
        // loop right even if the number had more than one digit.
        if ((unit == u' ' || unit == u'$') && text.GetAt(i + 1) == u'1')
            text.Replace(i + 1, 1, digit);
    }
    return YTinyString(text);
}

// The second dampening's Sparse text has no blank after "etc.".
YTinyString HighSparseHelp()
{
    YString text = Text(kSparseHelp);
    const YString etc = Text("etc. ");
    // The search pattern includes the blank, so five characters are found and four are put back,
    // which joins "etc." to "Note". A negative position means the pattern is absent, and the text
    // is then returned as it is.
    const int32_t position = text.FindNoCase(etc, 0);
    if (position >= 0)
        text.Replace(position, etc.GetLength(), Text("etc."));
    return YTinyString(text);
}

// Gives a whole-number parameter its range before Setup hands over the default, so that the
// default meets the bounds it belongs to. The caller passes finished help, not a plain string,
// because HighSparseHelp builds its text at run time. Callers that need other property flags
// change them after this returns.
void DefineInteger(YIntegerParameter& parameter, YParameterOwner* owner, const char* caption,
                   const YString& identifier, const YTinyString& help, int32_t minimum, int32_t maximum,
                   int32_t defaultValue)
{
    // Moves the lower bound while the upper one stays as the parameter was built; the next call
    // then sets both. For Complexity the range that remains is 1 to 64.
    parameter.property.SetRange(minimum, parameter.property.maximum);
    parameter.property.SetRange(minimum, maximum);
    parameter.Setup(owner, Text(caption), identifier, help, defaultValue);
}

// The three order lists share one set of options, which is in place before Setup passes the
// default 0, so delays, input and output coefficients start as Random.
void DefineOrder(YListParameter& parameter, YParameterOwner* owner, const char* caption,
                 const YString& identifier, const char* help)
{
    parameter.property.SetOptions(kOrderOptions, 9);
    parameter.Setup(owner, Text(caption), identifier, Help(help), 0);
}

// A dampening panel: on, no group boundary, the filter colour.
void DefineDampening(YSwitchParameter& head, YParameterOwner* owner, const char* caption,
                     const YString& identifier, const char* help, bool flag)
{
    // The flag goes through to Setup untouched: false from the low dampening, true from the high
    // one. The last argument is true for both, which is what has the panel on from the start.
    head.Setup(owner, Text(caption), identifier, Help(help), flag, true);
    head.ViewFlags &= uint8_t(~YParameter::kGroupHead);
    head.Colour = kFilterColour;
    head.panelFlags |= 0x02;
}

// Sets up one generator in place. The index must be below the number of elements in
// lateGenerators, as it is used without a check. Captions such as "Frequency", "Gain" and "Q"
// occur several times within a generator, so the identifier is what tells such parameters apart;
// keep it distinct when adding one.
void DefineLateGenerator(YLumbrookPlugin& plugin, int32_t index)
{
    YReverbLateGenerator& g = plugin.lateGenerators[index];
    YParameterOwner* owner = &plugin;
    // Captions and identifiers count from one while the array counts from zero: index 0 gives "LR
    // 1" and "LengthL1".
    const int32_t n = index + 1;
    // Local names for three parameter flags, combined into the two masks that end the DefineNumber
    // calls. The settings that shape the reverb structure, such as Size, Delay min and the focus
    // values, carry immediate in the first mask; level and panorama settings carry deferred in the
    // second. Predelay is the exception, with deferred in the first.
    constexpr uint32_t deferred = YParameter::kMarksOwnerChanged;
    constexpr uint32_t smoothed = YParameter::kSmoothed;
    constexpr uint32_t immediate = YParameter::kImmediate;

    g.tab.Setup(owner, Numbered("LR ", n));
    // The tab keeps the address of a switch in the same generator, so the generator must stay
    // where it is in memory for as long as the tab is used.
    g.tab.panelSwitch = &g.lateSwitch;

    // The last argument is true for index 0 alone. It is the same place where DefineDampening
    // passes true to have its panel on, so the first generator starts switched on and the others
    // start off.
    g.lateSwitch.Setup(owner, Numbered("Late reflections ", n), Numbered("Late", n), Help(kLatePanelHelp),
                       false, index == 0);
    g.lateSwitch.switchFlags |= 0x02;
    // Both branches write the bit, so the result does not depend on what Setup left there: set for
    // the first generator, cleared for the rest.
    if (index == 0)
        g.lateSwitch.ViewFlags |= kView40;
    else
        g.lateSwitch.ViewFlags &= uint8_t(~kView40);
    // Generators attach under the same name and group number, whatever their index, in contrast to
    // the numbered identifiers used elsewhere in this function.
    YPresetManagerPluginGroupBase::Attach(g.lateSwitch, Text("YLumbrookLate"), kPresetGroupNumber);

    g.early.Setup(owner, Text("Early"), Numbered("EarlyL", n), Help(kEarlyHelp), false, 1, 0);
    DefineNumber(g.length, owner, "Length", Numbered("LengthL", n), Help(kLengthHelp), 0.1, 60.0, 2.0,
                 kFlag4000 | immediate, 0);
    DefineInteger(g.complexity, owner, "Complexity", Numbered("ComplexityL", n), Help(kComplexityHelp), 1, 64,
                  8);
    // Clears the three lowest property flags and keeps the other five. It has to follow
    // DefineInteger, which runs Setup on the parameter.
    g.complexity.property.flags &= uint8_t(~0x07);
    DefineNumber(g.size, owner, "Size", Numbered("SizeL", n), Help(kSizeHelp), 0.0, 1.0, 0.5, immediate, 0);
    DefineNumber(g.predelay, owner, "Predelay", Numbered("PredelayL", n), Help(kPredelayHelp), 0.0, 1.0, 0.0,
                 kFlag4000 | deferred, 0);
    DefineNumber(g.volume, owner, "Volume", Numbered("VolumeL", n), Help(kVolumeHelp), 0.0, 2.0, 1.0, 0,
                 deferred);
    DefineNumber(g.panorama, owner, "Panorama", Numbered("PanoramaL", n), Help(kPanoramaHelp), -1.0, 1.0, 0.0,
                 0, deferred | kFlag0080);
    // The origin is a fraction of the range, not a value: zero lies at (0 - (-1)) / (2 - (-1)) =
    // 1/3 of -1 to 2. If the range in the next call changes, this fraction has to be worked out
    // again.
    g.widening.property.origin = 1.0 / 3.0;
    DefineNumber(g.widening, owner, "Widening", Numbered("WideningL", n), SharedHelp("P_Widening"), -1.0, 2.0,
                 0.0, 0, deferred);
    // Cross, Input and Output get their help by key through SharedHelp, as Widening and Algorithm
    // do, so a change of wording is not made among the constants above. Input starts at 0 and
    // Output at 1.
    DefineNumber(g.cross, owner, "Cross", Numbered("CrossL", n), SharedHelp("Reverb_Cross"), 0.0, 2.0, 0.0, 0,
                 deferred);
    DefineNumber(g.input, owner, "Input", Numbered("InputL", n), SharedHelp("Reverb_Input"), 0.0, 2.0, 0.0, 0,
                 deferred);
    DefineNumber(g.output, owner, "Output", Numbered("OutputL", n), SharedHelp("Reverb_Output"), 0.0, 2.0,
                 1.0, 0, deferred);
    g.invert.Setup(owner, Text("Invert"), Numbered("InvertL", n), Help(kInvertHelp), false, 1, 0);
    // The switch Setup gets no mask holding this flag, so it is cleared on the object afterwards.
    // The modulation, high-pass and low-pass switches are treated the same way; the early,
    // dampening and designer switches keep whatever Setup gave them.
    g.invert.Flags &= ~deferred;

    // The panel help is joined from two constants at run time, so it is wrapped in a YTinyString
    // here and does not go through Help like the plain constants.
    YString modulationHelp = Text(kModulationHeadHelp);
    modulationHelp.Append(YTextRef::FromBytes(kModulationNote));
    g.modulationSwitch.Setup(owner, Text("Modulation"), Numbered("ModulationL", n),
                             YTinyString(modulationHelp), false, false);
    g.modulationSwitch.Flags &= ~deferred;
    MakeSubPanel(g.modulationSwitch, kModulationColour);
    DefineNumber(g.modulationDepth, owner, "Depth", Numbered("ModulationDepthL", n), Help(kDepthHelp), 0.0,
                 1.0, 0.5, smoothed, deferred);
    DefineNumber(g.modulationRate, owner, "Rate", Numbered("ModulationRateL", n), Help(kRateHelp), 0.01, 10.0,
                 0.2, 0, deferred);

    g.highPass.Setup(owner, Text("High-pass"), Numbered("HPL", n), Help(kHighPassHelp), true, false);
    g.highPass.Flags &= ~deferred;
    MakeSubPanel(g.highPass, kFilterColour);
    g.highPass.Style = 1;
    // The default is the bottom of the range, and the low-pass below defaults to the top. Each
    // filter therefore begins at the end where it takes away least when it is switched on.
    DefineNumber(g.highPassFrequency, owner, "Frequency", Numbered("HPLF", n), Help(kFrequencyHelp), kLog20Hz,
                 kLog20kHz, kLog20Hz, 0, deferred);
    DefineNumber(g.highPassQ, owner, "Q", Numbered("HPLQ", n), Help(kQHelp), 0.05, 100.0, kDefaultQ, 0, 0);

    g.lowPass.Setup(owner, Text("Low-pass"), Numbered("LPL", n), Help(kLowPassHelp), true, false);
    g.lowPass.Flags &= ~deferred;
    MakeSubPanel(g.lowPass, kFilterColour);
    g.lowPass.Style = 1;
    DefineNumber(g.lowPassFrequency, owner, "Frequency", Numbered("LPLF", n), Help(kFrequencyHelp), kLog20Hz,
                 kLog20kHz, kLog20kHz, 0, deferred);
    // The low-pass is neutral at its upper end, so its origin is 1.0, the top of the range, which
    // is also where its default lies. The high-pass leaves its origin untouched.
    g.lowPassFrequency.property.origin = 1.0;
    DefineNumber(g.lowPassQ, owner, "Q", Numbered("LPLQ", n), Help(kQHelp), 0.05, 100.0, kDefaultQ, 0, 0);

    DefineDampening(g.dampLowSwitch, owner, "Dampening Low", Numbered("DampLowEnabledL", n), kDampLowHelp,
                    false);
    DefineNumber(g.dampLow, owner, "Gain", Numbered("DampLowL", n), Help(kDampLowGainHelp), -20.0, 0.0, -3.0,
                 0, 0);
    // With a range of -20 to 0, the fraction 1.0 stands for 0, the point of no dampening. The
    // default of -3 is thus a distance down from the origin.
    g.dampLow.property.origin = 1.0;
    // The dampening frequencies keep the range their kind was built with.
    g.dampLowFrequency.property.SetDefault(200.0);
    g.dampLowFrequency.Setup(owner, Text("Frequency"), Numbered("DampLowFL", n), Help(kDampLowFrequencyHelp));
    // The upper limit is the value that the high-pass and low-pass take as their default Q, so
    // dampening stays at or below that resonance.
    DefineNumber(g.dampLowQ, owner, "Q", Numbered("DampLowQL", n), Help(kDampQHelp), 0.05, kDefaultQ, 0.4, 0,
                 0);
    DefineInteger(g.dampLowSparse, owner, "Sparse", Numbered("DampLowSparseL", n), Help(kSparseHelp), 1, 8,
                  4);
    // Keeps the upper four flags and sets the lower four to exactly 0x01, so 0x1A would become
    // 0x11. Complexity above and Seed below clear three bits and leave 0x08 as it was.
    g.dampLowSparse.property.flags = uint8_t((g.dampLowSparse.property.flags & 0xF0) | 0x01);

    DefineDampening(g.dampHighSwitch, owner, "Dampening High", Numbered("DampHighEnabledL", n), kDampHighHelp,
                    true);
    DefineNumber(g.dampHigh, owner, "Gain", Numbered("DampHighL", n), Help(kDampHighGainHelp), -20.0, 0.0,
                 -3.0, 0, 0);
    g.dampHigh.property.origin = 1.0;
    g.dampHighFrequency.property.SetDefault(8000.0);
    g.dampHighFrequency.Setup(owner, Text("Frequency"), Numbered("DampHighFL", n),
                              Help(kDampHighFrequencyHelp));
    DefineNumber(g.dampHighQ, owner, "Q", Numbered("DampHighQL", n), Help(kDampQHelp), 0.05, kDefaultQ, 0.4,
                 0, 0);
    // Starts at 2 where the low dampening starts at 4: in the terms of the help text, every second
    // delay is filtered here against every fourth there, so the high dampening is the denser and
    // costlier of the two by default.
    DefineInteger(g.dampHighSparse, owner, "Sparse", Numbered("DampHighSparseL", n), HighSparseHelp(), 1, 8,
                  2);
    g.dampHighSparse.property.flags = uint8_t((g.dampHighSparse.property.flags & 0xF0) | 0x01);

    // The designer's head: not listed, no group boundary.
    g.designerSwitch.Setup(owner, Text("Designer"), Numbered("Designer", n), Help(kDesignerHelp), false);
    // The inverted mask is an int after promotion, and the cast brings it back to eight bits:
    // uint8_t(~0x40) is 0xBF, which clears one bit and keeps seven.
    g.designerSwitch.ViewFlags &= uint8_t(~YParameter::kGroupHead);
    g.designerSwitch.panelFlags &= uint8_t(~0x40);

    g.algorithmText.Setup(owner, Text("Algorithm"), Numbered("AlgorithmL", n), SharedHelp("Reverb_Algorithm"),
                          Text("reverb"), 0, 0);
    // Subscribing after Setup means that a change raised while the default "reverb" is being set
    // cannot reach the handler. The plugin is registered by address, so it must outlive the
    // subscription or be removed from it.
    g.algorithmText.Changed.Subscribe(&plugin, &YLumbrookPlugin::OnAlgorithmChanged);

    DefineInteger(g.seed, owner, "Seed", Numbered("SeedL", n), Help(kSeedHelp), 0, INT32_MAX, 12345678);
    // Clears the three lowest flags and sets 0x10, so 0x0F would become 0x18. Panic gets the same
    // treatment, range and default.
    g.seed.property.flags = uint8_t((g.seed.property.flags & ~0x07) | 0x10);
    // Pointers to the three members let one loop define them with equal ranges and defaults; the
    // caption, identifier and help are picked by p. For p = 1 that gives "Param 2", an identifier
    // starting with "Param2L", and a help text naming "$2".
    YPropertyParameterOf<YTwoDecimalNumberProperty>* params[3] = {&g.param1, &g.param2, &g.param3};
    for (int32_t p = 0; p < 3; ++p)
    {
        DefineNumber(*params[p], owner, p == 0 ? "Param 1" : (p == 1 ? "Param 2" : "Param 3"),
                     Numbered(p == 0 ? "Param1L" : (p == 1 ? "Param2L" : "Param3L"), n), ParamHelp(p + 1),
                     -1.0, 1.0, 1.0, immediate, 0);
        // Half of the range -1 to 1 is the value 0, so the origin sits in the centre although the
        // default is 1.0, the upper end.
        params[p]->property.origin = 0.5;
    }
    DefineNumber(g.delayMin, owner, "Delay min", Numbered("DelayMinL", n), Help(kDelayMinHelp), 0.0, 1.0,
                 0.05, immediate, 0);
    DefineNumber(g.delayMax, owner, "Delay max", Numbered("DelayMaxL", n), Help(kDelayMaxHelp), 0.0, 1.0, 0.5,
                 immediate, 0);
    DefineNumber(g.pitchShift, owner, "Pitch shift", Numbered("PitchShiftL", n), Help(kPitchShiftHelp), -12.0,
                 12.0, 0.0, immediate, 0);
    DefineOrder(g.orderDelay, owner, "Delay order", Numbered("OrderDelayL", n), kDelayOrderHelp);
    DefineNumber(g.focusDelay, owner, "Delay focus", Numbered("FocusDelayL", n), Help(kDelayFocusHelp), -4.0,
                 4.0, -1.0, immediate, 0);
    // Delay width starts at 0.2 while the input and output widths start at 0, so by default the
    // channels are pushed apart in their delay lengths but not in their coefficients.
    DefineNumber(g.widthDelay, owner, "Delay width", Numbered("WidthDelayL", n), Help(kDelayWidthHelp), 0.0,
                 1.0, 0.2, immediate, 0);
    DefineOrder(g.orderIn, owner, "Input order", Numbered("OrderInL", n), kInputOrderHelp);
    // Input and output focus start at 4, the top of their range, whereas delay focus starts at -1.
    // As lower values mean lower coefficients or shorter delays, the defaults lean towards high
    // coefficients and fairly short delays.
    DefineNumber(g.focusIn, owner, "Input focus", Numbered("FocusInL", n), Help(kInputFocusHelp), -4.0, 4.0,
                 4.0, immediate, 0);
    DefineNumber(g.widthIn, owner, "Input width", Numbered("WidthInL", n), Help(kInputWidthHelp), 0.0, 1.0,
                 0.0, immediate, 0);
    DefineOrder(g.orderOut, owner, "Output order", Numbered("OrderOutL", n), kOutputOrderHelp);
    DefineNumber(g.focusOut, owner, "Output focus", Numbered("FocusOutL", n), Help(kOutputFocusHelp), -4.0,
                 4.0, 4.0, immediate, 0);
    DefineNumber(g.widthOut, owner, "Output width", Numbered("WidthOutL", n), Help(kOutputWidthHelp), 0.0,
                 1.0, 0.0, immediate, 0);
    // The number itself carries no meaning; what counts is that it changes. The wide range, equal
    // to that of Seed, gives a multiparameter room to send a different value each time.
    DefineInteger(g.panic, owner, "Panic", Numbered("PanicL", n), Help(kPanicHelp), 0, INT32_MAX, 12345678);
    g.panic.property.flags = uint8_t((g.panic.property.flags & ~0x07) | 0x10);
    g.unrelated.Setup(owner, Text("Channels unrelated"), Numbered("UnrelatedL", n), Help(kUnrelatedHelp),
                      false, 0, 0);
    g.unrelatedSeed.Setup(owner, Text("Channel seeds unrelated"), Numbered("UnrelatedSeedL", n),
                          Help(kUnrelatedSeedHelp), false, 0, 0);
}

} // namespace

// Covers the indices 0 to kLateGeneratorCount - 1, so lateGenerators needs at least that many
// elements. A second run would repeat the preset attachment and the subscription for each
// generator, not just the ranges and defaults.
void YLumbrookPlugin::DefineLateParameters()
{
    for (int32_t i = 0; i < kLateGeneratorCount; ++i)
        DefineLateGenerator(*this, i);
}

// Shared by the generators. The payload is ignored, so a change in one algorithm text is handled
// the same way whichever generator it came from, and the whole chain is woken without regard to
// whether that generator is switched on.
void YLumbrookPlugin::OnAlgorithmChanged(const YParameterEventPayload&)
{
    WakeUpChain();
}

} // namespace corvale
