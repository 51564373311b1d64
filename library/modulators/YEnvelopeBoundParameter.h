#pragma once

#include "eq/YLogFrequencyParameter.h"
#include "generators/YADSR.h"
#include "plugin/parameters/YLinearGainParameter.h"
#include "plugin/parameters/YPropertyParameter.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

class YADSRParameterGroup;

// A parameter that edits one setting of an ADSR envelope in place: the bound value is the
// envelope's edited setting, the applied value the copy its voices and curve build read. Every
// applied change asks the envelope to rebuild its curve (the modulator's block does it); a commit
// copies the edited settings over the read ones. Unbound (own values, no envelope) until
// SetupEnvelopeParameter binds it. The apply step runs on the audio thread too: it allocates
// nothing and never waits.
template <typename Base>
class YEnvelopeBoundParameter : public Base
{
public:
    void ApplyNormalizedValue(double normalized) override
    {
        Base::ApplyNormalizedValue(normalized);
        if (adsr != nullptr)
            adsr->rebuildRequest.store(true);
    }
    // Moves the bound value into the applied and cached values and commits the envelope's edited
    // settings.
    void Commit()
    {
        this->SyncAppliedValue();
        if (adsr != nullptr)
            adsr->CommitState();
    }

    YADSR* adsr = nullptr;
};

using YEnvelopeTimeParameter = YEnvelopeBoundParameter<YTimeParameter>;
using YEnvelopeGainParameter = YEnvelopeBoundParameter<YLinearGainParameter>;
using YEnvelopePercentParameter = YEnvelopeBoundParameter<YPercentParameter>;

// The tremolo rate: log10 of hertz over 20 Hz to 20 kHz, 440 Hz until set up.
class YEnvelopeFrequencyParameter : public YEnvelopeBoundParameter<YLogFrequencyParameter>
{
public:
    YEnvelopeFrequencyParameter();
};

} // namespace corvale
