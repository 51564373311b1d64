/*
 * Checks the float and double real FFTs, then the framers built on them, against slow reference
 * results worked out in the tests themselves. A seeded random signal goes through both a transform
 * and a long double DFT, and the two are compared in the packed layout, where the Nyquist bin
 * takes the slot of the always-zero imaginary part of DC. Later tests cover sharing, copying and
 * moving of plans, the inverse scaling, rejected sizes, and the same transforms at each
 * instruction-set level. The framer tests push samples block by block and check when frames run
 * and what they hold. The spectral processor must give back its input delayed by one frame, since
 * a size and overlap take effect there only after Setup.
 */
#include "dsp/spectral/YFFT.h"
#include "dsp/spectral/YFFTDouble.h"

#include "core/YException.h"

#include "dsp/KernelTestSupport.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

namespace corvale
{
namespace fft_test
{
namespace
{

// Draws in double and narrows afterwards, so one seed gives the float and the double tests the
// same signal up to rounding, and a failure repeats on the next run.
template <typename T>
std::vector<T> RandomSignal(int32_t n, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<T> result(static_cast<size_t>(n));
    for (auto& x : result)
        x = static_cast<T>(value(random));
    return result;
}

// The packed spectrum of x by the textbook DFT in long double.
std::vector<long double> NaivePackedDft(const std::vector<long double>& x)
{
    // Expects at least one sample, because slot 0 is written without a check. For n = 8 the result
    // is DC, Nyquist, Re1, Im1, Re2, Im2, Re3, Im3.
    const size_t n = x.size();
    std::vector<std::complex<long double>> bins(n / 2 + 1);
    for (size_t k = 0; k <= n / 2; ++k)
        for (size_t t = 0; t < n; ++t)
        {
            // Reducing k * t modulo n in integers keeps the angle within one turn, so the
            // reference loses no accuracy to large arguments. With n = 8, k = 3 and t = 5 the
            // product 15 becomes 7.
            const long double angle = -2.0L * std::numbers::pi_v<long double> * static_cast<long double>((k * t) % n) / n;
            bins[k] += x[t] * std::complex<long double>(std::cos(angle), std::sin(angle));
        }
    std::vector<long double> packed(n);
    packed[0] = bins[0].real();
    // A single sample has only the DC bin, and slot 1 would lie past the end of the vector.
    if (n >= 2)
        packed[1] = bins[n / 2].real();
    // Runs no step for n = 1 and n = 2, where DC and Nyquist are the whole spectrum.
    for (size_t k = 1; k < n / 2; ++k)
    {
        packed[2 * k] = bins[k].real();
        packed[2 * k + 1] = bins[k].imag();
    }
    return packed;
}

// Ties a transform class to its sample type, since a typed test takes just one type parameter.
template <typename Transform, typename Value>
struct Precision
{
    using Fft = Transform;
    using T = Value;
};

using FloatFft = Precision<YFFT, float>;
using DoubleFft = Precision<YFFTDouble, double>;

// Tolerance gives 2e-6 * 512 + 1e-6, about 1.03e-3, for float at n = 512, and about 2e-12 for
// double. It suits values of the order of the input; tests whose results are scaled by n multiply
// it by that factor.
template <typename P>
class YRealFFTTest : public testing::Test
{
protected:
    using Fft = typename P::Fft;
    using T = typename P::T;
    // Rounding grows with the size; the bound is generous for float and tight for double.
    static double Tolerance(int32_t n) { return (sizeof(T) == 4 ? 2e-6 : 4e-15) * n + 1e-6 * (sizeof(T) == 4); }
};

using Precisions = testing::Types<FloatFft, DoubleFft>;
TYPED_TEST_SUITE(YRealFFTTest, Precisions);

TYPED_TEST(YRealFFTTest, ForwardMatchesTheNaiveDftInPackedLayout)
{
    using T = typename TestFixture::T;
    for (int32_t n : {1, 2, 4, 8, 16, 64, 512})
    {
        // Names the size in every failure message, since all sizes share the same assertions.
        SCOPED_TRACE(n);
        typename TestFixture::Fft fft;
        fft.SetSize(n);
        const std::vector<T> x = RandomSignal<T>(n, 7u + n);
        const std::vector<long double> expected = NaivePackedDft(std::vector<long double>(x.begin(), x.end()));

        std::vector<T> inPlace = x;
        fft.Forward(inPlace.data());
        // Out of place from a buffer of another alignment.
        std::vector<T> shifted(n + 1), out(n + 1);
        // Starting one element into each vector moves the data off the alignment of the vector's
        // own start; element 0 of both is padding.
        std::copy(x.begin(), x.end(), shifted.begin() + 1);
        fft.Forward(shifted.data() + 1, out.data() + 1);
        // Only the in-place result is measured against the reference. The out-of-place one must
        // equal it exactly, so neither the alignment nor the choice of buffers may change a single
        // rounding.
        for (int32_t i = 0; i < n; ++i)
        {
            EXPECT_NEAR(inPlace[i], static_cast<double>(expected[i]), TestFixture::Tolerance(n)) << "at " << i;
            EXPECT_EQ(out[i + 1], inPlace[i]) << "at " << i;
        }
        // The out-of-place form must leave its input as it was.
        EXPECT_EQ(std::vector<T>(shifted.begin() + 1, shifted.end()), x);
    }
}

// Transforms of one size share their pass table and FFTW plans: they outlive every transform but
// the last that holds them, whichever order they go in, and are made again for the next one.
TYPED_TEST(YRealFFTTest, TransformsOfOneSizeKeepTheirSharedTableAndPlansAsOthersGo)
{
    using T = typename TestFixture::T;
    using Fft = typename TestFixture::Fft;
    constexpr int32_t n = 64;
    const std::vector<T> x = RandomSignal<T>(n, 5u);
    const std::vector<long double> expected = NaivePackedDft(std::vector<long double>(x.begin(), x.end()));
    // Runs a round trip on a fresh copy of x, so the calls do not depend on one another. The
    // inverse is compared with x itself, which holds because a default-constructed transform
    // scales its inverse. A failed ASSERT leaves only this lambda, not the test.
    const auto expectForward = [&](Fft& fft) {
        std::vector<T> data = x;
        fft.Forward(data.data());
        for (int32_t i = 0; i < n; ++i)
            ASSERT_NEAR(data[i], static_cast<double>(expected[i]), TestFixture::Tolerance(n)) << "at " << i;
        fft.Inverse(data.data());
        for (int32_t i = 0; i < n; ++i)
            ASSERT_NEAR(data[i], x[i], TestFixture::Tolerance(n)) << "back at " << i;
    };
    auto first = std::make_unique<Fft>();
    Fft second;
    first->SetSize(n);
    second.SetSize(n);
    // The transform that was set up first goes first, so second must keep the shared data alive by
    // itself.
    first.reset();
    expectForward(second);
    // Moved to another size and back: it lets go of the table and takes it anew.
    second.SetSize(2 * n);
    second.SetSize(n);
    expectForward(second);
    // The move takes over the hold on the shared data, and second no longer counts as a holder.
    Fft moved(std::move(second));
    expectForward(moved);
    // With first destroyed, second moved from and moved now at 128, nothing holds size 64 any
    // more, so later has to have its table and plans made again.
    moved.SetSize(2 * n);
    Fft later;
    later.SetSize(n);
    expectForward(later);
}

TYPED_TEST(YRealFFTTest, InverseRoundTripsWithAndWithoutScaling)
{
    using T = typename TestFixture::T;
    for (int32_t n : {1, 2, 8, 256, 4096})
    {
        SCOPED_TRACE(n);
        const std::vector<T> x = RandomSignal<T>(n, 99u + n);
        for (bool scaled : {true, false})
        {
            SCOPED_TRACE(scaled);
            typename TestFixture::Fft fft(scaled);
            fft.SetSize(n);
            std::vector<T> data = x;
            fft.Forward(data.data());
            // Kept aside because the in-place inverse on the next line overwrites data, and the
            // out-of-place check needs the same spectrum.
            std::vector<T> spectrum = data;
            fft.Inverse(data.data());
            // Without scaling a forward and inverse pair multiplies the signal by n: at n = 256 a
            // sample of 0.5 comes back as 128. The tolerance grows by the same factor.
            const double factor = scaled ? 1.0 : n;
            for (int32_t i = 0; i < n; ++i)
                ASSERT_NEAR(data[i], x[i] * factor, TestFixture::Tolerance(n) * factor) << "at " << i;

            // Out of place into a buffer of another alignment; the spectrum stays as it was.
            std::vector<T> out(n + 1);
            const std::vector<T> spectrumBefore = spectrum;
            fft.Inverse(spectrum.data(), out.data() + 1);
            EXPECT_EQ(spectrum, spectrumBefore);
            // Exact equality again: the in-place and out-of-place inverses must round alike.
            for (int32_t i = 0; i < n; ++i)
                ASSERT_EQ(out[i + 1], data[i]) << "at " << i;
        }
    }
}

TYPED_TEST(YRealFFTTest, ChangingTheScalingFlagAloneTakesEffect)
{
    using T = typename TestFixture::T;
    typename TestFixture::Fft fft(true);
    fft.SetSize(16);
    std::vector<T> data(16, T(0));
    // A single one at index 3 shows the scale directly after a round trip: 16 without scaling, 1
    // with it.
    data[3] = T(1);
    fft.Forward(data.data());
    // Saved for the second half, as the first inverse overwrites data.
    std::vector<T> spectrum = data;

    // SetSize is called with the size the transform already has. If it returned early on an equal
    // size alone, the new flag could be missed and the result would stay at 1 instead of 16.
    fft.SetScaledInverse(false);
    fft.SetSize(16);
    fft.Inverse(data.data());
    EXPECT_NEAR(data[3], 16.0, 1e-5);

    fft.SetScaledInverse(true);
    fft.SetSize(16);
    fft.Inverse(spectrum.data());
    EXPECT_NEAR(spectrum[3], 1.0, 1e-6);
}

TYPED_TEST(YRealFFTTest, SizesThatAreNoPowerOfTwoAreRejected)
{
    using T = typename TestFixture::T;
    typename TestFixture::Fft fft;
    fft.SetSize(8);
    // The values cover small and large sizes, one just past a power of two (1025), and negatives,
    // including -8, whose magnitude alone would pass.
    for (int32_t n : {3, 6, 1000, 1025, -2, -8})
    {
        SCOPED_TRACE(n);
        try
        {
            fft.SetSize(n);
            // Reached only when SetSize returns normally. It records the failure without throwing,
            // so the remaining sizes are still tried.
            ADD_FAILURE() << "no exception";
        }
        catch (const YException& e)
        {
            EXPECT_EQ(e.GetCode(), kErrorInvalidArgument);
            EXPECT_FALSE(e.GetMessage().IsEmpty());
        }
        // The previous set-up is still whole.
        EXPECT_EQ(fft.GetSize(), 8);
        // Eight ones add up to 8 in the DC slot and cancel as 1 - 1 + 1 - 1 in the Nyquist slot,
        // so a half-changed set-up would show at once.
        std::vector<T> data(8, T(1));
        fft.Forward(data.data());
        EXPECT_NEAR(data[0], 8.0, 1e-6);
        EXPECT_NEAR(data[1], 0.0, 1e-6);
    }
}

TYPED_TEST(YRealFFTTest, OrderSizeZeroAndCopies)
{
    using T = typename TestFixture::T;
    typename TestFixture::Fft fft;
    EXPECT_EQ(fft.GetSize(), 0);
    // The order is the base-2 logarithm of the size: 1024 is 2 to the 10th, and size 1 has order
    // 0.
    const struct
    {
        int32_t size;
        int32_t order;
    } cases[] = {{1, 0}, {2, 1}, {1024, 10}, {65536, 16}};
    for (const auto& c : cases)
    {
        fft.SetSize(c.size);
        EXPECT_EQ(fft.GetSize(), c.size);
        EXPECT_EQ(fft.GetOrder(), c.order);
    }

    // Size zero is accepted, unlike the other sizes that are no power of two, and turns both
    // transforms into calls that touch nothing.
    fft.SetSize(0);
    EXPECT_EQ(fft.GetSize(), 0);
    std::vector<T> untouched(4, T(2));
    fft.Forward(untouched.data());
    fft.Inverse(untouched.data());
    EXPECT_EQ(untouched, std::vector<T>(4, T(2)));

    // A copy carries its own plan of the same size and flag.
    typename TestFixture::Fft original(false);
    original.SetSize(32);
    typename TestFixture::Fft copy(original);
    // Emptying the original before the copy is used proves that the copy does not lean on it.
    original.SetSize(0);
    EXPECT_EQ(copy.GetSize(), 32);
    EXPECT_FALSE(copy.IsScaledInverse());
    std::vector<T> data(32, T(0));
    data[0] = T(1);
    copy.Forward(data.data());
    copy.Inverse(data.data());
    EXPECT_NEAR(data[0], 32.0, 1e-5);

    // A move hands the plan over and leaves the source empty but usable.
    typename TestFixture::Fft moved(std::move(copy));
    EXPECT_EQ(moved.GetSize(), 32);
    EXPECT_EQ(copy.GetSize(), 0);
    copy.SetSize(32);
    EXPECT_EQ(copy.GetSize(), 32);
    // The data still holds 32 from the round trip above. Another unscaled pair multiplies it by 32
    // again, giving 1024, which also shows that the moved-from transform kept its unscaled flag
    // when it was set up anew.
    moved.Forward(data.data());
    copy.Inverse(data.data());
    EXPECT_NEAR(data[0], 32.0 * 32.0, 1e-2);
}

TYPED_TEST(YRealFFTTest, PackedProductIsCircularConvolution)
{
    using T = typename TestFixture::T;
    const int32_t n = 64;
    const std::vector<T> a = RandomSignal<T>(n, 1u), b = RandomSignal<T>(n, 2u);
    std::vector<double> direct(n, 0.0);
    // The indices wrap modulo n because a product of spectra convolves circularly: samples 60 and
    // 10 add into slot 6 of 64.
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j)
            direct[(i + j) % n] += double(a[i]) * b[j];

    typename TestFixture::Fft fft(true);
    fft.SetSize(n);
    // The accumulator must start at zero, since MultiplyAddPacked adds to what is there.
    std::vector<T> sa = a, sb = b, product(n), accumulated(n, T(0));
    fft.Forward(sa.data());
    fft.Forward(sb.data());
    TestFixture::Fft::MultiplyPacked(sa.data(), sb.data(), product.data(), n);
    // Called twice on purpose: adding gives twice the convolution, while a routine that overwrote
    // its output would give it once.
    TestFixture::Fft::MultiplyAddPacked(sa.data(), sb.data(), accumulated.data(), n);
    TestFixture::Fft::MultiplyAddPacked(sa.data(), sb.data(), accumulated.data(), n);
    fft.Inverse(product.data());
    fft.Inverse(accumulated.data());
    for (int32_t i = 0; i < n; ++i)
    {
        EXPECT_NEAR(product[i], direct[i], 1e-4);
        EXPECT_NEAR(accumulated[i], 2.0 * direct[i], 2e-4);
    }
}

// The transforms run FFTW's complex transform of half the size and a pass of their own over the
// bins, which has a body per instruction-set level. At each level: the packed and FFTW layouts
// against the textbook DFT, both inverses, one block of convolution against the circular
// convolution, and the half-size complex transform against its DFT, at sizes whose bin pairs
// fill no vector, part of one and many.
template <typename Fft, typename T>
void CheckTransformsAtThisLevel()
{
    for (int32_t n : {2, 4, 8, 16, 32, 64, 1024})
    {
        SCOPED_TRACE(n);
        // The same bound as the typed fixture's Tolerance, written out here because this function
        // is no member of it.
        const double tolerance = (sizeof(T) == 4 ? 2e-6 : 4e-15) * n + (sizeof(T) == 4 ? 1e-6 : 0.0);
        Fft fft(true);
        fft.SetSize(n);
        const std::vector<T> x = RandomSignal<T>(n, 5u + n);
        const std::vector<long double> expected = NaivePackedDft(std::vector<long double>(x.begin(), x.end()));
        std::vector<T> packed = x;
        fft.Forward(packed.data());
        // The unpacked layout holds n / 2 + 1 complex bins, which is n + 2 values, two more than
        // the packed one.
        std::vector<T> unpacked(n + 2);
        fft.ForwardUnpacked(x.data(), n, unpacked.data());
        for (int32_t i = 0; i < n; ++i)
        {
            ASSERT_NEAR(packed[i], static_cast<double>(expected[i]), tolerance) << "at " << i;
            // FFTW's layout holds the same values, DC and Nyquist with zero imaginary parts.
            const int32_t at = i == 1 ? n : i;
            // Slot 1 of the packed form is Nyquist, which the unpacked form keeps at index n; the
            // other slots have the same index in both. For n = 8, packed[1] is matched with
            // unpacked[8].
            ASSERT_EQ(unpacked[at], packed[i]) << "at " << i;
        }
        EXPECT_EQ(unpacked[1], T(0));
        EXPECT_EQ(unpacked[n + 1], T(0));

        std::vector<T> back = packed;
        fft.Inverse(back.data());
        std::vector<T> unscaled(n);
        // This inverse leaves the factor n in its result although the transform was made with
        // scaling on, hence x[i] * n in the check below.
        fft.InverseUnpacked(unpacked.data(), unscaled.data());
        for (int32_t i = 0; i < n; ++i)
        {
            ASSERT_NEAR(back[i], x[i], tolerance) << "at " << i;
            ASSERT_NEAR(unscaled[i], x[i] * n, tolerance * n) << "at " << i;
        }

        const std::vector<T> h = RandomSignal<T>(n, 50u + n);
        std::vector<T> kernel(n + 2);
        fft.ForwardUnpacked(h.data(), n, kernel.data());
        // The convolution applies no 1 / n of its own, so the kernel carries it. Without this
        // division every output would be n times too large.
        for (T& value : kernel)
            value /= static_cast<T>(n);
        std::vector<T> convolved(n);
        fft.ConvolveBlock(x.data(), n, kernel.data(), convolved.data());
        for (int32_t i = 0; i < n; ++i)
        {
            long double direct = 0.0L;
            // Adding n before the remainder keeps the index from going negative: i = 1, j = 3 and
            // n = 8 pick h[6].
            for (int32_t j = 0; j < n; ++j)
                direct += static_cast<long double>(x[j]) * h[(i - j + n) % n];
            // A convolved value has passed through several transforms and a product, so it is
            // allowed four times the error of one transform.
            ASSERT_NEAR(convolved[i], static_cast<double>(direct), 4.0 * tolerance) << "at " << i;
        }

        // The values taken in pairs as n / 2 complex ones.
        const int32_t m = n / 2;
        std::vector<T> pairs(n);
        // Even samples act as real parts and odd ones as imaginary parts, so x[6] and x[7] form
        // complex value 3. The spectrum has m full complex bins and no packed slot.
        fft.ForwardHalfComplex(x.data(), pairs.data());
        for (int32_t k = 0; k < m; ++k)
        {
            std::complex<long double> bin;
            for (int32_t t = 0; t < m; ++t)
            {
                const long double angle = -2.0L * std::numbers::pi_v<long double> * ((k * t) % m) / m;
                bin += std::complex<long double>(x[2 * t], x[2 * t + 1]) *
                       std::complex<long double>(std::cos(angle), std::sin(angle));
            }
            ASSERT_NEAR(pairs[2 * k], static_cast<double>(bin.real()), tolerance) << "at " << k;
            ASSERT_NEAR(pairs[2 * k + 1], static_cast<double>(bin.imag()), tolerance) << "at " << k;
        }
        std::vector<T> restored(n);
        // Unscaled as well, but the factor is the complex length m, not n: at n = 1024 the values
        // come back 512 times as large.
        fft.InverseHalfComplex(pairs.data(), restored.data());
        for (int32_t i = 0; i < n; ++i)
            ASSERT_NEAR(restored[i], x[i] * m, tolerance * m) << "at " << i;
    }
}

class YRealFFTLevelTest : public test::KernelLevelTest
{
protected:
    // The level is forced after the base class has set up, and TearDown passes -1 so that the
    // forced level does not stay in place for tests that run later in the same process.
    void SetUp() override
    {
        test::KernelLevelTest::SetUp();
        SetInstructionSetLevelForTesting(GetParam().level);
    }
    void TearDown() override { SetInstructionSetLevelForTesting(-1); }
};

// An ASSERT that fails in the float run leaves only the called function, so the double run still
// takes place.
TEST_P(YRealFFTLevelTest, TransformsMatchTheTextbookDft)
{
    {
        SCOPED_TRACE("float");
        CheckTransformsAtThisLevel<YFFT, float>();
    }
    {
        SCOPED_TRACE("double");
        CheckTransformsAtThisLevel<YFFTDouble, double>();
    }
}

CORVALE_INSTANTIATE_KERNEL_LEVELS(YRealFFTLevelTest);

// Framers ----------------------------------------------------------------------------------

class RecordingFrameBuffer : public YFFTFrameBuffer
{
public:
    // Counts calls of ProcessFrame only. The vectors below are replaced at every frame, so after a
    // Push that completes several frames they describe the last one.
    int32_t frames = 0;
    std::vector<float> lastFrame;
    std::vector<float> lastWindowed;
    std::vector<float> lastSpectrum;

protected:
    // Copies the samples, so that the test can compare them after Push has returned.
    void ProcessFrame(int32_t count, const float* data) override
    {
        ++frames;
        lastFrame.assign(data, data + count);
    }
    void ProcessWindowedFrame(int32_t count, float* data) override { lastWindowed.assign(data, data + count); }
    void ProcessSpectrum(int32_t count, const float* data) override { lastSpectrum.assign(data, data + count); }
};

TEST(YFFTFrameBufferTest, OverlapCountFollowsTheRequestedFraction)
{
    // The count is the fraction of 1024 cut to a whole number, 307.2 to 307, and kept within 0 to
    // 1023. The upper limit leaves a hop of at least one sample, without which the framer could
    // not advance.
    const struct
    {
        double overlap;
        int32_t count;
    } cases[] = {{0.75, 768}, {0.5, 512}, {1.0, 1023}, {7.0, 1023}, {0.0, 0}, {-0.5, 0}, {0.3, 307}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.overlap);
        YFFTFrameBuffer framer;
        framer.SetSize(1024);
        framer.SetOverlap(c.overlap);
        framer.Setup();
        EXPECT_EQ(framer.GetOverlapCount(), c.count);
        EXPECT_EQ(framer.GetHop(), 1024 - c.count);
        EXPECT_DOUBLE_EQ(framer.GetActualOverlap(), c.count / 1024.0);
        // Unlike the actual overlap, the step fraction follows the request without limits: an
        // overlap of 7.0 gives -6.0.
        EXPECT_DOUBLE_EQ(framer.GetStepFraction(), 1.0 - c.overlap);
    }
}

TEST(YFFTFrameBufferTest, FramesRunOncePerHop)
{
    RecordingFrameBuffer framer;
    framer.SetSize(16);
    // With 16 samples and an overlap of 12 the hop is 4, so frames complete at samples 16, 20, 24
    // and 28.
    framer.SetOverlap(0.75);
    framer.Setup();
    framer.Reset();
    const std::vector<float> x = RandomSignal<float>(64, 5u);

    framer.Push(x.data(), 15);
    EXPECT_EQ(framer.frames, 0);
    framer.Push(x.data() + 15, 1);
    EXPECT_EQ(framer.frames, 1);
    EXPECT_EQ(framer.lastFrame, std::vector<float>(x.begin(), x.begin() + 16));
    framer.Push(x.data() + 16, 3);
    EXPECT_EQ(framer.frames, 1);
    framer.Push(x.data() + 19, 1);
    EXPECT_EQ(framer.frames, 2);
    // The second frame keeps the last 12 samples of the first and adds one hop of 4.
    EXPECT_EQ(framer.lastFrame, std::vector<float>(x.begin() + 4, x.begin() + 20));
    // Nine more samples reach 29 in total and complete the frames at 24 and 28. The 12 overlapping
    // samples and the one left over make a fill position of 13.
    framer.Push(x.data() + 20, 9);
    EXPECT_EQ(framer.frames, 4);
    EXPECT_EQ(framer.GetFillPosition(), 13);

    // The windowed frame is the frame times the Hann window, and the spectrum its transform.
    const YSignalWindow& window = framer.GetWindow();
    ASSERT_EQ(window.Count(), 16);
    std::vector<long double> windowed(16);
    for (int32_t i = 0; i < 16; ++i)
    {
        // One float multiplication per sample, so the result can be compared exactly.
        EXPECT_EQ(framer.lastWindowed[i], framer.lastFrame[i] * window[i]);
        windowed[i] = framer.lastWindowed[i];
    }
    const std::vector<long double> expected = NaivePackedDft(windowed);
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_NEAR(framer.lastSpectrum[i], static_cast<double>(expected[i]), 1e-5);
}

TEST(YFFTFrameBufferTest, PushWithoutSetupOrWithBadSizeDoesNothing)
{
    RecordingFrameBuffer framer;
    const std::vector<float> x(64, 1.0f);
    framer.Push(x.data(), 64);
    // Setting the size is not enough: 64 samples would fill several frames of 16, yet none runs
    // until Setup is called.
    framer.SetSize(16);
    framer.Push(x.data(), 64);
    EXPECT_EQ(framer.frames, 0);

    // Setup, not SetSize, refuses a size that is no power of two.
    framer.SetSize(12);
    EXPECT_THROW(framer.Setup(), YException);
}

// A processor whose spectral step scales every bin.
class ScalingProcessor : public YSpectralProcessor
{
public:
    float gain = 1.0f;
    int32_t frames = 0;

protected:
    // The packed spectrum is scaled as plain values, DC and Nyquist included, so by linearity the
    // output is the input times gain.
    void ProcessSpectrum(int32_t count, float* spectrum) override
    {
        ++frames;
        for (int32_t i = 0; i < count; ++i)
            spectrum[i] *= gain;
    }
};

// Runs x through the processor in blocks of the given size, in place or not.
std::vector<float> RunProcessor(YSpectralProcessor& processor, const std::vector<float>& x, int32_t block, bool inPlace)
{
    // The processor keeps its history between blocks, so a second run on it continues the first
    // unless Reset is called.
    std::vector<float> y(x.size());
    std::vector<float> buffer(static_cast<size_t>(block));
    for (size_t start = 0; start < x.size(); start += block)
    {
        // The last block may be short: 3000 samples in blocks of 256 end with one of 184.
        const int32_t count = static_cast<int32_t>(std::min<size_t>(block, x.size() - start));
        if (inPlace)
        {
            std::copy(x.begin() + start, x.begin() + start + count, buffer.begin());
            processor.Process(buffer.data(), buffer.data(), count);
            std::copy(buffer.begin(), buffer.begin() + count, y.begin() + start);
        }
        else
        {
            processor.Process(x.data() + start, y.data() + start, count);
        }
    }
    return y;
}

TEST(YSpectralProcessorTest, UnchangedSpectraGiveTheInputDelayedByTheFrameSize)
{
    const int32_t n = 256;
    const std::vector<float> x = RandomSignal<float>(3000, 11u);
    const struct
    {
        double overlap;
        int32_t block;
        bool inPlace;
    } cases[] = {{0.5, 1, false}, {0.5, 100, true}, {0.5, 256, false}, {0.75, 37, false},
                 {0.75, 1000, true}, {0.875, 64, false}, {1.0, 50, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "overlap " << c.overlap << " block " << c.block << " in place " << c.inPlace);
        ScalingProcessor processor;
        // Full overlap is limited to a hop of one sample, which means a transform per sample, so
        // this case uses a small frame.
        processor.SetSize(c.overlap == 1.0 ? 16 : n);
        processor.SetOverlap(c.overlap);
        processor.Setup();
        const int32_t size = processor.GetSize();
        const std::vector<float> y = RunProcessor(processor, x, c.block, c.inPlace);
        for (size_t i = 0; i < x.size(); ++i)
        {
            // The first size outputs are silence because no input has come through the delay yet.
            const float expected = i < static_cast<size_t>(size) ? 0.0f : x[i - size];
            ASSERT_NEAR(y[i], expected, 2e-5) << "at " << i;
        }
        // The history starts out as if the overlap were already filled, so the first frame
        // completes after one hop. For size 256 and overlap 0.5 this is (3000 + 128 - 256) / 128 +
        // 1 = 23 frames.
        EXPECT_EQ(processor.frames, static_cast<int32_t>((x.size() + processor.GetOverlapCount() - size) / processor.GetHop()) + 1);
    }
}

TEST(YSpectralProcessorTest, SpectralEditsReachTheOutput)
{
    ScalingProcessor processor;
    processor.gain = 0.25f;
    processor.SetSize(128);
    processor.SetOverlap(0.5);
    processor.Setup();
    const std::vector<float> x = RandomSignal<float>(1000, 3u);
    const std::vector<float> y = RunProcessor(processor, x, 64, false);
    // Starts after the delay of 128 samples, before which there is no input to compare with.
    for (size_t i = 128; i < x.size(); ++i)
        ASSERT_NEAR(y[i], 0.25f * x[i - 128], 1e-5) << "at " << i;

    // Reset clears the history: the delay line starts from silence again.
    processor.Reset();
    // Exactly as many samples as the delay, so each output must come from before the reset point
    // and be zero; anything left from the earlier run would show here.
    std::vector<float> z(128, 1.0f);
    processor.Process(z.data(), z.data(), 128);
    for (float v : z)
        ASSERT_NEAR(v, 0.0f, 1e-6);
}

TEST(YSpectralProcessorTest, ProcessBeforeSetupWritesSilence)
{
    ScalingProcessor processor;
    std::vector<float> data(32, 1.0f);
    processor.Process(data.data(), data.data(), 32);
    EXPECT_EQ(data, std::vector<float>(32, 0.0f));
    processor.SetSize(64);
    // Filled with ones again because the call above has already zeroed the buffer, and silence
    // could not be told from an untouched buffer.
    std::fill(data.begin(), data.end(), 1.0f);
    processor.Process(data.data(), data.data(), 32);
    EXPECT_EQ(data, std::vector<float>(32, 0.0f));
    EXPECT_EQ(processor.frames, 0);

    processor.SetSize(48);
    EXPECT_THROW(processor.Setup(), YException);
}

// The overlap-add framer's audio path through the spectral processor: after set-up, blocks of
// every size (in place and not, with and without the synthesis window, a reset between runs)
// allocate nothing and wait for nothing, and unchanged spectra still give the delayed input.
TEST(YSpectralProcessorTest, BlocksRunOnTheAudioThread)
{
    constexpr int32_t kMaximum = 700;
    // All buffers are sized for the largest block before the checker starts, so that the test
    // itself allocates nothing while it is watched.
    const std::vector<int32_t> sizes = test::RealtimeBlockSizes(kMaximum);
    for (const bool synthesis : {false, true})
    {
        SCOPED_TRACE(synthesis ? "synthesis window" : "analysis window only");
        ScalingProcessor processor;
        processor.SetSize(256);
        processor.SetOverlap(0.75);
        processor.SetSynthesisWindow(synthesis);
        processor.Setup();
        const int32_t size = processor.GetSize();
        std::vector<float> history;
        std::vector<float> input(kMaximum);
        std::vector<float> output(kMaximum);
        double worstError = 0.0;
        int64_t position = 0;
        {
            test::YRealtimeChecker checker;
            int32_t call = 0;
            for (const int32_t n : sizes)
            {
                // Position returns to zero together with the processor, so the expected output
                // begins with a full delay of silence again.
                if (call == int32_t(sizes.size()) / 2)
                {
                    processor.Reset();
                    position = 0;
                }
                // The signal depends on the sample position alone, so the expected output can be
                // computed for any delayed position without storing earlier input.
                for (int32_t i = 0; i < n; ++i)
                    input[size_t(i)] = static_cast<float>(std::sin(0.021 * double(position + i)) * std::cos(0.0007 * double(position + i)));
                const bool inPlace = call % 2 == 0;
                if (inPlace)
                    std::copy(input.begin(), input.begin() + n, output.begin());
                processor.Process(inPlace ? output.data() : input.data(), output.data(), n);
                for (int32_t i = 0; i < n; ++i)
                {
                    // At position 700 and size 256 the first output of a block should be input
                    // sample 444; negative positions stand for the silence before the start.
                    const int64_t at = position + i - size;
                    const double expected = at < 0 ? 0.0 : std::sin(0.021 * double(at)) * std::cos(0.0007 * double(at));
                    // The largest error is gathered here and judged after the checker's scope,
                    // which keeps per-sample assertions out of the watched section.
                    worstError = std::max(worstError, std::fabs(double(output[size_t(i)]) - expected));
                }
                position += n;
                ++call;
            }
            EXPECT_REALTIME_CLEAN(checker);
        }
        // The squared windows of the synthesis form overlap to a sum with a small ripple.
        EXPECT_LT(worstError, synthesis ? 5e-3 : 1e-4);
    }
}

} // namespace
} // namespace fft_test
} // namespace corvale
