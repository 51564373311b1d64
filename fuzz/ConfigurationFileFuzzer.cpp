// Writes fuzzed bytes as a configuration file and reads it the way the plug-ins do: the first
// byte picks the vendor's "YPluginConfiguration.xml" (ReadPluginConfiguration, then the switches
// every product takes from it) or a plug-in type's "GlobalConfiguration.xml"
// (ReadGlobalConfiguration). Whatever the file holds, nothing crashes and no exception leaves the
// readers, the switches included; a file that does not read leaves the document's root named
// "Configuration".

#include "core/YException.h"
#include "io/xml/YXMLNode.h"
#include "module/YDataFolders.h"
#include "module/YModule.h"
#include "plugin/YAudioPlugin.h"

#include "PluginFuzzSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

using namespace corvale;

namespace
{

using fuzz::Check;

struct ConfigurationFiles
{
    ConfigurationFiles() : plugin(YPluginCreateInfo{nullptr, YString("Fuzz"), YString::Literal("Reverb")})
    {
        vendorPath = YDataFolders::Process()->GetDataPath_File_User(YString(), YString("YPluginConfiguration.xml"), false);
        globalPath = YModule::GetDataPath_User(plugin.GetTypeName(), false);
        globalPath.Append("/GlobalConfiguration.xml");
        Check(!vendorPath.IsEmpty());
    }

    fuzz::StatePlugin plugin;
    YString vendorPath;
    YString globalPath;
};

ConfigurationFiles& Files()
{
    static ConfigurationFiles* files = new ConfigurationFiles();
    return *files;
}

// Seeds: a vendor file with every switch and a global file with a band default, as XML text and as
// compressed YBX, behind the byte that picks the file.
void WriteSeeds(fuzz::SeedWriter& writer)
{
    fuzz::UseOwnDataRoot("corvale-configuration-fuzz");
    Files();
    YXMLNode vendor("Configuration");
    vendor.SetAttribute("ACM", YVariant(int32_t(1)));
    vendor.SetAttribute("Surround", YVariant(int32_t(1)));
    vendor.SetAttribute("Ambisonics", YVariant(int32_t(0)));
    vendor.SetAttribute("AllowStyleChangeToFit", YVariant(int32_t(1)));
    YXMLNode global("Configuration");
    global.AddSubItem(YString("BandPluginDefaultSettings"))->SetAttribute("Bands", YVariant(int32_t(3)));
    for (int32_t pick = 0; pick < 2; ++pick)
    {
        const YXMLNode& document = pick == 0 ? vendor : global;
        writer.Add(fuzz::DocumentSeed(document, pick));
        writer.Add(fuzz::TextSeed(document, std::string(1, char(pick))));
    }
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::PoolKeeper();
    if (size < 1)
        return 0;
    ConfigurationFiles& files = Files();
    const bool vendor = (data[0] & 1) == 0;
    fuzz::WriteFile(vendor ? files.vendorPath : files.globalPath, data + 1, size - 1);

    // What the loader makes of the same bytes decides what the reader must give.
    YXMLNode expected;
    const bool readable = fuzz::LoadDocument(data + 1, size - 1, expected);
    YXMLNode document;
    try
    {
        if (vendor)
            YAudioPlugin::ReadPluginConfiguration(document);
        else
            YAudioPlugin::ReadGlobalConfiguration(files.plugin, document, true);
    }
    catch (...)
    {
        Check(false);
    }
    if (!readable)
        Check(document.GetName() == "Configuration");
    if (vendor)
        YAudioPlugin::ReadGUIDefaults();
    return 0;
}
