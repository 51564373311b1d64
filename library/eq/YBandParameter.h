#pragma once

#include "eq/YBandSubParameter.h"
#include "eq/YBandWidthParameter.h"
#include "eq/YLogFrequencyParameter.h"
#include "plugin/parameters/YListParameter.h"
#include "plugin/parameters/YToggleParameter.h"

#include <cstdint>

namespace corvale
{

class YEqualizerBand;

// The plug-in parameters of one equalizer band: its own value is the band's on/off switch, and
// its members are the band's further settings in table order (frequency to transient), each a
// band variant of its value kind. Both configurations build all members; the plain one sets up,
// binds and registers the first six only. Built and bound on the GUI or set-up thread.
class YBandParameter : public YBandSubParameter<YToggleParameter>
{
public:
    // Parameters per band: the switch and its sixteen members.
    static constexpr int32_t kCount = 17;
    // Of them in the plain configuration: switch, frequency, gain, Q, type, harmonics and spacing.
    static constexpr int32_t kPlainCount = 7;

    YBandParameter();
    ~YBandParameter() override;

    // Points the switch and the members at the band's fields, the dynamics members (rows 8 on)
    // only when withDynamics. The type index is limited into the option list, correcting the band.
    void BindBand(YEqualizerBand& band, bool withDynamics);
    // Row i of the table: 0 the switch itself, 1 to 16 the members in order.
    YParameter& GetRow(int32_t row) noexcept;
    // The band the parameters refer to; null until bound.
    YEqualizerBand* GetBoundBand() const noexcept { return boundBand; }

    YBandSubParameter<YLogFrequencyParameter> frequency;
    YBandSubParameter<YNumberParameter> gain;
    YBandSubParameter<YBandWidthParameter> width;
    YBandSubParameter<YListParameter> type;
    YBandSubParameter<YPercentParameter> harmonics;
    YBandSubParameter<YNumberParameter> harmonicsSemitones;
    YBandSubParameter<YNumberParameter> dynamics;
    YBandSubParameter<YTimeParameterOf<YAutoProperty>> attack;
    YBandSubParameter<YTimeParameterOf<YAutoProperty>> release;
    YBandSubParameter<YTimeParameter> rmsLength;
    YBandSubParameter<YTimeParameter> peakHold;
    YBandSubParameter<YGainParameterOf<YGainProperty, false>> threshold;
    YBandSubParameter<YNumberParameter> levelGain;
    YBandSubParameter<YPercentParameter> linkChannels;
    YBandSubParameter<YTimeParameterOf<YLinearTimeProperty>> detectorDelay;
    YBandSubParameter<YPercentParameter> transient;

private:
    YEqualizerBand* boundBand = nullptr;
};

} // namespace corvale
