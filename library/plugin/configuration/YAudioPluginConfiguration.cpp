// The per-user configuration files: "YPluginConfiguration.xml" in the vendor's folder with the
// process-wide switches every product reads, and "GlobalConfiguration.xml" in a plug-in type's
// folder with what the editor keeps across instances. Both are element-tree documents whose
// settings are attributes of a root named "Configuration". GUI (or the creating) thread.

#include "plugin/YAudioPlugin.h"

#include "core/YErrorReporting.h"
#include "core/strings/YFormatter.h"
#include "io/xml/YDocumentSettings.h"
#include "io/files/YFile.h"
#include "io/streams/YFileStream.h"
#include "io/files/YPath.h"
#include "io/xml/YXMLNode.h"
#include "module/YDataFolders.h"
#include "module/YModule.h"
#include "plugin/YPluginConfiguration.h"

namespace corvale
{
namespace
{

constexpr char kConfigurationRoot[] = "Configuration";
constexpr char kPluginConfigurationFile[] = "YPluginConfiguration.xml";
constexpr char kGlobalConfigurationFile[] = "GlobalConfiguration.xml";
constexpr char kBandPluginDefaults[] = "BandPluginDefaultSettings";
constexpr char kUnreadableSuffix[] = ".unreadable";
// Kept copies of unreadable files are numbered up to this before a save gives up.
constexpr int32_t kMaxKeptCopies = 100;

// Reads the whole document at the path into the document; raises what the file and the loader
// raise.
void LoadDocument(YXMLNode& document, const YString& path)
{
    YFileStream file(path, YFileStream::kRead);
    YXMLNode::LoadFromStream(document, file);
    file.Close();
}

// Reads a configuration file into the document. The path is built inside, so that a data folder
// that cannot be resolved counts like a missing file: every failure leaves the caller the
// defaults (a root named "Configuration" and whatever the document held) and a line in the log.
template <typename PathOf>
void ReadConfigurationFile(YXMLNode& document, PathOf&& pathOf)
{
    YString path;
    try
    {
        path = pathOf();
        if (!YFile::Exists(path))
        {
            document.SetName(YString::Literal(kConfigurationRoot));
            LogMessage(YFormatter("Configuration file \"{0}\" does not exist; its defaults are used.")
                           .AddString(path)
                           .GetResult());
            return;
        }
        LoadDocument(document, path);
    }
    catch (const YException& exception)
    {
        document.SetName(YString::Literal(kConfigurationRoot));
        LogMessage(YFormatter("Configuration file \"{0}\" could not be read; its defaults are used.\n{1}")
                       .AddString(path)
                       .AddString(exception.GetMessage())
                       .GetResult());
    }
}

YString GlobalConfigurationPath(const YAudioPlugin& plugin, bool perType)
{
    const YModule* module = plugin.GetModule();
    if (!perType && module != nullptr)
        return module->GetDataPath_File_User(YString::Literal(kGlobalConfigurationFile), false);
    return CombinePath(YModule::GetDataPath_User(plugin.GetTypeName(), false),
                       YString::Literal(kGlobalConfigurationFile));
}

// A file about to be replaced that does not read as a document is moved aside under a name of its
// own first, so that saving never destroys settings the reader could not understand.
void KeepUnreadableFile(const YString& path)
{
    if (!YFile::Exists(path))
        return;
    try
    {
        YXMLNode probe;
        LoadDocument(probe, path);
        return;
    }
    catch (const YException&)
    {
        // Unreadable: kept below.
    }
    YString kept(path);
    kept.Append(kUnreadableSuffix);
    for (int32_t number = 2; YFile::Exists(kept); ++number)
    {
        if (number > kMaxKeptCopies)
            throw YException(YFormatter("Configuration file \"{0}\" could not be read and no name is free to keep it.")
                                 .AddString(path)
                                 .GetResult());
        kept = path;
        kept.Append(kUnreadableSuffix);
        kept.Append(YString::FromInteger(number).GetRef());
    }
    YFile::Rename(path, kept);
    LogMessage(YFormatter("Configuration file \"{0}\" could not be read; it was kept as \"{1}\".")
                   .AddString(path)
                   .AddString(kept)
                   .GetResult());
}

// The setting's attribute as an 8-bit value, or the default when the root has none.
uint8_t ReadSwitch(const YXMLNode& document, const YHashedName& key, uint8_t defaultValue)
{
    const YXMLAttribute* attribute = document.FindAttribute(key);
    return attribute != nullptr ? uint8_t(attribute->GetValue().GetInt()) : defaultValue;
}

} // namespace

void YAudioPlugin::ReadPluginConfiguration(YXMLNode& document)
{
    ReadConfigurationFile(document, [] {
        return YDataFolders::Process()->GetDataPath_File_User(YString(), YString::Literal(kPluginConfigurationFile),
                                                              false);
    });
}

void YAudioPlugin::ReadGlobalConfiguration(const YAudioPlugin& plugin, YXMLNode& document, bool perType)
{
    ReadConfigurationFile(document, [&] { return GlobalConfigurationPath(plugin, perType); });
}

void YAudioPlugin::WriteGlobalConfiguration(const YAudioPlugin& plugin, YXMLNode& document)
{
    document.SetName(YString::Literal(kConfigurationRoot));
    document.RemoveSubItems(YString::Literal(kBandPluginDefaults));
    const YString path = GlobalConfigurationPath(plugin, false);
    KeepUnreadableFile(path);
    // Zlib YBX, or XML text while "DisableYBX" is on.
    YXMLNode::SaveToFile(document, path, !IsYBXDisabled());
}

void YAudioPlugin::ReadGUIDefaults()
{
    YXMLNode document;
    ReadPluginConfiguration(document);
    YPluginConfiguration& settings = YPluginConfiguration::Get();
    const uint8_t acm = ReadSwitch(document, "ACM", 0);
    settings.surround.store(ReadSwitch(document, "Surround", 0), std::memory_order_relaxed);
    settings.ambisonics.store(ReadSwitch(document, "Ambisonics", 0), std::memory_order_relaxed);
    settings.allowStyleChangeToFit.store(ReadSwitch(document, "AllowStyleChangeToFit", 1), std::memory_order_relaxed);
    // "ACM" is also the read marker: stored last, so that whoever sees it read sees the others.
    settings.acm.store(acm, std::memory_order_release);
}

} // namespace corvale
