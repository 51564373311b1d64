// A host's session with the editor of a VST2 object, then many openings and closings of it, in a
// process of its own, printing the host's resident memory after each of those cycles. The object
// is loaded once and one effect lives through it all. The session is a user's: the editor opened
// while the host's audio thread processes blocks, knob 1 dragged up with the pointer, the settings
// menu opened with a right click on the background and closed with Escape, the editor closed,
// the audio stopped, and the editor opened and closed once more. Then each cycle opens the editor
// in a mapped window of the host, gives it idle calls about every 10 ms until it shows (most of
// five points of its rectangle differ from the host window's) and one more, and closes it. The
// pointer and keys come from XTest on a connection of the tool's own (the menu's modal loop runs
// inside the host's idle call, so the right click and the Escape come from a thread of their
// own). The host's window, callback and loading are the editor benchmarks'
// (bench/HostWindowBenchSupport.h). The benchmark row BM_VST2EditorOpenCloseResidentGrowth runs
// it in fresh processes.
//
//   EditorCycleMemory <object path> <cycles> [0|1|2]
//
// With a last argument "GPU.xml" is written first with that "Enable" value, as the editor's
// settings menu writes it: 0 GPU acceleration off (the software drawer), 1 OpenGL drawing into an
// off-screen frame buffer, 2 OpenGL drawing straight into the window (the initial setting). The
// process takes a data root of its own unless CORVALE_DATA_ROOT names one. Prints one line per
// cycle: the cycle's number (1 first) and the resident memory in kB after it. Exits non-zero when
// the object does not load, an editor does not show or the settings menu does not open.

#include "HostWindowBenchSupport.h"
#include "ToolDataRoot.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

namespace p = corvale::platform;
namespace vst2 = corvale::platform::vst2;
using Clock = std::chrono::steady_clock;

// The width of the product's background in design pixels; the editor lays it out at its width.
constexpr double kDesignWidth = 2048.0;
constexpr int32_t kBlockSamples = 256;
constexpr int32_t kSampleRate = 48000;

// The resident memory of the process in kB (the second field of /proc/self/statm, in pages).
long ResidentKilobytes()
{
    long size = 0;
    long resident = 0;
    if (std::FILE* file = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(file, "%ld %ld", &size, &resident) != 2)
            resident = 0;
        std::fclose(file);
    }
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// "GPU.xml" in the product's user folder below the data root, with the "Enable" value.
bool WriteGpuSettings(int enable)
{
    const char* root = std::getenv("CORVALE_DATA_ROOT");
    if (root == nullptr)
        return false;
    const std::filesystem::path folder = std::filesystem::path(root) / "home/.config/Quenfold";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::ofstream file(folder / "GPU.xml");
    file << "<GPU Enable=\"" << enable << "\"/>\n";
    return bool(file);
}

// The user's connection reads windows that may go away meanwhile (the menu as it closes): their
// errors are ignored, as a host's toolkit does, where Xlib's own handler would end the process.
// Installed before the object loads, so that the object's handler passes on the errors that are
// not its own.
int IgnoreUserError(Display*, XErrorEvent*) { return 0; }

// The host's audio thread: blocks of 256 at 48 kHz through processReplacing, a quiet sine in,
// paced to real time, from construction until Stop.
class AudioThread
{
public:
    explicit AudioThread(vst2::Effect* effect) : effect(effect), thread([this] { Run(); }) {}
    ~AudioThread() { Stop(); }
    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;

    void Stop()
    {
        stop.store(true);
        if (thread.joinable())
            thread.join();
    }

private:
    void Run()
    {
        std::vector<float> in(kBlockSamples), left(kBlockSamples), right(kBlockSamples);
        float* inputs[2] = {in.data(), in.data()};
        float* outputs[2] = {left.data(), right.data()};
        const auto period = std::chrono::microseconds(int64_t(kBlockSamples) * 1000000 / kSampleRate);
        const double step = 2.0 * M_PI * 220.0 / kSampleRate;
        Clock::time_point deadline = Clock::now();
        for (int64_t block = 0; !stop.load(); ++block)
        {
            for (int32_t s = 0; s < kBlockSamples; ++s)
                in[size_t(s)] = 0.25f * float(std::sin(double(block * kBlockSamples + s) * step));
            effect->processReplacing(effect, inputs, outputs, kBlockSamples);
            deadline += period;
            std::this_thread::sleep_until(deadline);
        }
    }

    vst2::Effect* effect;
    std::atomic<bool> stop{false};
    // Last: the thread starts once the members it uses exist.
    std::thread thread;
};

// The host's side of the editor: opening it until it shows, idle time, closing it.
class EditorHost
{
public:
    EditorHost(vst2::Effect* effect, const corvale::bench::HostParentWindow& parent, int32_t width, int32_t height)
        : effect(effect), parent(parent), width(width), height(height), unopened(parent.Sample(width, height))
    {
    }

    intptr_t Dispatch(int32_t opcode, intptr_t value = 0, void* pointer = nullptr) const
    {
        return effect->dispatcher(effect, opcode, 0, value, pointer, 0.0f);
    }
    // One idle call of the host's GUI timer, about every 10 ms.
    void Idle() const
    {
        Dispatch(vst2::kEffEditIdle);
        p::SyncDisplay();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Opens the editor and gives it idle calls until it shows (20 s at most), and one more.
    bool Open() const
    {
        if (width <= 4 || height <= 4 || Dispatch(vst2::kEffEditOpen, 0, reinterpret_cast<void*>(parent.window)) == 0)
            return false;
        const Clock::time_point start = Clock::now();
        bool shown = false;
        while (!shown && Clock::now() - start < std::chrono::seconds(20))
        {
            Idle();
            shown = corvale::bench::HostParentWindow::ShowsEditor(parent.Sample(width, height), unopened);
        }
        Dispatch(vst2::kEffEditIdle);
        return shown;
    }
    void Close() const
    {
        Dispatch(vst2::kEffEditClose);
        p::SyncDisplay();
    }

    vst2::Effect* effect;
    const corvale::bench::HostParentWindow& parent;
    int32_t width;
    int32_t height;
    corvale::bench::HostParentWindow::Samples unopened;
};

// A person's hands at the editor: XTest on a connection of its own (display is null without one).
class User
{
public:
    // The screen point of a design point of the editor, whose top left corner is the host
    // window's.
    std::pair<int, int> OnScreen(const EditorHost& editor, double designX, double designY) const
    {
        const double scale = editor.width / kDesignWidth;
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display, Window(editor.parent.window), DefaultRootWindow(display),
                              int(designX * scale), int(designY * scale), &x, &y, &child);
        return {x, y};
    }
    void MoveTo(std::pair<int, int> point) const
    {
        XTestFakeMotionEvent(display, -1, point.first, point.second, CurrentTime);
        XSync(display, False);
    }
    void Button(unsigned int button, bool down) const
    {
        XTestFakeButtonEvent(display, button, down ? True : False, CurrentTime);
        XSync(display, False);
    }
    void Key(KeySym symbol) const
    {
        const KeyCode code = XKeysymToKeycode(display, symbol);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XSync(display, False);
    }
    // The viewable top-level windows of the screen.
    std::vector<Window> ShownTopLevels() const
    {
        Window rootWindow = 0, parentWindow = 0;
        Window* list = nullptr;
        unsigned int count = 0;
        std::vector<Window> shown;
        if (XQueryTree(display, DefaultRootWindow(display), &rootWindow, &parentWindow, &list, &count) != 0)
            for (unsigned int i = 0; i < count; ++i)
            {
                XWindowAttributes attributes{};
                if (XGetWindowAttributes(display, list[i], &attributes) != 0 && attributes.map_state == IsViewable)
                    shown.push_back(list[i]);
            }
        if (list != nullptr)
            XFree(list);
        return shown;
    }

private:
    const std::unique_ptr<Display, int (*)(Display*)> connection{XOpenDisplay(nullptr), &XCloseDisplay};

public:
    Display* const display = connection.get();
};

// Knob 1 (its element placed at (242, 338) of the background, its face 164 x 156 there) pressed
// at its centre, dragged 60 pixels up in six steps and released, with four idle calls after each
// step.
void DragKnobOne(const User& user, const EditorHost& editor)
{
    const auto settle = [&] {
        for (int i = 0; i < 4; ++i)
            editor.Idle();
    };
    const auto knob = user.OnScreen(editor, 242 + 82, 338 + 78);
    user.MoveTo(knob);
    settle();
    user.Button(1, true);
    settle();
    for (int step = 1; step <= 6; ++step)
    {
        user.MoveTo({knob.first, knob.second - 10 * step});
        settle();
    }
    user.Button(1, false);
    settle();
}

// Opens the settings menu with a right click on the editor's background and closes it with
// Escape once it has shown for a moment; the user acts from a thread of its own while the host's
// thread gives idle calls, inside one of which the menu runs. Answers whether the menu showed.
bool OpenAndCloseSettingsMenu(const EditorHost& editor)
{
    std::atomic<bool> done{false};
    std::atomic<bool> menuShown{false};
    std::thread hands([&] {
        const User user;
        if (user.display == nullptr)
        {
            done = true;
            return;
        }
        const std::vector<Window> before = user.ShownTopLevels();
        user.MoveTo(user.OnScreen(editor, 100, 600));
        user.Button(3, true);
        user.Button(3, false);
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
        Window menu = 0;
        while (menu == 0 && Clock::now() < deadline)
        {
            for (Window window : user.ShownTopLevels())
                if (std::find(before.begin(), before.end(), window) == before.end())
                    menu = window;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (menu != 0)
        {
            menuShown = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            user.Key(XK_Escape);
            while (Clock::now() < deadline)
            {
                const std::vector<Window> shown = user.ShownTopLevels();
                if (std::find(shown.begin(), shown.end(), menu) == shown.end())
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        done = true;
    });
    while (!done.load())
        editor.Idle();
    hands.join();
    // The editor's repaint after the menu.
    for (int i = 0; i < 4; ++i)
        editor.Idle();
    return menuShown.load();
}

// The user's session before the cycles: the editor opened while the audio runs, knob 1 dragged,
// the settings menu opened and closed, the editor closed, the audio stopped, and the editor opened
// and closed once more. Answers what failed, empty when nothing.
std::string RunUserSession(const EditorHost& editor)
{
    AudioThread audio(editor.effect);
    if (!editor.Open())
        return "the editor did not show in the session";
    {
        const User user;
        if (user.display == nullptr)
            return "the user's connection did not open";
        DragKnobOne(user, editor);
    }
    const bool menu = OpenAndCloseSettingsMenu(editor);
    editor.Close();
    audio.Stop();
    if (!menu)
        return "the settings menu did not open";
    if (!editor.Open())
        return "the editor did not show when opened again";
    editor.Close();
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    corvale::tools::UsePrivateDataRoot();
    if (argc < 3 || argc > 4)
    {
        std::fprintf(stderr, "usage: %s <object path> <cycles> [0|1|2]\n", argv[0]);
        return 2;
    }
    const int cycles = std::atoi(argv[2]);
    if (argc == 4 && !WriteGpuSettings(std::atoi(argv[3])))
    {
        std::fprintf(stderr, "could not write GPU.xml\n");
        return 1;
    }
    XSetErrorHandler(IgnoreUserError);
    const corvale::bench::HostParentWindow parent;
    if (parent.window == 0)
    {
        std::fprintf(stderr, "needs an X display\n");
        return 1;
    }
    std::string error;
    p::SharedLibrary* library = nullptr;
    const vst2::EntryProc entry = corvale::bench::LoadVst2Entry(argv[1], library, &error);
    vst2::Effect* effect = entry != nullptr ? entry(&corvale::bench::Vst2HostCallback) : nullptr;
    if (effect == nullptr)
    {
        std::fprintf(stderr, "the object did not load: %s\n", error.c_str());
        p::UnloadSharedLibrary(library);
        return 1;
    }
    const auto [width, height] = corvale::bench::StartEffectForEditor(effect);
    const EditorHost editor(effect, parent, width, height);
    std::string failure = RunUserSession(editor);
    for (int cycle = 1; cycle <= cycles && failure.empty(); ++cycle)
    {
        const bool shown = editor.Open();
        editor.Close();
        if (!shown)
            failure = "the editor did not show in cycle " + std::to_string(cycle);
        std::printf("%d %ld\n", cycle, ResidentKilobytes());
        std::fflush(stdout);
    }
    if (!failure.empty())
        std::fprintf(stderr, "%s\n", failure.c_str());
    editor.Dispatch(vst2::kEffMainsChanged, 0);
    editor.Dispatch(vst2::kEffClose);
    p::UnloadSharedLibrary(library);
    return failure.empty() ? 0 : 1;
}
