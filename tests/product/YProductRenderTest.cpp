#include "ProductTestSupport.h"

#include "hosts/YHostQueryLock.h"
#include "support/TailMeasures.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <complex>
#include <optional>
#include <cstdlib>
#include <string>
#include <random>
#include <thread>
#include <utility>
#include <vector>

namespace corvale
{

using test::ProductRig;

namespace
{

using test::kChain;

// Block sizes from 1 to the set-up maximum, odd ones and the maximum among them.
std::vector<int32_t> VaryingSizes(int32_t count, int32_t largest)
{
    std::vector<int32_t> sizes;
    for (int32_t i = 0; i < count; ++i)
        sizes.push_back(i % 50 == 49 ? largest : 1 + (i * 37) % 97);
    return sizes;
}

bool AllFinite(const test::HostDriver& driver, int32_t n)
{
    for (int32_t c = 0; c < 2; ++c)
    {
        const float* out = driver.Output(c);
        for (int32_t i = 0; i < n; ++i)
        {
            if (!std::isfinite(out[i]))
                return false;
        }
    }
    return true;
}

// Channel 0 of length samples (a whole number of 480-sample blocks) after an impulse, with
// "DRY/WET" at dryWet: silence first, so that the ratio's ramp and the voices' tails are done.
std::vector<float> RenderImpulse(ProductRig& rig, double dryWet, int32_t length)
{
    test::HostDriver& driver = rig.driver;
    rig.SetMacro(2, dryWet);
    for (int32_t c = 0; c < 2; ++c)
        std::fill(driver.Input(c), driver.Input(c) + driver.capacity, 0.0f);
    for (int32_t i = 0; i < 200; ++i)
        driver.RunBlockHere(480);
    std::vector<float> output;
    for (int32_t block = 0; block < length / 480; ++block)
    {
        for (int32_t c = 0; c < 2; ++c)
        {
            std::fill(driver.Input(c), driver.Input(c) + driver.capacity, 0.0f);
            if (block == 0)
                driver.Input(c)[0] = 1.0f;
        }
        driver.RunBlockHere(480);
        output.insert(output.end(), driver.Output(0), driver.Output(0) + 480);
    }
    return output;
}

// Calls check with the normalised value of the named parameter of late generators 1 to 3 in each
// of the three reverbs ("Modulation - Depth" ...).
template <typename Check>
void EachLateGeneratorValue(ProductRig& rig, const char* what, const Check& check)
{
    for (const char* voice : {"Lumbrook 1", "Lumbrook 2", "Lumbrook 3"})
    {
        YAudioPlugin* reverb = rig.product->FindModule(YString(voice)).GetPlugin();
        for (const char* generator : {"1", "2", "3"})
        {
            const std::string name = std::string("Late reflections ") + generator + " - " + what;
            SCOPED_TRACE(std::string(voice) + " - " + name);
            const int32_t index = reverb->FindParameter(YString(name.c_str()));
            ASSERT_GE(index, 0);
            check(reverb->GetParameter(index)->GetNormalizedValue());
        }
    }
}

// Channel 0 of the fully wet product fed a steady 1 kHz tone: the 131,072 samples after a second.
std::vector<float> RenderWetTone(ProductRig& rig)
{
    constexpr int32_t kBlock = 480;
    constexpr int32_t kSettle = 48000;
    constexpr int32_t kLength = kSettle + 131072;
    test::HostDriver& driver = rig.driver;
    rig.SetMacro(2, 1.0);
    std::vector<float> output;
    for (int32_t at = 0; at < kLength; at += kBlock)
    {
        for (int32_t i = 0; i < kBlock; ++i)
        {
            const float x = 0.25f * float(std::sin(2.0 * 3.141592653589793 * 1000.0 * double(at + i) / 48000.0));
            driver.Input(0)[i] = x;
            driver.Input(1)[i] = x;
        }
        driver.RunBlockHere(kBlock);
        if (at >= kSettle)
            output.insert(output.end(), driver.Output(0), driver.Output(0) + kBlock);
    }
    output.resize(131072);
    return output;
}

// The share of the energy from 900 to 1,100 Hz that lies within 3 Hz of 1 kHz (Hann window): near
// 1 for a steady line, less the more its pitch wobbles.
double ToneLineShare(const std::vector<float>& signal)
{
    const size_t n = signal.size();
    std::vector<std::complex<double>> spectrum(n);
    for (size_t i = 0; i < n; ++i)
        spectrum[i] = signal[i] * (0.5 - 0.5 * std::cos(2.0 * 3.141592653589793 * double(i) / double(n)));
    tools::tail_detail::Transform(spectrum);
    const double binHz = 48000.0 / double(n);
    double inside = 0.0;
    double band = 0.0;
    for (size_t i = size_t(900.0 / binHz); i <= size_t(1100.0 / binHz); ++i)
    {
        const double power = std::norm(spectrum[i]);
        band += power;
        inside += std::fabs(double(i) * binHz - 1000.0) <= 3.0 ? power : 0.0;
    }
    return band > 0.0 ? inside / band : 0.0;
}

} // namespace

TEST(YProductRenderTest, EveryProcessorOfTheChainLoads)
{
    ProductRig rig;
    YXMLNode configuration;
    EXPECT_EQ(rig.product->ReadProcessorConfiguration(configuration), 0);
    for (const char* name : kChain)
        EXPECT_NE(rig.product->FindModule(YString(name)).GetPlugin(), nullptr) << name;
}

TEST(YProductRenderTest, RendersThroughEveryVoiceFiniteAndRealtimeClean)
{
    ProductRig rig;
    test::HostDriver& driver = rig.driver;
    // The crushers and saturators in, the ducking on, so that every processor of a voice works.
    rig.SetMacro(15, 1.0);
    rig.SetMacro(17, 0.7);
    rig.SetMacro(2, 0.5);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    bool finite = true;
    const auto feed = [&](int32_t, test::HostDriver& host) {
        for (int32_t c = 0; c < 2; ++c)
        {
            float* in = host.Input(c);
            for (int32_t i = 0; i < host.capacity; ++i)
                in[i] = noise(random);
        }
    };
    const std::vector<int32_t> sizes = VaryingSizes(1000, 512);
    for (const double mode : {0.0, 0.5, 1.0})
    {
        SCOPED_TRACE(mode);
        rig.SetMacro(16, mode);
        // The routing follows the processors' switches on the next GUI tick.
        driver.Tick();
        size_t block = 0;
        float change = 0.0f;
        driver.RunBlocks(sizes, 2, feed, [&](int32_t, test::HostDriver& host) {
            const int32_t n = sizes[block++];
            finite = finite && AllFinite(host, n);
            for (int32_t i = 0; i < n; ++i)
                change = std::max(change, std::fabs(host.Output(0)[i] - host.Input(0)[i]));
        });
        EXPECT_TRUE(driver.realtimeClean) << driver.realtimeReport;
        EXPECT_TRUE(finite);
        // The chain did work on the signal.
        EXPECT_GT(change, 1e-3f);
    }
}

TEST(YProductRenderTest, DryWetAtTheEndsGivesTheDryPathOrTheVoicesAlone)
{
    ProductRig rig;
    test::HostDriver& driver = rig.driver;
    const int32_t latency = rig.product->GetProcessingLatency();
    ASSERT_GE(latency, 0);
    ASSERT_LT(latency, 256);
    // 200 ms of output after an impulse: the reverbs' own predelay (80 ms) keeps their first
    // reflections out of the first 10 ms.
    const int32_t length = 9600;
    const auto render = [&](double dryWet) { return RenderImpulse(rig, dryWet, length); };

    const std::vector<float> dry = render(0.0);
    for (int32_t i = 0; i < length; ++i)
        EXPECT_NEAR(dry[size_t(i)], i == latency ? 1.0f : 0.0f, 1e-5f) << i;

    // Each voice's reverb alone, whichever "Mode" selects.
    for (const double mode : {0.0, 0.5, 1.0})
    {
        SCOPED_TRACE(mode);
        rig.SetMacro(16, mode);
        driver.Tick();
        const std::vector<float> wet = render(1.0);
        float early = 0.0f;
        float late = 0.0f;
        double energy = 0.0;
        for (int32_t i = 0; i < length; ++i)
        {
            float& peak = i < 480 ? early : late;
            peak = std::max(peak, std::fabs(wet[size_t(i)]));
            energy += double(wet[size_t(i)]) * wet[size_t(i)];
        }
        // No dry leak: what comes before the reflections is at most about a step of the voices'
        // 12-bit crusher (2^-11), which rounds their faintest first samples.
        EXPECT_LT(early, 2e-3f);
        EXPECT_GT(late, 1e-4f);
        // The tail carries energy of the order of the impulse's (about -6 to -9 dB in 200 ms), not a
        // trace of it: a voice's filter cut at its floor left about -37 dB.
        EXPECT_GT(energy, 0.03);
    }
}

// The state as created sounds as its knobs read: the first wet sample comes at the predelay
// "Predelay" shows (its reverbs' early reflections start with it).
TEST(YProductRenderTest, TheWetSignalStartsAtTheShownPredelay)
{
    ProductRig rig;
    YMultiParameter& predelay = *rig.product->GetMultiParameter(0);
    const std::string shown = test::Plain(predelay.GetValueText(predelay.GetCurrentValue()));
    // "80 ms", "80.0 ms" or "0.08 s".
    double milliseconds = std::atof(shown.c_str());
    if (shown.find("ms") == std::string::npos)
        milliseconds *= 1000.0;
    ASSERT_GT(milliseconds, 30.0) << shown;

    const int32_t length = int32_t(std::ceil((milliseconds + 40.0) * 48.0 / 480.0)) * 480;
    const std::vector<float> wet = RenderImpulse(rig, 1.0, length);
    float peak = 0.0f;
    for (const float sample : wet)
        peak = std::max(peak, std::fabs(sample));
    ASSERT_GT(peak, 1e-3f);
    int32_t onset = 0;
    while (onset < length && std::fabs(wet[size_t(onset)]) < 0.01f * peak)
        ++onset;
    const double onsetMilliseconds = (onset - rig.product->GetProcessingLatency()) / 48.0;
    EXPECT_GE(onsetMilliseconds, milliseconds - 0.5) << shown;
    EXPECT_LE(onsetMilliseconds, milliseconds + 10.0) << shown;
}

// "Mod Frequency" sets the modulation rate of every late generator of every reverb, whose depth
// "Lush" sets: with the modulation on, the sound follows the rate.
TEST(YProductRenderTest, ModFrequencyDrivesTheLateGeneratorsModulationRate)
{
    ProductRig rig;
    ASSERT_EQ(test::Plain(rig.product->GetMultiParameter(8)->name), "Mod Frequency");
    ASSERT_EQ(test::Plain(rig.product->GetMultiParameter(12)->name), "Lush");
    const auto each = [&](const char* what, const auto& check) { EachLateGeneratorValue(rig, what, check); };
    rig.SetMacro(12, 1.0);
    each("Modulation - Modulation", [](double v) { EXPECT_GE(v, 0.5); });
    // At its lowest the rate is the late generators' own default, 0.2 Hz (0.01 Hz, one swing in
    // 100 s, would leave the modulation standing still at the macro's default).
    rig.SetMacro(8, 0.0);
    each("Modulation - Rate", [](double v) { EXPECT_NEAR(v, std::log10(0.2 / 0.01) / 3.0, 1e-9); });
    const std::vector<float> slow = RenderImpulse(rig, 1.0, 9600);

    rig.SetMacro(8, 1.0);
    each("Modulation - Rate", [](double v) { EXPECT_NEAR(v, 1.0, 1e-9); });
    const std::vector<float> fast = RenderImpulse(rig, 1.0, 9600);
    double difference = 0.0;
    double energy = 0.0;
    for (size_t i = 0; i < slow.size(); ++i)
    {
        difference += double(fast[i] - slow[i]) * (fast[i] - slow[i]);
        energy += double(slow[i]) * slow[i];
    }
    // Audibly apart: the difference carries more than a hundredth of the tail's energy.
    EXPECT_GT(difference, 0.01 * energy);
}

// "LR Modulation" and "Lush" both set the late generators' modulation depth, neither overwriting
// the other whichever moves last: the depth is l + m - l m (Lush l, LR Modulation m), and either
// above 0 switches the modulation on. Saved and loaded as set.
TEST(YProductRenderTest, LRModulationAndLushTogetherSetTheLateModulationDepth)
{
    ASSERT_EQ(test::Plain(ProductRig().product->GetMultiParameter(7)->name), "LR Modulation");
    struct Case
    {
        double lrModulation;
        double lush;
        double depth;
        bool on;
    };
    const Case cases[] = {{0.0, 0.0, 0.0, false}, {1.0, 0.0, 1.0, true},   {0.01, 0.0, 0.01, true},
                          {0.0, 0.3, 0.3, true},  {0.3, 0.5, 0.65, true}, {0.0, 1.0, 1.0, true}};
    for (const bool lushFirst : {false, true})
    {
        ProductRig rig;
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "LR Modulation " << c.lrModulation << ", Lush " << c.lush
                                            << (lushFirst ? ", Lush set first" : ""));
            rig.SetMacro(lushFirst ? 12 : 7, lushFirst ? c.lush : c.lrModulation);
            rig.SetMacro(lushFirst ? 7 : 12, lushFirst ? c.lrModulation : c.lush);
            EachLateGeneratorValue(rig, "Modulation - Depth", [&](double v) { EXPECT_NEAR(v, c.depth, 1e-9); });
            EachLateGeneratorValue(rig, "Modulation - Modulation", [&](double v) { EXPECT_EQ(v >= 0.5, c.on); });
        }
    }

    ProductRig saved;
    saved.SetMacro(7, 0.6);
    saved.SetMacro(12, 0.2);
    ProductRig loaded;
    ASSERT_TRUE(loaded.LoadChunk(saved.SaveChunk()));
    EXPECT_NEAR(loaded.product->GetMultiParameter(7)->value.GetNormalizedValue(), 0.6, 1e-6);
    EachLateGeneratorValue(loaded, "Modulation - Depth", [](double v) { EXPECT_NEAR(v, 0.68, 1e-6); });
    EachLateGeneratorValue(loaded, "Modulation - Modulation", [](double v) { EXPECT_GE(v, 0.5); });
}

// At the default "Mod Frequency" the late modulation is heard: a steady tone through the wet path
// keeps its line with both macros at 0 and wobbles in pitch with "LR Modulation" or "Lush" up.
TEST(YProductRenderTest, LRModulationAndLushMoveTheWetToneAtTheDefaultRate)
{
    struct Case
    {
        int32_t macro;
        double value;
        bool moves;
    };
    for (const Case& c : {Case{7, 0.0, false}, Case{7, 1.0, true}, Case{12, 1.0, true}})
    {
        SCOPED_TRACE(testing::Message() << "macro " << c.macro << " at " << c.value);
        ProductRig rig;
        rig.SetMacro(c.macro, c.value);
        const double share = ToneLineShare(RenderWetTone(rig));
        if (c.moves)
        {
            EXPECT_LT(share, 0.9);
        }
        else
        {
            EXPECT_GT(share, 0.97);
        }
    }
}

} // namespace corvale

namespace corvale
{

TEST(YProductRenderTest, HostAutomationOfTheMacrosStaysRealtimeClean)
{
    ProductRig rig;
    test::HostDriver& driver = rig.driver;
    const std::vector<int32_t> sizes = VaryingSizes(1000, 512);
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < driver.capacity; ++i)
            driver.Input(c)[i] = float(std::sin(0.01 * i)) * 0.3f;
    // The public macros move now and then from the host's audio thread, the ones that reach the
    // reverbs' delay lengths ("Predelay", "Decay", "LR Size", "LR Predelay", "LR Damp") included.
    // Left out: "Mode", whose voices follow on the GUI tick.
    const std::vector<int32_t> macros = {0, 1, 9, 10, 11, 2, 3, 4, 5, 6, 7, 8, 12, 13, 14, 15, 17, 18, 19, 20};
    // Meanwhile two host threads ask for every host parameter's value, text, unit and name, as the
    // adapters answer them.
    std::atomic<bool> done{false};
    std::atomic<int64_t> answered{0};
    YProductPlugin* product = rig.product;
    const auto ask = [&] {
        while (!done.load())
        {
            for (int32_t index = 0; index < product->GetAutomatableCount() && !done.load(); ++index)
            {
                YHostQueryLock hold(product);
                const YParameter* parameter = hold.IsHeld() ? product->GetParameter(index) : nullptr;
                if (parameter == nullptr)
                    continue;
                const double value = parameter->GetShownNormalizedValue();
                EXPECT_TRUE(value >= 0.0 && value <= 1.0) << index;
                parameter->NormalizedToText(value);
                parameter->GetUnitText();
                product->GetHostParameterName(index, false);
                answered.fetch_add(1);
            }
        }
    };
    std::thread first(ask);
    std::thread second(ask);
    while (answered.load() < 100)
        std::this_thread::yield();
    driver.RunBlocks(sizes, 2, [&macros](int32_t block, test::HostDriver& host) {
        const int32_t index = macros[size_t(block) % macros.size()];
        host.Automate(0, index, double((block * 7) % 11) / 10.0);
    });
    done.store(true);
    first.join();
    second.join();
    EXPECT_TRUE(driver.realtimeClean) << driver.realtimeReport;
    // The host reads back what it automated last.
    const int32_t last = macros[size_t(sizes.size() - 1) % macros.size()];
    YHostQueryLock hold(product);
    EXPECT_NEAR(product->GetParameter(last)->GetShownNormalizedValue(),
                product->GetParameter(last)->GetNormalizedValue(), 1e-9);
}

namespace
{

// Channel 0 of the fully wet product rendered offline from steady noise in blocks of 256, "Mode"
// (host index 16) moved by the host at sample 100 of the blocks the switches name; with ticks a GUI
// tick runs after every block, as a GUI thread may at any time.
std::vector<float> RenderModeSwitches(const std::vector<std::pair<int32_t, double>>& switches, int32_t blocks,
                                      bool ticks)
{
    ProductRig rig;
    test::HostDriver& driver = rig.driver;
    driver.Configure(48000.0, 2, 512, true);
    rig.SetMacro(2, 1.0);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    std::vector<float> output;
    for (int32_t block = 0; block < blocks; ++block)
    {
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < 256; ++i)
                driver.Input(c)[i] = noise(random);
        for (const auto& [at, value] : switches)
        {
            if (at == block)
                driver.Automate(100, 16, value);
        }
        driver.RunBlockHere(256);
        output.insert(output.end(), driver.Output(0), driver.Output(0) + 256);
        if (ticks)
            driver.Tick();
    }
    return output;
}

double Energy(const std::vector<float>& signal, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to && i < signal.size(); ++i)
        sum += double(signal[i]) * double(signal[i]);
    return sum;
}

} // namespace

TEST(YProductRenderTest, AModeSwitchIsHeardAtItsSampleOfflineWhateverTheGuiThreadDoes)
{
    // Each bank in turn, held for a second and a bit.
    const std::vector<std::pair<int32_t, double>> switches = {{40, 0.5}, {240, 1.0}, {440, 0.0}};
    constexpr int32_t kBlocks = 640;
    const std::vector<float> untouched = RenderModeSwitches(switches, kBlocks, false);
    const std::vector<float> ticked = RenderModeSwitches(switches, kBlocks, true);
    ASSERT_EQ(untouched.size(), ticked.size());
    size_t firstDifference = untouched.size();
    for (size_t i = 0; i < untouched.size() && firstDifference == untouched.size(); ++i)
    {
        if (untouched[i] != ticked[i])
            firstDifference = i;
    }
    EXPECT_EQ(firstDifference, untouched.size()) << "first difference at sample " << firstDifference;
    // Every switch's voice is heard from 100 ms after it at about the first voice's level: neither
    // silence nor the input let through a voice the routing left out.
    const double before = Energy(untouched, 20 * 256, 40 * 256);
    ASSERT_GT(before, 1.0);
    for (const auto& [at, value] : switches)
    {
        SCOPED_TRACE(value);
        const size_t from = size_t(at) * 256 + 100;
        const double after = Energy(untouched, from + 4800, from + 4800 + 20 * 256);
        EXPECT_GT(after, 0.25 * before);
        EXPECT_LT(after, 4.0 * before);
    }
}

TEST(YProductRenderTest, HostAutomationOfModeStaysRealtimeClean)
{
    ProductRig rig;
    test::HostDriver& driver = rig.driver;
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < driver.capacity; ++i)
            driver.Input(c)[i] = float(std::sin(0.01 * i)) * 0.3f;
    const std::vector<int32_t> sizes(300, 256);
    driver.RunBlocks(sizes, 2, [](int32_t block, test::HostDriver& host) {
        if (block % 50 == 10)
            host.Automate(100, 16, double(block / 50 % 3) / 2.0);
    });
    EXPECT_TRUE(driver.realtimeClean) << driver.realtimeReport;
}


namespace
{

// Whether a multiparameter of the reverb still owes its propagation: "Mod range" (Param 26) or
// "Modulation" (Param 47), the ones "LR Modulation" and "Lush" reach.
bool ModulationMacrosWait(ProductRig& rig, const char* voice)
{
    YAudioPlugin* reverb = rig.product->FindModule(YString(voice)).GetPlugin();
    return reverb->GetMultiParameter(25)->IsPropagationPending() ||
           reverb->GetMultiParameter(46)->IsPropagationPending();
}

// Channel 0 of the fully wet product rendered offline from steady noise in blocks of 32, one
// sub-block each: "Lush" (host index 12) and "LR Modulation" (7) move at sample 5 of block 20, by
// the host inside that block (inBlock) or by the editor between two pieces of it, and "Mode" (16)
// goes to the value at sample 10 of block modeBlock. waited, when given, receives whether the
// second and third reverbs owed the macros' propagation after block 20; that render runs in real
// time, under the realtime checker from block 10 on.
std::vector<float> RenderModulationMacrosThenMode(bool inBlock, int32_t modeBlock, double mode,
                                                  std::vector<bool>* waited = nullptr)
{
    constexpr int32_t kBlock = 32;
    constexpr int32_t kMoveBlock = 20;
    constexpr int32_t kMoveAt = 5;
    ProductRig rig;
    test::HostDriver& driver = rig.driver;
    driver.Configure(48000.0, 2, 512, waited == nullptr);
    rig.SetMacro(2, 1.0);
    std::optional<test::YRealtimeChecker> checker;
    std::mt19937 random(5);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    std::vector<float> output;
    output.reserve(800 * kBlock);
    float block[2][kBlock];
    // Runs samples from..to of the block as one host block.
    const auto run = [&](int32_t from, int32_t to) {
        for (int32_t c = 0; c < 2; ++c)
            std::copy(block[c] + from, block[c] + to, driver.Input(c));
        driver.RunBlockHere(to - from);
        output.insert(output.end(), driver.Output(0), driver.Output(0) + (to - from));
    };
    for (int32_t at = 0; at < 800; ++at)
    {
        for (int32_t c = 0; c < 2; ++c)
            for (float& x : block[c])
                x = noise(random);
        if (at == 10 && waited != nullptr)
            checker.emplace();
        if (at != kMoveBlock || inBlock)
        {
            if (at == kMoveBlock)
            {
                const test::YRealtimeChecker::YPause pause;
                driver.Automate(kMoveAt, 12, 0.8);
                driver.Automate(kMoveAt, 7, 0.3);
            }
            if (at == modeBlock)
                driver.Automate(10, 16, mode);
            run(0, kBlock);
        }
        else
        {
            run(0, kMoveAt);
            rig.SetMacro(12, 0.8);
            rig.SetMacro(7, 0.3);
            if (at == modeBlock)
                driver.Automate(10 - kMoveAt, 16, mode);
            run(kMoveAt, kBlock);
        }
        if (at == kMoveBlock && waited != nullptr)
        {
            const test::YRealtimeChecker::YPause pause;
            *waited = {ModulationMacrosWait(rig, "Lumbrook 2"), ModulationMacrosWait(rig, "Lumbrook 3")};
        }
    }
    if (checker)
    {
        EXPECT_REALTIME_CLEAN(*checker);
    }
    // Every reverb holds the depth both macros set, l + m - l m.
    EachLateGeneratorValue(rig, "Modulation - Depth", [](double v) { EXPECT_NEAR(v, 0.86, 1e-9); });
    EXPECT_FALSE(ModulationMacrosWait(rig, "Lumbrook 2"));
    EXPECT_FALSE(ModulationMacrosWait(rig, "Lumbrook 3"));
    return output;
}

} // namespace

// A macro moved by the host inside a block sets the reverbs "Mode" has switched off in the blocks
// after it, one a block; a voice switched on before it is caught up, or after, sounds to the bit
// as if the move had reached it at once.
TEST(YProductRenderTest, AVoiceSwitchedOffTakesTheModulationMacrosMovedInABlockAsIfAtOnce)
{
    std::vector<bool> waited;
    RenderModulationMacrosThenMode(true, -1, 0.0, &waited);
    // After the move's block the third voice still waits: the second is caught up in that
    // block, the third in the next one.
    EXPECT_FALSE(waited[0]);
    EXPECT_TRUE(waited[1]);
    for (const double mode : {0.5, 1.0})
    {
        for (const int32_t modeBlock : {20, 21, 22, 100})
        {
            SCOPED_TRACE(testing::Message() << "Mode " << mode << " at block " << modeBlock);
            const std::vector<float> moved = RenderModulationMacrosThenMode(true, modeBlock, mode);
            const std::vector<float> atOnce = RenderModulationMacrosThenMode(false, modeBlock, mode);
            ASSERT_EQ(moved.size(), atOnce.size());
            size_t firstDifference = moved.size();
            for (size_t i = 0; i < moved.size() && firstDifference == moved.size(); ++i)
            {
                if (std::bit_cast<uint32_t>(moved[i]) != std::bit_cast<uint32_t>(atOnce[i]))
                    firstDifference = i;
            }
            EXPECT_EQ(firstDifference, moved.size()) << "first difference at sample " << firstDifference;
        }
    }
}

TEST(YProductRenderTest, MovingLRSizeOverItsRangeStaysRealtimeClean)
{
    ProductRig rig;
    test::HostDriver& driver = rig.driver;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    // "LR Size" (host index 9) jumps between its ends and across the range, each value held until
    // it has landed, then sweeps in small steps faster than it lands; the late lines are full of
    // noise, so every change stretches what they hold.
    std::vector<double> values = {1.0, 0.0, 1.0, 0.5, 0.05, 0.95, 0.0, 0.73, 0.27, 1.0};
    constexpr int32_t kHeldBlocks = 40;
    constexpr int32_t kSweepSteps = 50;
    std::vector<int32_t> sizes = VaryingSizes(int32_t(values.size()) * kHeldBlocks + kSweepSteps * 2 + kHeldBlocks, 512);
    bool finite = true;
    size_t block = 0;
    double last = 0.0;
    driver.RunBlocks(
        sizes, 2,
        [&](int32_t at, test::HostDriver& host) {
            for (int32_t c = 0; c < 2; ++c)
                for (int32_t i = 0; i < host.capacity; ++i)
                    host.Input(c)[i] = noise(random);
            const int32_t held = int32_t(values.size()) * kHeldBlocks;
            if (at < held && at % kHeldBlocks == 0)
                last = values[size_t(at / kHeldBlocks)];
            else if (at >= held && at < held + kSweepSteps * 2 && (at - held) % 2 == 0)
                last = double((at - held) / 2) / double(kSweepSteps - 1);
            else
                return;
            host.Automate(0, 9, last);
        },
        [&](int32_t, test::HostDriver& host) { finite = finite && AllFinite(host, sizes[block++]); });
    EXPECT_TRUE(driver.realtimeClean) << driver.realtimeReport;
    EXPECT_TRUE(finite);
    EXPECT_DOUBLE_EQ(last, 1.0);
    EachLateGeneratorValue(rig, "Size", [](double value) { EXPECT_NEAR(value, 1.0, 1e-6); });
}

// Digital silence in is digital silence out from the first sample, "12 bit" off and on (the bit
// crushers' coding gives silence a sample of its own, which their DC blockers answer): fresh, after
// a resume that follows sound and after a set-up at another rate. First blocks of 256, then blocks
// of every size, under the realtime checker.
TEST(YProductRenderTest, SilenceInIsSilenceOutFromTheFirstSample)
{
    for (const double twelveBit : {0.0, 1.0})
    {
        SCOPED_TRACE(twelveBit);
        ProductRig rig;
        test::HostDriver& driver = rig.driver;
        rig.SetMacro(15, twelveBit);
        std::mt19937 random(3);
        std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
        const auto sound = [&] {
            for (int32_t block = 0; block < 100; ++block)
            {
                for (int32_t c = 0; c < 2; ++c)
                    for (int32_t i = 0; i < 480; ++i)
                        driver.Input(c)[i] = noise(random);
                driver.RunBlockHere(480);
            }
        };
        std::vector<int32_t> sizes(10, 256);
        const std::vector<int32_t> varying = VaryingSizes(1000, 512);
        sizes.insert(sizes.end(), varying.begin(), varying.end());
        const auto expectSilence = [&](const char* when) {
            SCOPED_TRACE(when);
            for (int32_t c = 0; c < 2; ++c)
                std::fill(driver.Input(c), driver.Input(c) + driver.capacity, 0.0f);
            int64_t sample = 0;
            int64_t firstSound = -1;
            float loudest = 0.0f;
            size_t block = 0;
            driver.RunBlocks(sizes, 2, nullptr, [&](int32_t, test::HostDriver& host) {
                const int32_t n = sizes[block++];
                for (int32_t c = 0; c < 2; ++c)
                    for (int32_t i = 0; i < n; ++i)
                    {
                        const float value = host.Output(c)[i];
                        if (value != 0.0f && firstSound < 0)
                            firstSound = sample + i;
                        loudest = std::max(loudest, std::fabs(value));
                    }
                sample += n;
            });
            EXPECT_TRUE(driver.realtimeClean) << driver.realtimeReport;
            EXPECT_EQ(firstSound, -1) << "loudest " << loudest;
        };
        expectSilence("fresh");
        sound();
        driver.host.UpdateSetup(false);
        expectSilence("after a resume");
        sound();
        driver.Configure(44100.0, 2, 512);
        expectSilence("after a set-up at 44.1 kHz");
    }
}

} // namespace corvale
