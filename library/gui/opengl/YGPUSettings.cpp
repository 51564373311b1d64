/*
 * Moves the process-wide settings between their variables and the attributes of one XML node, and
 * that node from and to "GPU.xml". One routine, SerializeGPUSettings, runs in both directions, so
 * a key's name and absent value stand in a single place for reading and writing. Loading fills a
 * node from the file and then the variables from the node; saving reads the old file first, lays
 * the current values over it and writes the result. Some keys belong to other areas and go through
 * their accessors.
 */
#include "gui/opengl/YGPUSettings.h"

#include "audiofiles/YSampleBuffer.h"
#include "dsp/YWaveshaper.h"
#include "io/xml/YDocumentSettings.h"
#include "io/files/YFile.h"
#include "io/files/YPath.h"
#include "io/xml/YXMLNode.h"
#include "module/YDataFolders.h"
#include "module/YGlobalSwitches.h"

#include <algorithm>

namespace corvale
{

namespace
{

// Serves as the reset value, as the absent value of "FPS" and as the replacement for a rate below
// 1. The header's initialiser of framesPerSecond repeats the 40, so the two have to change
// together.
constexpr int32_t kGPUSettingsDefaultFPS = 40;
constexpr int32_t kGPUSettingsMaxFPS = 200;

// One integer key: the attribute's value, or the absent value when there is none; on writing
// the attribute is left out while the variable has the absent value.
void GPUSettingsInt(const YGPUSettingsSerializer& serializer, const char* key, std::atomic<int32_t>& variable,
                    int32_t absent)
{
    YXMLNode& node = *serializer.node;
    const YHashedName name(key);
    // GetFoundAttribute takes no name: it depends on the HasAttribute call just before it, so no
    // other lookup may come between them.
    if (!serializer.store)
        variable = node.HasAttribute(name) ? node.GetFoundAttribute().GetInt() : absent;
    else if (variable.load() == absent)
        node.RemoveAttribute(name);
    else
        node.SetAttribute(name, YVariant(variable.load()));
}

// One bool key: written as int8 0 or 1 when it differs from the absent value.
template <typename Variable>
void GPUSettingsBool(const YGPUSettingsSerializer& serializer, const char* key, Variable& variable, bool absent)
{
    // Variable needs just load() and store(bool), which lets a std::atomic<bool> and the YBX
    // switch below share this code.
    YXMLNode& node = *serializer.node;
    const YHashedName name(key);
    if (!serializer.store)
        variable.store(node.HasAttribute(name) ? node.GetFoundAttribute().GetBool() : absent);
    else if (variable.load() == absent)
        node.RemoveAttribute(name);
    else
        node.SetAttribute(name, YVariant(int8_t(variable.load() ? 1 : 0)));
}

// "DisableYBX" lives with the document writer.
struct GPUSettingsYBXSwitch
{
    bool load() const noexcept { return IsYBXDisabled(); }
    void store(bool disabled) noexcept { SetYBXDisabled(disabled); }
};

} // namespace

YGPUSettings& GetGPUSettings() noexcept
{
    // Built once, on the first call, even when several threads make that call together.
    static YGPUSettings settings;
    return settings;
}

void ResetGPUSettings()
{
    // The fields below repeat the initialisers of YGPUSettings by hand, so a changed initial value
    // has to be entered in both places.
    YGPUSettings& settings = GetGPUSettings();
    settings.enableOpenGL = 2;
    settings.highDPI = true;
    settings.framesPerSecond = kGPUSettingsDefaultFPS;
    settings.enablePluginKeyboardInput = false;
    settings.forwardPluginKeyboardInput = true;
    GetPluginSleepOnSilence() = true;
    settings.checkForUpdates = true;
    SaturationAntialiasing() = true;
    settings.samplePreloadingLength = 1;
    settings.sampleMaxMemory = 10000;
    settings.sampleMinimizeSize = true;
    SetYBXDisabled(false);
    settings.parallelLoadingThreads = 4;
    YSampleBuffer::SetSamplesRoot(YString());
    settings.tabletMode = false;
}

void SerializeGPUSettings(const YGPUSettingsSerializer& serializer)
{
    YGPUSettings& settings = GetGPUSettings();
    // The last argument is what a file without the key means, which may differ from the initial
    // value. "Enable" reads as 1 when absent but starts as 2 without a file, so an untouched 2 is
    // written out. Changing an absent value changes the meaning of existing files.
    GPUSettingsInt(serializer, "Enable", settings.enableOpenGL, 1);
    GPUSettingsBool(serializer, "HDPI", settings.highDPI, true);
    GPUSettingsInt(serializer, "FPS", settings.framesPerSecond, kGPUSettingsDefaultFPS);
    if (!serializer.store)
    {
        // The timer's period divides by it: nothing below 1 frame a second, nothing above 200.
        const int32_t fps = settings.framesPerSecond;
        // A rate below 1 goes to the default, not to 1, while a high one is cut to the limit: 0
        // gives 40, 500 gives 200, 60 stays.
        settings.framesPerSecond = fps < 1 ? kGPUSettingsDefaultFPS : std::min(fps, kGPUSettingsMaxFPS);
    }
    GPUSettingsBool(serializer, "EnablePluginKeyboardInput", settings.enablePluginKeyboardInput, true);
    GPUSettingsBool(serializer, "ForwardPluginKeyboardInput", settings.forwardPluginKeyboardInput, true);
    GPUSettingsBool(serializer, "PluginSleepOnSilence", GetPluginSleepOnSilence(), true);
    GPUSettingsBool(serializer, "CheckForUpdates", settings.checkForUpdates, true);
    GPUSettingsBool(serializer, "SaturationAntialiasing", SaturationAntialiasing(), true);
    GPUSettingsInt(serializer, "SamplePreloadingLength", settings.samplePreloadingLength, 1);
    GPUSettingsInt(serializer, "SampleMaxMemory", settings.sampleMaxMemory, 4000);
    GPUSettingsBool(serializer, "SampleMinimizeSize", settings.sampleMinimizeSize, true);
    GPUSettingsYBXSwitch ybx;
    GPUSettingsBool(serializer, "DisableYBX", ybx, false);
    GPUSettingsInt(serializer, "ParallelLoadingThreads", settings.parallelLoadingThreads, 4);

    YXMLNode& node = *serializer.node;
    const YHashedName sampleRootName("SampleRoot");
    const YString defaultFolder = YSampleBuffer::GetDefaultSamplesFolder();
    if (!serializer.store)
    {
        YString root = node.HasAttribute(sampleRootName) ? node.GetFoundAttribute().GetString() : defaultFolder;
        root = MakeAbsolutePath(root);
        // A folder that no longer exists falls back to the default for this run; the file itself
        // is not touched until the next save.
        if (!YFile::DirectoryExists(root))
            root = defaultFolder;
        YSampleBuffer::SetSamplesRoot(root);
    }
    else
    {
        const YString root = YSampleBuffer::GetSamplesRoot();
        // A root equal to the default, ignoring case, is left out of the file, so a later load
        // takes whatever the default folder is then.
        if (CompareNoCase(root, defaultFolder) != 0)
            node.SetAttribute(sampleRootName, YVariant(root));
        else
            node.RemoveAttribute(sampleRootName);
        // Saving also changes the live root: the file receives the path as it was set, the running
        // process its absolute form.
        YSampleBuffer::SetSamplesRoot(MakeAbsolutePath(root));
    }
    GPUSettingsBool(serializer, "TabletMode", settings.tabletMode, false);
}

YString GetGPUSettingsPath()
{
    return YDataFolders::Process()->GetDataPath_File_User(YString(), YString("GPU.xml"), false);
}

namespace
{

// Loads the file into the node; false when it is missing, unreadable or no document.
bool GPUSettingsLoadFile(YXMLNode& root) noexcept
{
    try
    {
        const YString path = GetGPUSettingsPath();
        if (!YFile::Exists(path))
            return false;
        YXMLNode::LoadFromFile(root, path);
        return true;
    }
    catch (...)
    {
        return false;
    }
}

} // namespace

bool LoadGPUSettings() noexcept
{
    YXMLNode root(YTextRef("GPU"));
    // The file is parsed into a local node first, so a file that cannot be read ends here before
    // any variable is touched.
    if (!GPUSettingsLoadFile(root))
        return false;
    try
    {
        SerializeGPUSettings({false, &root});
        return true;
    }
    catch (...)
    {
        return false;
    }
}

void SaveGPUSettings()
{
    YXMLNode root(YTextRef("GPU"));
    // The result is ignored on purpose: with no file to merge into, saving goes on with the node
    // made above.
    GPUSettingsLoadFile(root);
    SerializeGPUSettings({true, &root});
    // The path is resolved again here, outside the loader's catch, so a folder that cannot be
    // resolved raises to the caller.
    YXMLNode::SaveToFileDirect(root, GetGPUSettingsPath(), false);
}

int32_t GetGuiTimerPeriodMilliseconds() noexcept
{
    // The lower bound keeps the divisor above zero whatever the variable holds, since other code
    // can set it directly. 40 frames give 25 ms, 60 give 16 because the fraction is dropped.
    return 1000 / std::max(GetGPUSettings().framesPerSecond.load(), 1);
}

} // namespace corvale
