// Audio-file loading beside libsndfile on the same files (10 s of stereo at 48 kHz, made once at
// start-up): each row times our LoadFile (MB/s of file) and labels the time against libsndfile's
// whole-file read, after checking that both read the same samples (for MP3: the length within a
// frame and a close RMS). Then YAF beside a plain read-and-scale loop, RenderResampled beside the
// bare resampling read, DrawWaveform and the spectrogram.

#include "../../tests/audiofiles/MP3Fixture.h"

#include "audiofiles/YSampleBuffer.h"
#include "core/threads/YProcessorInfo.h"
#include "dsp/envelopes/YEnvelope.h"
#include "dsp/envelopes/YEnvelopeEvaluator.h"
#include "dsp/kernels/YVectorKernels.h"
#include "gui/YBitmap.h"
#include "gui/YWaveformRenderer.h"
#include "io/streams/YMemoryStream.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace audio_file_bench
{

using namespace corvale;

namespace
{

// Every generated file takes its rate and length from these two, 480,000 frames per channel. The
// AIFF header is the exception: it spells the rate out as bytes, so a new rate has to be changed
// there too.
constexpr int32_t kBenchRate = 48000;
constexpr int32_t kBenchFrames = 10 * kBenchRate;

using AudioClock = std::chrono::steady_clock;

// The test signal: two detuned tones with a slow swell, below full scale.
float BenchSample(int32_t channel, int32_t i)
{
    // The peak is at most 0.45 + 0.3 = 0.75, so scaling to 16, 24 or 32 bits can't overflow: 0.75
    // * 32767 is about 24575. The channels differ in their low tone (220 and 330 Hz), so swapped
    // channels would fail the sample check.
    const double t = static_cast<double>(i) / kBenchRate;
    return static_cast<float>(0.45 * std::sin(2.0 * std::numbers::pi * (220.0 + 110.0 * channel) * t) +
                              0.3 * std::sin(2.0 * std::numbers::pi * 3001.0 * t) * std::sin(0.7 * t));
}

// Appends the low `size` bytes, lowest first, whatever the host's byte order: 0x1234 in 2 bytes
// becomes 34 12. Higher bytes are dropped, which is how a negative 24-bit sample keeps its two's
// complement form. The 64-bit value keeps the shift defined up to size 8.
void PutLE(std::vector<uint8_t>& out, uint64_t value, int32_t size)
{
    for (int32_t i = 0; i < size; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The same as PutLE with the highest byte first, for AIFF: 0x1234 in 2 bytes becomes 12 34.
void PutBE(std::vector<uint8_t>& out, uint64_t value, int32_t size)
{
    for (int32_t i = size - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::vector<uint8_t> MakeWAV(int32_t bits, bool isFloat)
{
    // 480,000 frames * 2 channels * 3 bytes gives 2,880,000 for 24 bits. The size is even for each
    // depth used here, so the data chunk needs no pad byte.
    const uint32_t dataBytes = static_cast<uint32_t>(kBenchFrames) * 2 * static_cast<uint32_t>(bits / 8);
    std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
    // RIFF's size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the
    // data chunk's header make 36, and the samples follow.
    PutLE(file, 36 + dataBytes, 4);
    file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLE(file, 16, 4);
    // Format tag 3 is IEEE float, 1 is integer PCM. Both are 32 bits or less per sample here, so
    // the depth alone wouldn't tell a reader which one it has.
    PutLE(file, isFloat ? 3 : 1, 2);
    PutLE(file, 2, 2);
    PutLE(file, kBenchRate, 4);
    PutLE(file, kBenchRate * 2 * (bits / 8), 4);
    PutLE(file, 2 * (bits / 8), 2);
    PutLE(file, static_cast<uint64_t>(bits), 2);
    file.insert(file.end(), {'d', 'a', 't', 'a'});
    PutLE(file, dataBytes, 4);
    for (int32_t i = 0; i < kBenchFrames; ++i)
    {
        for (int32_t c = 0; c < 2; ++c)
        {
            // Integers are rounded at full scale 32767 or 8388607, the factors SameSamples uses to
            // recover them from our reader. The signed cast comes before the unsigned one so that
            // negative samples keep their bit pattern.
            const float v = BenchSample(c, i);
            if (isFloat)
            {
                // The float's bits are copied unchanged, so this file can be compared exactly,
                // with no rounding between.
                uint32_t bitsOfFloat;
                std::memcpy(&bitsOfFloat, &v, 4);
                PutLE(file, bitsOfFloat, 4);
            }
            else if (bits == 16)
                PutLE(file, static_cast<uint16_t>(static_cast<int16_t>(std::lrint(v * 32767.0f))), 2);
            else
                PutLE(file, static_cast<uint32_t>(static_cast<int32_t>(std::lrint(v * 8388607.0))), 3);
        }
    }
    return file;
}

std::vector<uint8_t> MakeAIFF16()
{
    const uint32_t dataBytes = static_cast<uint32_t>(kBenchFrames) * 4;
    std::vector<uint8_t> file = {'F', 'O', 'R', 'M'};
    // The FORM size: 4 for the AIFF tag, 26 for COMM (8 of header, 18 of content) and 16 for
    // SSND's header with its two leading fields, then the samples.
    PutBE(file, 4 + 26 + 16 + dataBytes, 4);
    file.insert(file.end(), {'A', 'I', 'F', 'F', 'C', 'O', 'M', 'M'});
    PutBE(file, 18, 4);
    PutBE(file, 2, 2);
    PutBE(file, static_cast<uint64_t>(kBenchFrames), 4);
    PutBE(file, 16, 2);
    // AIFF holds the rate as an 80-bit extended float, which PutBE can't produce from an integer.
    // These ten bytes don't follow kBenchRate.
    file.insert(file.end(), {0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0}); // 48000
    file.insert(file.end(), {'S', 'S', 'N', 'D'});
    // The chunk size counts the 8 bytes of offset and block size written next, both zero, besides
    // the samples.
    PutBE(file, 8 + dataBytes, 4);
    PutBE(file, 0, 8);
    for (int32_t i = 0; i < kBenchFrames; ++i)
    {
        for (int32_t c = 0; c < 2; ++c)
            PutBE(file, static_cast<uint16_t>(static_cast<int16_t>(std::lrint(BenchSample(c, i) * 32767.0f))), 2);
    }
    return file;
}

// Encoded by our own WriteFLAC, so the comparison with libsndfile in BM_LoadAudioFile also checks
// that another decoder reads what we write.
std::vector<uint8_t> MakeFLAC16()
{
    YSampleBuffer source;
    source.SetFormat(2, kBenchRate, kBenchFrames, false);
    source.bitsPerSample = 16;
    for (int32_t c = 0; c < 2; ++c)
    {
        for (int32_t i = 0; i < kBenchFrames; ++i)
            source.GetChannel(c)[i] = BenchSample(c, i);
    }
    YMemoryStream stream;
    source.WriteFLAC(stream);
    // Copied out because the stream, and the data it owns, end with this function.
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetSize());
}

std::vector<uint8_t> MakeMP3()
{
    // The encoder takes the two channels as separate arrays, unlike the interleaved frames of the
    // WAV and AIFF files.
    std::vector<float> left(kBenchFrames), right(kBenchFrames);
    for (int32_t i = 0; i < kBenchFrames; ++i)
    {
        left[static_cast<size_t>(i)] = BenchSample(0, i);
        right[static_cast<size_t>(i)] = BenchSample(1, i);
    }
    return test::EncodeMP3(left.data(), right.data(), kBenchFrames, 2, kBenchRate, 128);
}

// Builds a 60-byte header, then all of channel 0 followed by all of channel 1. BM_LoadYAF's plain
// loop relies on both the 60 and this channel order.
std::vector<uint8_t> MakeYAF()
{
    std::vector<uint8_t> file = {'Y', 'A', 'F', '1'};
    // Zeroes bytes 4 to 35, so the fields below start at offset 36: four of 4 bytes and one of 8
    // end at 60.
    file.resize(36, 0);
    PutLE(file, kBenchRate, 4);
    PutLE(file, 2, 4);
    PutLE(file, kBenchFrames, 4);
    const float scale = 1.0f;
    uint32_t scaleBits;
    std::memcpy(&scaleBits, &scale, 4);
    PutLE(file, scaleBits, 4);
    PutLE(file, 0, 8);
    for (int32_t c = 0; c < 2; ++c)
    {
        // The product has to be formed in double: a float can't hold 2147483647 and would round it
        // up to 2147483648.
        for (int32_t i = 0; i < kBenchFrames; ++i)
            PutLE(file, static_cast<uint32_t>(static_cast<int32_t>(std::lrint(BenchSample(c, i) * 2147483647.0))), 4);
    }
    return file;
}

// The files, written once into a temporary folder that is removed at exit.
struct BenchAudioFiles
{
    std::filesystem::path folder;
    std::map<std::string, std::string> paths;

    BenchAudioFiles()
    {
        // The process id keeps two runs at the same time from overwriting or deleting each other's
        // files.
        folder = std::filesystem::temp_directory_path() / ("corvale-audio-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        Write("WAV16", "wav", MakeWAV(16, false));
        Write("WAV24", "wav", MakeWAV(24, false));
        Write("WAVFloat32", "wav", MakeWAV(32, true));
        Write("AIFF16", "aiff", MakeAIFF16());
        Write("FLAC16", "flac", MakeFLAC16());
        Write("MP3", "mp3", MakeMP3());
        Write("YAF", "yaf", MakeYAF());
    }
    ~BenchAudioFiles()
    {
        // The overload with an error code doesn't throw for file system errors; an exception
        // leaving this destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    void Write(const std::string& name, const std::string& extension, const std::vector<uint8_t>& bytes)
    {
        const std::string path = (folder / (name + "." + extension)).string();
        // The temporary stream closes at the end of this statement, so the bytes are flushed
        // before the path is stored for readers.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        paths[name] = path;
    }
};

BenchAudioFiles& Files()
{
    // Built on the first call, which the benchmarks make before their timed loops, and destroyed
    // at normal exit, which removes the folder. That first call writes all seven files, even if
    // only one row is run.
    static BenchAudioFiles files;
    return files;
}

// libsndfile's whole-file read into interleaved floats; frames read.
int64_t SndfileLoad(const std::string& path, std::vector<float>& interleaved, int32_t& channels)
{
    // libsndfile wants the format field zero when it opens a file for reading, hence the zeroed
    // struct.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    // On failure `channels` and the buffer stay as they were, and -1 can't match the length of a
    // loaded buffer.
    if (file == nullptr)
        return -1;
    channels = info.channels;
    // When the caller passes the same vector again for the same file, the size is already right
    // and nothing is allocated.
    interleaved.resize(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    // Counts frames, not single values, and by default scales integer samples by a power of two,
    // 32768 for 16 bits.
    const sf_count_t frames = sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    return frames;
}

// Whether both readers gave the same samples: the integers of the file recovered from each
// reader's own scaling, exactly for PCM and float; for MP3 the length within a frame and an RMS
// within 1 %.
bool SameSamples(const std::string& name, const YSampleBuffer& ours, const std::vector<float>& theirs,
                 int64_t theirFrames, int32_t theirChannels)
{
    // Comes first because the loops below index the interleaved data as stereo, 2 * i + c.
    if (theirChannels != ours.GetChannelCount())
        return false;
    if (name == "MP3")
    {
        // 1152 is the number of samples in one MPEG-1 Layer III frame; decoders may treat the
        // padding at either end differently.
        if (std::llabs(theirFrames - ours.GetLength()) > 1152)
            return false;
        double a = 0.0, b = 0.0;
        // The shorter length bounds the loop, so neither buffer is read past its end.
        const int64_t n = std::min<int64_t>(theirFrames, ours.GetLength());
        for (int64_t i = 0; i < n; ++i)
        {
            a += static_cast<double>(ours.GetChannel(0)[i]) * ours.GetChannel(0)[i];
            b += static_cast<double>(theirs[static_cast<size_t>(2 * i)]) * theirs[static_cast<size_t>(2 * i)];
        }
        // Compares the left channel only. RMS values of 0.385 and 0.388 give a ratio of 0.992,
        // which passes. Two silent or empty results give NaN, which fails the comparison.
        return std::abs(std::sqrt(a / n) / std::sqrt(b / n) - 1.0) < 0.01;
    }
    if (theirFrames != ours.GetLength())
        return false;
    // Every seventh frame is enough for a check before timing: 68,572 of 480,000 frames, in both
    // channels.
    for (int64_t i = 0; i < theirFrames; i += 7)
    {
        for (int32_t c = 0; c < 2; ++c)
        {
            const double mine = ours.GetChannel(c)[i];
            const double other = theirs[static_cast<size_t>(2 * i + c)];
            // The readers scale differently, so the floats differ though the integers agree: 24575
            // is 24575/32767 in our WAV16 and 24575/32768 in libsndfile, and each factor brings
            // back 24575. Our FLAC samples are recovered as 32-bit values shifted down by 16 bits;
            // with 32767 instead, 24575 would come back as 24574.25 and fail.
            bool same;
            if (name == "WAVFloat32")
                same = mine == other;
            else if (name == "WAV24")
                same = std::lrint(mine * 8388607.0) == std::lrint(other * 8388608.0);
            else if (name == "FLAC16")
                same = std::lrint(mine * 2147483647.0 / 65536.0) == std::lrint(other * 32768.0);
            else
                same = std::lrint(mine * 32767.0) == std::lrint(other * 32768.0);
            if (!same)
                return false;
        }
    }
    return true;
}

double SecondsSince(AudioClock::time_point start)
{
    return std::chrono::duration<double>(AudioClock::now() - start).count();
}

void BM_LoadAudioFile(benchmark::State& state, const std::string& name)
{
    // The name has to be one that BenchAudioFiles wrote: operator[] would add an empty path for
    // another, and file_size would throw.
    const std::string& path = Files().paths[name];
    const int64_t fileBytes = static_cast<int64_t>(std::filesystem::file_size(path));
    YSampleBuffer ours;
    std::vector<float> theirs;
    int32_t theirChannels = 0;
    // One untimed load by each reader feeds the check and means that neither timed side is the
    // first to touch the file.
    ours.LoadFile(YString(path.c_str()));
    const int64_t theirFrames = SndfileLoad(path, theirs, theirChannels);
    if (!SameSamples(name, ours, theirs, theirFrames, theirChannels))
    {
        state.SkipWithError("libsndfile reads other samples than ours");
        return;
    }
    double ourSeconds = 0.0, theirSeconds = 0.0;
    for (auto _ : state)
    {
        // Both readers run in each iteration, so drifts in machine load hit both. Only our time
        // goes to SetIterationTime; libsndfile's shows up in the label alone.
        auto start = AudioClock::now();
        ours.LoadFile(YString(path.c_str()));
        const double mine = SecondsSince(start);
        start = AudioClock::now();
        SndfileLoad(path, theirs, theirChannels);
        theirSeconds += SecondsSince(start);
        ourSeconds += mine;
        state.SetIterationTime(mine);
        benchmark::DoNotOptimize(ours.GetChannel(0));
    }
    // Counts bytes of the file, not decoded samples, so the rates of compressed and PCM rows
    // aren't comparable with each other.
    state.SetBytesProcessed(state.iterations() * fileBytes);
    char label[64];
    // Below 1.00 ours is faster: 2 ms against 4 ms gives 0.50.
    std::snprintf(label, sizeof(label), "ours/theirs %.2f", theirSeconds > 0.0 ? ourSeconds / theirSeconds : 0.0);
    state.SetLabel(label);
}
// Without UseManualTime the row would show the whole iteration, libsndfile's read included.
BENCHMARK_CAPTURE(BM_LoadAudioFile, WAV16, std::string("WAV16"))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadAudioFile, WAV24, std::string("WAV24"))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadAudioFile, WAVFloat32, std::string("WAVFloat32"))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadAudioFile, AIFF16, std::string("AIFF16"))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadAudioFile, FLAC16, std::string("FLAC16"))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadAudioFile, MP3_128k, std::string("MP3"))->UseManualTime()->Unit(benchmark::kMillisecond);

// YAF beside the plain loop: read the whole file, scale each int32 into its channel.
void BM_LoadYAF(benchmark::State& state)
{
    const std::string& path = Files().paths["YAF"];
    const int64_t fileBytes = static_cast<int64_t>(std::filesystem::file_size(path));
    YSampleBuffer ours;
    // Both buffers are allocated ahead of the loop, so the plain side pays for reading and scaling
    // only.
    std::vector<uint8_t> raw(static_cast<size_t>(fileBytes));
    std::vector<float> plain(static_cast<size_t>(kBenchFrames) * 2);
    double ourSeconds = 0.0, plainSeconds = 0.0;
    for (auto _ : state)
    {
        auto start = AudioClock::now();
        ours.LoadFile(YString(path.c_str()));
        const double mine = SecondsSince(start);
        start = AudioClock::now();
        std::FILE* file = std::fopen(path.c_str(), "rb");
        const size_t got = std::fread(raw.data(), 1, raw.size(), file);
        std::fclose(file);
        const double factor = 1.0 / 2147483647.0;
        for (size_t i = 0; i + 60 + 4 <= got && i < plain.size(); ++i)
        {
            int32_t v;
            // One running index covers both channels: i = 480,000 reads at byte 1,920,060, the
            // first sample of channel 1. The copy takes the bytes in host order, which matches the
            // file on little-endian machines.
            std::memcpy(&v, raw.data() + 60 + 4 * i, 4);
            plain[i] = static_cast<float>(v * factor);
        }
        plainSeconds += SecondsSince(start);
        ourSeconds += mine;
        state.SetIterationTime(mine);
        benchmark::DoNotOptimize(plain.data());
    }
    state.SetBytesProcessed(state.iterations() * fileBytes);
    char label[64];
    std::snprintf(label, sizeof(label), "ours/plain loop %.2f", plainSeconds > 0.0 ? ourSeconds / plainSeconds : 0.0);
    state.SetLabel(label);
}
BENCHMARK(BM_LoadYAF)->UseManualTime()->Unit(benchmark::kMillisecond);

// RenderResampled of a stereo source with panorama, width and an envelope, per 1,024 outputs,
// beside the bare resampling read of both channels.
void BM_RenderResampled(benchmark::State& state)
{
    YSampleBuffer source;
    source.SetFormat(2, kBenchRate, kBenchRate, false);
    for (int32_t c = 0; c < 2; ++c)
    {
        for (int32_t i = 0; i < kBenchRate; ++i)
            source.GetChannel(c)[i] = BenchSample(c, i);
    }
    YSampleBuffer out;
    out.SetFormat(2, kBenchRate, 1024, true);
    YEnvelope envelope;
    // Starts from an empty list, so the envelope has just the three points below, spanning the
    // source's 48,000 frames.
    envelope.GetPoints().DeleteAll();
    envelope.AddPoint(new YEnvelopePoint(0.0, 0.0, 0.0));
    envelope.AddPoint(new YEnvelopePoint(20000.0, 1.0, 0.3));
    envelope.AddPoint(new YEnvelopePoint(48000.0, 0.2, -0.3));
    // Follows the last change to the points and precedes Prepare, which reads the envelope.
    envelope.Update();
    YEnvelopeEvaluator evaluator;
    evaluator.Prepare(envelope, true, true);
    std::vector<float> a(1024), b(1024);
    double position = 0.0, plainPosition = 0.0;
    double ourSeconds = 0.0, plainSeconds = 0.0;
    for (auto _ : state)
    {
        auto start = AudioClock::now();
        // The returned position starts the next block, so successive blocks move through the
        // source instead of rereading the same cached frames.
        position = out.RenderResampled(0, 1024, source, position, 0.7317, 0.8f, 0.3f, 0.5f, &evaluator, false);
        if (position > 40000.0)
            position = 0.0;
        const double mine = SecondsSince(start);
        start = AudioClock::now();
        YVectorKernels::ResampleReadCubic(a.data(), 1024, source.GetChannel(0), kBenchRate, plainPosition, 0.7317);
        YVectorKernels::ResampleReadCubic(b.data(), 1024, source.GetChannel(1), kBenchRate, plainPosition, 0.7317);
        // A block uses 1024 * 0.7317, about 749 source frames. The test comes before the advance,
        // so the last block starts near 40,460 and ends near 41,209, well inside the 48,000
        // frames.
        plainPosition = plainPosition > 40000.0 ? 0.0 : plainPosition + 1024 * 0.7317;
        plainSeconds += SecondsSince(start);
        ourSeconds += mine;
        state.SetIterationTime(mine);
        benchmark::DoNotOptimize(out.GetChannel(1));
        benchmark::DoNotOptimize(b.data());
    }
    // Items are output frames, not single samples of the two channels.
    state.SetItemsProcessed(state.iterations() * 1024);
    char label[64];
    std::snprintf(label, sizeof(label), "ours/ResampleRead %.2f", plainSeconds > 0.0 ? ourSeconds / plainSeconds : 0.0);
    state.SetLabel(label);
}
BENCHMARK(BM_RenderResampled)->UseManualTime();

void BM_DrawWaveform10sInto1000Columns(benchmark::State& state)
{
    YSampleBuffer buffer;
    buffer.LoadFile(YString(Files().paths["WAVFloat32"].c_str()));
    YBitmap bitmap(1000, 200);
    for (auto _ : state)
    {
        // Clearing the bitmap is part of the measured time.
        bitmap.Fill(0x00000000);
        DrawWaveform(buffer, bitmap, false, 0, buffer.GetLength() - 1, -1.0, 1.0, 0xFF40C0FF, 0xFFFFC040, 0);
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
    // 480,000 frames in 2 channels make 960,000 samples per drawing, or 480 frames for each
    // column.
    state.SetItemsProcessed(state.iterations() * buffer.GetLength() * 2);
}
BENCHMARK(BM_DrawWaveform10sInto1000Columns)->Unit(benchmark::kMillisecond);

// The spectrogram of 10 s into 1,000 columns of 256 rows, with one task and with one per hardware
// thread but one.
void BM_Spectrogram(benchmark::State& state)
{
    const bool oneTask = state.range(0) == 1;
    YSampleBuffer buffer;
    buffer.LoadFile(YString(Files().paths["WAVFloat32"].c_str()));
    // The renderer uses one task fewer than the hardware threads, so a reported count of 2 gives
    // one task.
    if (oneTask)
        SetHardwareThreadCountForTesting(2);
    YWaveformRenderer renderer;
    renderer.lastSample = buffer.GetLength() - 1;
    YBitmap bitmap(1000, 256);
    renderer.Render(buffer, bitmap); // makes the tasks and plans the transforms
    // Has to follow the first Render, which fixes the task count, and precede any return, as the
    // override is global and would reach later benchmarks.
    SetHardwareThreadCountForTesting(0);
    for (auto _ : state)
    {
        renderer.Render(buffer, bitmap);
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
    // Shows the count actually used, since the Arg(0) row depends on the machine.
    state.SetLabel(std::to_string(renderer.GetTaskCount()) + (renderer.GetTaskCount() == 1 ? " task" : " tasks"));
}
// Wall time, because CPU time would by default count the calling thread only and miss the work of
// the tasks.
BENCHMARK(BM_Spectrogram)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

} // namespace audio_file_bench
