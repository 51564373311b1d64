// Every thread that writes the shipped VST2 object's parameters at work at once, as hosts and
// users bring them together: two host threads setting the same and different parameters (one of
// them also restoring the state), an audio thread whose blocks run and stop by turns (some stops
// longer than the time for which the audio counts as running), and the user at the editor on the
// host's GUI thread (knob drags, A/B, copy, undo, redo, the preset arrows) while that thread
// restores the state too. Under ThreadSanitizer (./test.sh tsan) any unordered pair of accesses
// is a report that fails the run; the other builds check what the threads leave. Built alone:
// Xlib's macros.

#include "hosts/PopupUser.h"

#include "core/strings/YString.h"
#include "module/YDataFolders.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace corvale
{
namespace vst2_parameter_threads_test
{

using test::User;

using Point = std::pair<int32_t, int32_t>;

// Predelay, the parameter of knob 1, which both host threads set and the user drags; each host
// thread sets one parameter of its own besides.
constexpr int32_t kSharedParameter = 0;
constexpr int32_t kOwnParameters[2] = {1, 2};

// Whole-plugin presets in the product's preset folder for the preset arrows to step through:
// values of the first macros (by their number), the others left to their defaults.
const std::array<std::pair<const char*, const char*>, 2> kPresets = {{
    {"Threads One", R"(<?xml version="1.0"?><preset 1="0.2" 2="0.9" 3="0.1"/>)"},
    {"Threads Two", R"(<?xml version="1.0"?><preset 1="0.8" 2="0.3" 4="0.6"/>)"},
}};

class Vst2ParameterThreadsTest : public test::Vst2EditorSession
{
protected:
    void SetUp() override
    {
        const std::filesystem::path folder =
            std::filesystem::path(GetSystemFolderPath(kFolderDocuments).ToU16String()) / "Quenfold" / "Corvale";
        std::filesystem::create_directories(folder);
        for (const auto& [name, text] : kPresets)
        {
            const std::filesystem::path path = folder / (std::string(name) + ".preset");
            std::ofstream(path) << text;
            presetFiles.push_back(path);
        }
        test::Vst2EditorSession::SetUp();
    }
    void TearDown() override
    {
        test::Vst2EditorSession::TearDown();
        std::error_code ignored;
        for (const std::filesystem::path& path : presetFiles)
            std::filesystem::remove(path, ignored);
    }

    std::vector<std::filesystem::path> presetFiles;
};

// The audio thread: runs of blocks of a few lengths, each followed by a stop. The stops after
// most runs last until the host threads made a few more sets; every sixth lasts until the last
// block is longer ago than the time for which the plug-in counts the audio as running (a second),
// as when a host stops processing a silent plug-in without suspending it. Ends when told.
class StopStartAudio
{
public:
    StopStartAudio(test::Vst2TestHost& host, const std::atomic<int64_t>& hostSets)
        : host(host), hostSets(hostSets), thread([this] { Run(); })
    {
    }
    ~StopStartAudio() { Stop(); }
    StopStartAudio(const StopStartAudio&) = delete;
    StopStartAudio& operator=(const StopStartAudio&) = delete;

    // Answers whether every block's output was finite.
    bool Stop()
    {
        stop.store(true);
        if (thread.joinable())
            thread.join();
        return clean;
    }

    std::atomic<int32_t> longStops{0};

private:
    void Run()
    {
        constexpr int32_t kFrames = 256;
        std::vector<float> in(kFrames, 0.0f);
        std::vector<float> out[2] = {std::vector<float>(kFrames), std::vector<float>(kFrames)};
        float* inputs[2] = {in.data(), in.data()};
        float* outputs[2] = {out[0].data(), out[1].data()};
        constexpr int32_t kRuns[] = {30, 4, 60, 1, 40, 10};
        for (int32_t period = 0; !stop.load(); ++period)
        {
            for (int32_t block = 0; block < kRuns[period % 6] && !stop.load(); ++block)
            {
                in[size_t(block) % in.size()] = 0.25f;
                host.Process(inputs, outputs, kFrames);
                clean = test::SamplesAreClean(out, 2, kFrames) && clean;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (period % 6 == 5)
            {
                const auto past = std::chrono::steady_clock::now() + std::chrono::milliseconds(1100);
                while (!stop.load() && std::chrono::steady_clock::now() < past)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                longStops.fetch_add(1);
            }
            else
            {
                const int64_t until = hostSets.load() + 6;
                while (!stop.load() && hostSets.load() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }

    test::Vst2TestHost& host;
    const std::atomic<int64_t>& hostSets;
    std::atomic<bool> stop{false};
    bool clean = true;
    // Last: the thread starts once the members it uses exist.
    std::thread thread;
};

// Host threads, the audio thread and the editor write the same parameters while presets load and
// the state is restored from two threads. Under ThreadSanitizer nothing is reported; everywhere
// the blocks stay finite, the editor still answers, and the state restored at the end is the one
// the host then reads back.
TEST_F(Vst2ParameterThreadsTest, HostThreadsBlocksEditorEditsAndLoadsShareTheParametersSafely)
{
    const std::vector<uint8_t> saved = host.GetChunk();
    ASSERT_FALSE(saved.empty());
    std::atomic<bool> done{false};
    std::atomic<int64_t> hostSets{0};
    StopStartAudio audio(host, hostSets);
    const auto hostThread = [&](int32_t which) {
        return std::thread([&, which] {
            for (int32_t step = 0; !done.load(); ++step)
            {
                const float value = float((step * 7 + which * 3) % 20) / 19.0f;
                host.SetParameter(kSharedParameter, value);
                host.SetParameter(kOwnParameters[which], 1.0f - value);
                (void)host.GetParameter(kSharedParameter);
                if (which == 0 && step % 25 == 24)
                    host.SetChunk(saved);
                hostSets.fetch_add(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    };
    std::thread first = hostThread(0);
    std::thread second = hostThread(1);

    const Point knob = At(242 + 82, 338 + 78);
    const Point a = At(288, 25), b = At(348, 25), copy = At(430, 25), undo = At(512, 25), redo = At(572, 25);
    const Point previousPreset = At(727, 27), nextPreset = At(1288, 27);
    int32_t idles = 0;
    Play(
        [&](User& user) {
            for (int32_t round = 0; round < 8; ++round)
            {
                user.MoveTo(knob);
                XTestFakeButtonEvent(user.display, 1, True, CurrentTime);
                for (int32_t step = 1; step <= 6; ++step)
                    user.MoveTo({knob.first, knob.second - (round % 2 == 0 ? 8 : -8) * step});
                XTestFakeButtonEvent(user.display, 1, False, CurrentTime);
                XSync(user.display, False);
                for (const Point& button : {b, knob, a, copy, undo, redo, nextPreset, undo, previousPreset, b, a})
                {
                    user.MoveTo(button);
                    if (button == knob)
                    {
                        // A small drag of its own between the switches.
                        XTestFakeButtonEvent(user.display, 1, True, CurrentTime);
                        user.MoveTo({knob.first, knob.second - 12});
                        XTestFakeButtonEvent(user.display, 1, False, CurrentTime);
                        XSync(user.display, False);
                        continue;
                    }
                    user.Click(1);
                }
            }
        },
        [&] {
            // The host restores the state on its GUI thread too now and then.
            if (++idles % 40 == 0)
                host.SetChunk(saved);
        });
    done.store(true);
    first.join();
    second.join();
    EXPECT_TRUE(audio.Stop()) << "a block's output was not finite";
    EXPECT_GE(audio.longStops.load(), 1) << "no stop lasted past the time the audio counts as running";

    // The editor still answers, and a restored state is what the host reads back.
    for (int i = 0; i < 5; ++i)
        Idle();
    EXPECT_EQ(host.SetChunk(saved), 1);
    EXPECT_EQ(host.GetChunk(), saved);
}

} // namespace vst2_parameter_threads_test
} // namespace corvale
