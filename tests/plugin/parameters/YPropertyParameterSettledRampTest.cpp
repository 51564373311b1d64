#include "plugin/parameters/YLinearGainParameter.h"
#include "plugin/parameters/YPropertyParameter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace corvale
{
namespace settled_ramp_test
{
namespace
{

// A parameter kind with its settled mark in view.
template <typename Parameter>
class Probe : public Parameter
{
public:
    bool IsMarkedSettled() const noexcept { return this->rampSettled != 0; }
};

bool SameBits(double x, double y) { return std::memcmp(&x, &y, sizeof(double)) == 0; }

// Runs one sequence of edits and ramp queries on two equal parameters: the tested one keeps its
// settled mark; the reference loses it before every query (writing its own last value back
// changes nothing else), so it always takes the full computation. Every answer must be the
// same bit for bit, and so must the settled gain the block helpers take without asking.
// Answers how many queries the tested one answered from the mark; settledGains counts the gain
// queries the settled gain answered.
template <typename Parameter>
int32_t CompareWithUnmarked(double minimum, double maximum, double defaultValue, int32_t span, bool bound,
                            int32_t* settledGains = nullptr)
{
    Probe<Parameter> tested;
    Probe<Parameter> reference;
    double testedField = defaultValue;
    double referenceField = defaultValue;
    for (Probe<Parameter>* parameter : {&tested, &reference})
    {
        parameter->property.SetRange(minimum, maximum);
        parameter->property.SetDefault(defaultValue);
        parameter->Setup(nullptr, "P", "P", "");
        if (bound)
            parameter->BindApplied(parameter == &tested ? &testedField : &referenceField);
        parameter->SyncAppliedValue();
        parameter->SetRampSpan(span);
    }
    // The values edits move to: the default (often the law's unity), ends and in between.
    const double positions[] = {tested.GetDefaultNormalizedValue(), 0.0, 1.0, 0.3, 0.71};
    uint32_t seed = 7;
    int32_t answeredFromMark = 0;
    for (int32_t step = 0; step < 4000; ++step)
    {
        seed = seed * 1664525u + 1013904223u;
        const uint32_t choice = (seed >> 8) % 16;
        const double position = positions[(seed >> 16) % 5];
        const int32_t length = int32_t(1 + (seed >> 20) % 40);
        SCOPED_TRACE(std::to_string(step) + " choice " + std::to_string(choice));
        // Mostly queries, so that settled stretches come up between the edits.
        if (choice == 0)
        {
            tested.ApplyNormalizedValue(position);
            reference.ApplyNormalizedValue(position);
        }
        else if (choice == 1)
        {
            const double value = minimum + (maximum - minimum) * position;
            tested.SetLastValue(value);
            reference.SetLastValue(value);
        }
        else if (choice == 2)
        {
            tested.ResetRamp();
            reference.ResetRamp();
        }
        else if (choice == 3 && bound)
        {
            // The owner of a bound value writes it without the parameter.
            testedField = minimum + (maximum - minimum) * position;
            referenceField = testedField;
        }
        else if (choice == 4)
        {
            // A set-up gives the same span again.
            tested.SetRampSpan(span);
            reference.SetRampSpan(span);
        }
        else
        {
            answeredFromMark += tested.IsMarkedSettled() ? 1 : 0;
            reference.SetLastValue(reference.GetLastValue());
            double testedStart = 0.0, testedStep = 0.0, referenceStart = 0.0, referenceStep = 0.0;
            if (choice % 3 == 0)
            {
                EXPECT_EQ(tested.GetRampSamplesLeft(), reference.GetRampSamplesLeft());
                continue;
            }
            bool testedMoves = false;
            bool referenceMoves = false;
            if (choice % 3 == 1)
            {
                testedMoves = tested.TakeValueRamp(length, testedStart, testedStep);
                referenceMoves = reference.TakeValueRamp(length, referenceStart, referenceStep);
            }
            else
            {
                double settledGain = 0.0;
                const bool settled = tested.GetSettledGain(settledGain);
                testedMoves = tested.GetGainRamp(length, testedStart, testedStep, 0.75);
                referenceMoves = reference.GetGainRamp(length, referenceStart, referenceStep, 0.75);
                if (settled)
                {
                    EXPECT_FALSE(referenceMoves);
                    EXPECT_TRUE(SameBits(settledGain * 0.75, referenceStart)) << settledGain << " " << referenceStart;
                    EXPECT_TRUE(SameBits(0.0, referenceStep));
                    if (settledGains != nullptr)
                        ++*settledGains;
                }
            }
            EXPECT_EQ(testedMoves, referenceMoves);
            EXPECT_TRUE(SameBits(testedStart, referenceStart)) << testedStart << " " << referenceStart;
            EXPECT_TRUE(SameBits(testedStep, referenceStep)) << testedStep << " " << referenceStep;
        }
    }
    return answeredFromMark;
}

// A settled ramp answers from its mark, also after a set-up gives it the same span again, and
// every edit, last-value write, ramp reset or write of a bound value brings the full computation
// back: the answers equal an unmarked twin's bit for bit, with and without a ramp span, for the gain laws
// (decibels, root, linear) and a plain number.
TEST(YPropertyParameterSettledRampTest, AMarkedParameterAnswersAsAnUnmarkedTwin)
{
    for (const int32_t span : {0, 24})
    {
        SCOPED_TRACE(span);
        // The gain laws' settled gains come up (a plain number has no law: it never knows one).
        int32_t settledGains[5] = {};
        EXPECT_GT((CompareWithUnmarked<YDecibelParameter>(-24.0, 12.0, 0.0, span, false, &settledGains[0])), 100);
        EXPECT_GT((CompareWithUnmarked<YDecibelParameter>(-24.0, 12.0, -6.0, span, false, &settledGains[1])), 100);
        EXPECT_GT((CompareWithUnmarked<YGainParameter>(0.0, 2.0, 1.0, span, false, &settledGains[2])), 100);
        EXPECT_GT((CompareWithUnmarked<YLinearGainParameter>(0.0, 4.0, 1.0, span, false, &settledGains[3])), 100);
        EXPECT_GT((CompareWithUnmarked<YNumberParameter>(0.0, 1.0, 0.5, span, false, &settledGains[4])), 100);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_GT(settledGains[i], 20) << i;
        EXPECT_EQ(settledGains[4], 0);
        // A bound value is never taken as settled.
        EXPECT_EQ((CompareWithUnmarked<YDecibelParameter>(-24.0, 12.0, 0.0, span, true)), 0);
    }
}

} // namespace
} // namespace settled_ramp_test
} // namespace corvale
