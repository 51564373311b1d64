/*
 * Runs a feedback delay network of N lines, either one channel at a time or several channels
 * together when a child asked for that in Prepare. AssignValues must come before processing: it
 * sets lengths and gains per channel, and the pass for channel 0 also draws the matrix that the
 * other channels share. Each chunk goes through BeginChunk, which reads the lines and forms the
 * output, then through MixLine, an optional child and a write for one line after another. The work
 * blocks are shared scratch: they carry nothing from one chunk to the next, and the matrix draw
 * borrows them too.
 */
#include "reverb/feedback/YFDNNode.h"

#include "dsp/kernels/YVectorKernels.h"
#include "platform/signalkit/SignalKit.h"
#include "reverb/nodes/YAlgorithmBudget.h"

#include <cmath>
#include <numbers>

namespace corvale
{

namespace
{

// The smallest prime of the table not below n (n <= 256).
int32_t PrimeNotBelow(int32_t n) noexcept
{
    // The search has no end test, so n must not exceed the largest prime of the table. For n = 8
    // the result is 11.
    const int32_t* primes = GetNodePrimes();
    int32_t i = 0;
    while (primes[i] < n)
        ++i;
    return primes[i];
}

// A prime step for a walk modulo the prime p. A step equal to p would never move the walk (every
// pair would land on one row and the matrix would stop being orthogonal), so it is drawn again.
int32_t DrawWalkStep(YNodeValues& values, int32_t p) noexcept
{
    // Two different primes share no factor, so a step other than p visits all p residues before it
    // repeats, even when the step is larger than p.
    const int32_t* primes = GetNodePrimes();
    for (;;)
    {
        const int32_t step = primes[values.DrawBits() % kNodePrimeCount];
        if (step != p)
            return step;
    }
}

// One step of a walk over 0 .. n - 1: position -> (position + step) mod p until below n.
int32_t Walk(int32_t position, int32_t step, int32_t p, int32_t n) noexcept
{
    // Skipping the residues from n to p - 1 leaves a permutation of 0 .. n - 1. With n = 4, p = 5,
    // step 3 and start 1, the calls give 2 (4 is skipped), 0, 3 and then 1 again. The start must
    // lie in 0 .. n - 1.
    do
        position = static_cast<int32_t>((static_cast<int64_t>(position) + step) % p);
    while (position >= n);
    return position;
}

} // namespace

void YFDNNode::SetArguments(YString text)
{
    // Out-of-range counts are clamped, not rejected: "0" gives 1 line and "300" gives 256. The
    // flag keeps Prepare and AssignValues from replacing the count with the settings' block count.
    lineCount = static_cast<int32_t>(ClampArgument(ReadIntegerArgument(text), 1, kMaxLines));
    lineCountGiven = true;
}

void YFDNNode::Prepare(const YNodeSettings& settings, YNodeCounters& counters)
{
    // One child asking for joint processing switches the whole node to it. The flag is only ever
    // set here, so later passes keep it.
    if (children.Prepare(settings, counters))
        jointChannels = true;
    if (!lineCountGiven)
        lineCount = settings.blockCount;
    // These counts must match what AssignValues takes from the lists, one delay, one A and one B
    // per line; both use ActiveLineCount for that reason.
    const int32_t n = ActiveLineCount();
    counters.aValues += n;
    counters.bValues += n;
    counters.delays += n;
}

void YFDNNode::Reset()
{
    children.Reset();
    for (int32_t c = 0; c < channels.Count(); ++c)
    {
        for (int32_t i = 0; i < channels[c].lines.Count(); ++i)
            channels[c].lines[i].Clear();
        // Cleared lines have no storage: the channel passes its input through until its values
        // are assigned again.
        channels[c].blockLength = 0;
    }
}

int32_t YFDNNode::GetLatency(int32_t channel)
{
    if (channel < 0 || channel >= channels.Count() || channels[channel].lines.IsEmpty())
        return 0;
    const Channel& state = channels[channel];
    // The sum is 64 bits wide so that many long lines can't overflow it. Lengths 100 and 201 give
    // 150.
    int64_t sum = 0;
    for (int32_t i = 0; i < state.lines.Count(); ++i)
        sum += state.lines[i].GetLength();
    return static_cast<int32_t>(sum / state.lines.Count());
}

void YFDNNode::AssignValues(int32_t channel, YNodeValues& values)
{
    // Children come first because the line gains below ask them for their loop delay. The order
    // also fixes which list values and random draws go to whom, so moving this call changes the
    // sound.
    children.AssignValues(channel, values);
    if (!lineCountGiven)
        lineCount = values.settings.blockCount;
    const int32_t n = ActiveLineCount();

    GrowForChannel(channels, channel);
    Channel& state = channels[channel];
    state.lines.SetCount(n);
    state.inputGains.SetCount(n);
    state.outputGains.SetCount(n);
    state.feedbackGains.SetCount(n);
    // N rows, the line block and the input copy; the matrix draw below borrows the rows.
    work.Reserve(jointChannels ? channel : 0, n + 2);

    // The chunk length starts at the block size and shrinks to the shortest line: lengths 500, 700
    // and 2,000 give 500, while lines all above 1,024 leave it at 1,024.
    int32_t blockLength = kNodeBlockSamples;
    const int32_t firstDelay = values.delayCursor;
    double inputPower = 0.0;
    double outputPower = 0.0;
    for (int32_t i = 0; i < n; ++i)
    {
        const int32_t d = values.TakeDelay();
        // Line i's loop passes child i (assigned above).
        YAlgorithmNode* child = i < children.Count() ? children[i] : nullptr;
        const double ride = child ? child->GetLoopDelay(channel) : 0.0;
        // The decay gain covers the whole trip round the loop, the line's delay plus the child's,
        // so a child with a long delay lowers the gain of its line.
        const float g = LineFeedbackGain(d + ride, values.decayCoefficient);
        state.lines[i].SetLength(d);
        // The length is read back from the line because the chunk limit depends on what the line
        // really holds.
        const int32_t length = state.lines[i].GetLength();
        blockLength = length < blockLength ? length : blockLength;
        const float a = values.TakeA();
        const float b = values.TakeB();
        state.feedbackGains[i] = g;
        state.inputGains[i] = a;
        state.outputGains[i] = static_cast<float>(b * LoopCompensation(g, linear));
        const float aSquare = a * a;
        const float bSquare = b * b;
        // Both powers sum the drawn values, before the compensation factor enters the output gain,
        // so the normalisation doesn't cancel that factor.
        inputPower += aSquare;
        outputPower += bSquare;
    }
    NormaliseLineGains(state.inputGains.Data(), state.outputGains.Data(), n, inputPower, outputPower);
    state.blockLength = n > 0 ? blockLength : 0;
    // The matrix costs n^2 vector calls per chunk, and the chunks are as short as the shortest line.
    ChargeAlgorithmMatrix(channel, firstDelay, n, state.blockLength);

    // Later channels reuse this matrix. A channel whose line count doesn't fit its size is passed
    // through by ProcessChannel.
    if (channel == 0)
        DrawMatrix(values);

    // The joint limit is set only once the last channel has its values; until then it is 0, which
    // keeps joint calls from running on a half-assigned network. Block lengths 480 and 350 give
    // 350. Channels left over from a pass with more channels are not counted.
    if (channel == values.settings.channelCount - 1)
    {
        int32_t shortest = kNodeBlockSamples;
        for (int32_t c = 0; c < channels.Count() && c <= channel; ++c)
            shortest = channels[c].blockLength < shortest ? channels[c].blockLength : shortest;
        jointBlockLength = shortest;
    }
    else
        jointBlockLength = 0;
}

void YFDNNode::DrawMatrix(YNodeValues& values)
{
    const int32_t n = channels[0].lines.Count();
    matrix.SetCount(n * n);
    if (n == 0)
        return;
    // The matrix is one random orthogonal factor or the product of two or three. A product of
    // orthogonal matrices is orthogonal, so the feedback mix keeps the signal's energy and the
    // decay comes from the line gains.
    const uint32_t choice = values.DrawBits() % 3;
    if (choice == 0)
    {
        DrawOrthogonalMatrix(values, n, matrix.Data());
        return;
    }
    // The temporaries live in the work blocks, which hold (N + 2) x 1,024 >= 3 N^2 floats for
    // N <= 256 and are only scratch while processing.
    float* first = work.Blocks(0)[0];
    // Three N x N areas lie one after another: for N = 256 they take 196,608 of the 264,192 floats
    // in 258 blocks.
    float* second = first + n * n;
    float* product = second + n * n;
    DrawOrthogonalMatrix(values, n, first);
    DrawOrthogonalMatrix(values, n, second);
    if (choice == 1)
    {
        YVectorKernels::MultiplySquareMatrices(matrix.Data(), first, second, n);
        return;
    }
    YVectorKernels::MultiplySquareMatrices(product, first, second, n);
    // The product already holds the first two factors, so the first area is free for the third.
    DrawOrthogonalMatrix(values, n, first);
    YVectorKernels::MultiplySquareMatrices(matrix.Data(), product, first, n);
}

void YFDNNode::DrawOrthogonalMatrix(YNodeValues& values, int32_t n, float* destination) noexcept
{
    platform::ZeroFloats(destination, n * n);
    if (values.DrawNegativeSign())
    {
        // Rotation: N div 2 plane rotations on disjoint row and column pairs.
        if (n == 1)
        {
            destination[0] = 1.0f;
            return;
        }
        // The n / 2 pairs take two walk steps each and an odd n takes one more, n in all, so each
        // row and each column is used exactly once. That is what makes the result orthogonal.
        const int32_t p = PrimeNotBelow(n);
        int32_t h = static_cast<int32_t>(values.DrawBits() % static_cast<uint32_t>(n));
        const int32_t rowStep = DrawWalkStep(values, p);
        int32_t f = static_cast<int32_t>(values.DrawBits() % static_cast<uint32_t>(n));
        const int32_t columnStep = DrawWalkStep(values, p);
        for (int32_t pair = 0; pair < n / 2; ++pair)
        {
            const int32_t h1 = Walk(h, rowStep, p, n);
            const int32_t h2 = Walk(h1, rowStep, p, n);
            const int32_t f1 = Walk(f, columnStep, p, n);
            const int32_t f2 = Walk(f1, columnStep, p, n);
            const uint32_t r = values.DrawBits();
            // The largest draw would give 2 pi, the same rotation as 0, so it is mapped to 0 and
            // the angle stays below a full turn.
            const double t = r == 0xFFFFFFFFu ? 0.0 : r * (2.0 * std::numbers::pi / 4294967295.0);
            const float c = static_cast<float>(std::cos(t));
            const float s = static_cast<float>(std::sin(t));
            destination[h1 * n + f1] = c;
            destination[h1 * n + f2] = -s;
            destination[h2 * n + f1] = s;
            destination[h2 * n + f2] = c;
            h = h2;
            f = f2;
        }
        // An odd size leaves one row and one column unpaired; a single 1 there completes the
        // matrix.
        if (n % 2 == 1)
            destination[Walk(h, rowStep, p, n) * n + Walk(f, columnStep, p, n)] = 1.0f;
        return;
    }
    // Reflection: I - 2 v v^T for a random unit vector v.
    double power = 0.0;
    for (int32_t i = 0; i < n; ++i)
    {
        const float v = static_cast<float>(values.DrawSignedUnit());
        destination[i] = v; // kept in the first row until the outer product is formed
        power += static_cast<double>(v) * v;
    }
    // The floor avoids a division by zero when the drawn values are all zero or tiny; an all-zero
    // vector then yields the identity.
    const float scale = static_cast<float>(1.0 / std::sqrt(power > 1e-10 ? power : 1e-10));
    alignas(32) float v[kMaxLines];
    for (int32_t i = 0; i < n; ++i)
        v[i] = destination[i] * scale;
    for (int32_t i = 0; i < n; ++i)
    {
        // For v = (0.6, 0.8) the rows become (0.28, -0.96) and (-0.96, -0.28), each of length 1.
        // The separate copy in v is needed because this loop overwrites the first row.
        for (int32_t j = 0; j < n; ++j)
            destination[i * n + j] = -2.0f * v[i] * v[j];
        destination[i * n + i] += 1.0f;
    }
}

void YFDNNode::BeginChunk(Channel& state, int32_t workChannel, const float* input, float* output,
                          int32_t k) noexcept
{
    // Needs at least one line and k no larger than the block length, so that the reads touch only
    // samples written in earlier chunks.
    const int32_t n = state.lines.Count();
    for (int32_t i = 0; i < n; ++i)
        state.lines[i].Read(work.Blocks(i)[workChannel], k);
    float* inputCopy = work.Blocks(n + 1)[workChannel];
    platform::CopyFloats(input, inputCopy, k);
    // The first row overwrites the output and the others add to it. This must precede the decay
    // scaling below, since the output gains apply to the unscaled line signals.
    platform::MultiplyByConstant(work.Blocks(0)[workChannel], state.outputGains[0], output, k);
    for (int32_t i = 1; i < n; ++i)
        YVectorKernels::AddScaled(output, work.Blocks(i)[workChannel], k, state.outputGains[i]);
    // Scaling the rows once here lets all n MixLine calls share them.
    for (int32_t i = 0; i < n; ++i)
        platform::MultiplyByConstantInPlace(state.feedbackGains[i], work.Blocks(i)[workChannel], k);
}

void YFDNNode::MixLine(const Channel& state, int32_t workChannel, int32_t line, int32_t k) noexcept
{
    const int32_t n = state.lines.Count();
    // All lines share this one block, so its content must be written to the line before the next
    // MixLine call. The rows are only read, which is why writing one line doesn't disturb the mix
    // of the next.
    float* block = work.Blocks(n)[workChannel];
    platform::MultiplyByConstant(work.Blocks(n + 1)[workChannel], state.inputGains[line], block, k);
    const float* row = matrix.Data() + line * n;
    for (int32_t j = 0; j < n; ++j)
        YVectorKernels::AddScaled(block, work.Blocks(j)[workChannel], k, row[j]);
}

void YFDNNode::ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept
{
    // Covers a channel that was never assigned, was reset or has no lines, and one whose line
    // count doesn't match the shared matrix.
    if (channel < 0 || channel >= channels.Count() || channels[channel].blockLength <= 0 ||
        matrix.Count() != channels[channel].lines.Count() * channels[channel].lines.Count() ||
        work.GetChannelCount() == 0)
    {
        YAlgorithmNode::ProcessChannel(channel, input, output, count);
        return;
    }
    Channel& state = channels[channel];
    const int32_t n = state.lines.Count();
    ForEachChunk(count, state.blockLength, [&](int32_t done, int32_t k) {
        BeginChunk(state, 0, input + done, output + done, k);
        float* block = work.Blocks(n)[0];
        for (int32_t line = 0; line < n; ++line)
        {
            MixLine(state, 0, line, k);
            // The child works in place between mix and write, so its effect is heard only after
            // the line's delay.
            if (line < children.Count())
                children[line]->ProcessChannel(channel, block, block, k);
            state.lines[line].Write(block, k);
        }
    });
}

int32_t YFDNNode::JointChannels(int32_t channelCount, int32_t& longestChunk) const noexcept
{
    int32_t available = work.GetChannelCount() < channels.Count() ? work.GetChannelCount() : channels.Count();
    if (available > channelCount)
        available = channelCount;
    // The limit can only fall from here, so once one unfit channel has set it to 0, later channels
    // can't raise it again.
    longestChunk = jointBlockLength;
    for (int32_t c = 0; c < available; ++c)
    {
        // Every served channel needs lines of the matrix's size; otherwise nothing is served.
        if (channels[c].blockLength <= 0 ||
            channels[c].lines.Count() * channels[c].lines.Count() != matrix.Count())
            longestChunk = 0;
        else if (channels[c].blockLength < longestChunk)
            longestChunk = channels[c].blockLength;
    }
    return available;
}

void YFDNNode::ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                               int32_t channelCount) noexcept
{
    if (!jointChannels)
    {
        YAlgorithmNode::ProcessChannels(inputs, outputs, count, channelCount);
        return;
    }
    int32_t longest = 0;
    const int32_t available = JointChannels(channelCount, longest);
    const int32_t served =
        ServeJointChannels(longest > 0 ? available : 0, inputs, outputs, count, channelCount);
    // Returning here also keeps channels[0] from being read while no channel exists.
    if (served == 0)
        return;
    // One line count serves all channels because JointChannels gives a limit of 0 unless they all
    // match the matrix.
    const int32_t n = channels[0].lines.Count();
    float* const* blocks = work.Blocks(n);
    ForEachChunk(count, longest, [&](int32_t done, int32_t k) {
        for (int32_t c = 0; c < served; ++c)
            BeginChunk(channels[c], c, inputs[c] + done, outputs[c] + done, k);
        for (int32_t line = 0; line < n; ++line)
        {
            // Line blocks of all served channels must be ready before the child runs, since it
            // gets them in a single call and may combine them.
            for (int32_t c = 0; c < served; ++c)
                MixLine(channels[c], c, line, k);
            if (line < children.Count())
                children[line]->ProcessChannels(blocks, blocks, k, served);
            for (int32_t c = 0; c < served; ++c)
                channels[c].lines[line].Write(blocks[c], k);
        }
    });
}

} // namespace corvale
