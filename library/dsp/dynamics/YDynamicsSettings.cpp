/*
 * Gives the dynamics settings their defaults, passes them through a store context under fixed
 * keys, and turns mode numbers into names. The name tables serve both the stored form and the two
 * lookup methods.
 */
#include "dsp/dynamics/YDynamicsSettings.h"

#include "core/maps/YHashedName.h"
#include "core/maps/YNameIndex.h"
#include "io/store/YStoreContext.h"
#include "io/store/YStoreKeys.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLAttribute.h"
#include "io/xml/YXMLNode.h"

#include <cmath>

namespace corvale
{

namespace
{

// A name's position is its mode number, so reordering either table changes which mode a stored
// name stands for.
constexpr const char* kReleaseTimeModeNames[] = {"Manual",   "Automatic", "Automatic fast",
                                                 "Linear 1", "Linear 2",  "Opto"};
constexpr const char* kLawModeNames[] = {"Slowest", "Slow",   "Medium", "Fast",
                                         "Fastest", "Extreme", "Custom", "Custom (logarithmic)"};
constinit const YNameIndex kReleaseTimeModeIndex(kReleaseTimeModeNames);
constinit const YNameIndex kLawModeIndex(kLawModeNames);


} // namespace

// Store repeats these defaults for keys that are missing. Apart from trueHold the two sets agree,
// and a default changed here has to change there too, or a tree without the key loads the old
// value.
void YDynamicsSettings::Reset() noexcept
{
    attackSeconds = 0.001;
    envelopeFloor = 0.0;
    releaseSeconds = 0.01;
    releaseMinimumSeconds = 0.0;
    autoReleaseSpeed = 0.1;
    threshold = 0.3;
    rmsLengthSeconds = 0.0;
    peakHoldSeconds = 0.0;
    trueRms = true;
    trueHold = true;
    limitLevel = false;
    releaseTimeMode = 0;
    attackMode = kLawFast;
    releaseMode = kLawFast;
}

void YDynamicsSettings::Store(YStoreContext& context)
{
    StoreSparseDouble(context, "Attack", attackSeconds, 0.001);
    StoreSparseDouble(context, "Release", releaseSeconds, 0.01);
    StoreSparseDouble(context, "ReleaseMin", releaseMinimumSeconds, 0.0);
    StoreSparseDouble(context, "AutoReleaseSpeed", autoReleaseSpeed, 0.1);
    StoreSparseDouble(context, "Threshold", threshold, 0.3);
    StoreSparseDouble(context, "RMSLength", rmsLengthSeconds, 0.0);
    StoreSparseDouble(context, "PeakHold", peakHoldSeconds, 0.0);
    StoreSparseFlag(context, "TrueRMS", trueRms, true);
    // A tree without the key loads true hold off, although Reset turns it on.
    StoreSparseFlag(context, "TrueHold", trueHold, false);
    StoreSparseFlag(context, "LimitLevel", limitLevel, false);
    // The three modes are stored by name through the indexes above, not as numbers.
    StoreSparseName(context, "ReleaseTimeMode", releaseTimeMode, kReleaseTimeModeIndex, 0, 0);
    StoreSparseName(context, "AttackMode", attackMode, kLawModeIndex, kLawFast, kLawFast);
    StoreSparseName(context, "ReleaseMode", releaseMode, kLawModeIndex, kLawFast, kLawFast);
}

const char* YDynamicsSettings::GetReleaseTimeModeName(int32_t mode) noexcept
{
    // The range is checked before the table is read, so a negative or too large number does not
    // index it.
    return mode >= 0 && mode < kReleaseTimeModeCount ? kReleaseTimeModeNames[mode] : "";
}

const char* YDynamicsSettings::GetLawModeName(int32_t mode) noexcept
{
    return mode >= 0 && mode < kLawModeCount ? kLawModeNames[mode] : "";
}

} // namespace corvale
