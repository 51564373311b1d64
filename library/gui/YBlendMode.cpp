#include "gui/YBlendMode.h"

namespace corvale
{

const char* const kBlendModeNames[kBlendModeCount] = {"None",
#define CORVALE_BLEND_MODE_NAME(value, name) #name,
                                                      CORVALE_BLEND_MODES(CORVALE_BLEND_MODE_NAME)
#undef CORVALE_BLEND_MODE_NAME
};

int32_t BlendModeFromName(const YString& name, int32_t fallback)
{
    if (name.IsEmpty())
        return fallback;
    for (int32_t mode = 0; mode < kBlendModeCount; ++mode)
        if (CompareNoCase(name, YTextRef(kBlendModeNames[mode])) == 0)
            return mode;
    return kBlendAlphaBlend;
}

} // namespace corvale
