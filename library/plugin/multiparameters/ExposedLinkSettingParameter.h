#pragma once

#include "plugin/multiparameters/YForwardingParameter.h"

#include <array>
#include <cstdint>
#include <memory>

namespace corvale
{

class YParameterLinkOwner;

// One of the 24 host-visible copies of the settings of a link owner's first eight links: the
// "Value" (setting 0), "MaxValue" (1) or "Range" (2) of the link at a position 0 to 7. The link is
// looked up inside every forwarded call, under the owner's link lock, so the parameter follows the
// links as they are added, deleted and re-ordered; a position without a link has no target.
class ExposedLinkSettingParameter : public YForwardingParameter
{
public:
    static constexpr int32_t kLinkCount = 8;
    static constexpr int32_t kSettingCount = 3;
    static constexpr int32_t kCount = kLinkCount * kSettingCount;
    // The add number of the parameters of links 5 to 8, which are not automatable.
    static constexpr uint32_t kLateAddNumber = 120000;

    ExposedLinkSettingParameter() = default;

    // The setting of the owner's link at linkIndex, or none.
    YParameter* GetTarget() const override;

    YParameterLinkOwner* owner = nullptr;
    int32_t linkIndex = 0;
    int32_t setting = 0;
};

// The owner's block, in the order link 1 Value, MaxValue, Range, link 2 Value, ..., link 8 Range.
using ExposedLinkSettingBlock = std::array<ExposedLinkSettingParameter, ExposedLinkSettingParameter::kCount>;

// Makes the block for the owner: each parameter named "Parameter " + n + " " + the setting's name,
// bound to the owner and its link lock; the parameters of links 5 to 8 lose the automatable flag
// and get the add number 120000.
std::unique_ptr<ExposedLinkSettingBlock> CreateExposedLinkSettings(YParameterLinkOwner& owner);

} // namespace corvale
