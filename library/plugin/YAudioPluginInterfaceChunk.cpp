// The host's settings chunk: the attached plug-in's whole state as one document. Saving writes it
// as zlib-compressed YBX (zlib-compressed XML text while "DisableYBX" is on); loading accepts
// every form the document loader reads, when the bytes are that document and nothing more and its
// root is this plug-in's (or a state the plug-in converts). A load that fails leaves the plug-in
// as it was.

#include "plugin/YAudioPluginInterface.h"

#include "core/strings/YBuffer.h"
#include "core/YErrorReporting.h"
#include "core/strings/YFormatter.h"
#include "io/streams/YMemoryStream.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"
#include "plugin/YAudioPlugin.h"

namespace corvale
{
namespace
{

void ReportChunkFailure(const char* sentence, const YString& pluginName, const YString& message) noexcept
{
    try
    {
        ShowWarningMessage(YFormatter(sentence).AddString(pluginName).AddString(message).GetResult());
    }
    catch (...)
    {
        // A failure to show the message must not turn into a failure of the host call.
    }
}

} // namespace

YAudioPlugin* YAudioPluginInterface::GetStatePlugin() const
{
    if (audioPlugin != nullptr)
        return audioPlugin;
    return dynamic_cast<YAudioPlugin*>(plugin);
}

YString YAudioPluginInterface::GetSettingsRootName() const
{
    YString rootName;
    if (const YAudioPlugin* target = GetStatePlugin())
    {
        const YString& name = target->GetName();
        for (int32_t i = 0; i < name.GetLength(); ++i)
        {
            const char16_t unit = name.GetAt(i);
            if ((unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z') || (unit >= u'0' && unit <= u'9'))
                rootName.Append(unit);
        }
    }
    rootName.Append("settings");
    return rootName;
}

void YAudioPluginInterface::SaveSettingsChunk(YStream& stream)
{
    YAudioPlugin* target = GetStatePlugin();
    if (target == nullptr)
        return;
    try
    {
        YXMLNode document(GetSettingsRootName());
        YStoreContext context(YStoreContext::kStoring, &document);
        YString failure;
        // A store that did not complete would give the host half a state; nothing is written.
        if (!StoreLock(*target, context, true, true, &failure))
            throw YException(failure);
        YXMLNode::SaveYBX(document, stream, true);
    }
    catch (const YException& exception)
    {
        ReportChunkFailure("Error saving plugin settings for {0}.\n\n{1}", target->GetName(), exception.GetMessage());
    }
}

bool YAudioPluginInterface::LoadSettingsChunk(const YBuffer& data)
{
    YAudioPlugin* target = GetStatePlugin();
    if (target == nullptr)
        return false;
    YString failure;
    try
    {
        YMemoryStream stream;
        // The host's bytes are read in place and never written.
        stream.AttachBuffer(static_cast<const void*>(data.data), data.size);
        const YString rootName = GetSettingsRootName();
        YXMLNode document;
        YXMLNode::LoadFromStream(document, stream, true);
        // Any other document would reset every parameter to its default: it is refused before
        // the plug-in is touched.
        if (CompareNoCase(document.GetName().GetRef(), rootName.GetRef()) != 0 && !target->AcceptsForeignSettings(document))
            throw YException(YFormatter("Invalid file contents. The document's root element is not {0}.")
                                 .AddString(rootName)
                                 .GetResult(),
                             kErrorStream);
        // The host's state is neither a preset nor an undo snapshot.
        document.DocumentFlags &= uint8_t(~(YStoreContext::kPresetMark | YStoreContext::kNestedPresetMark));

        // The state just before, so that a load that fails half-way can be taken back.
        YXMLNode snapshot(GetSettingsRootName());
        YStoreContext snapshotContext(YStoreContext::kStoring, &snapshot);
        const bool haveSnapshot = StoreLock(*target, snapshotContext, true, true);

        YStoreContext context(0, &document);
        if (StoreLock(*target, context, true, true, &failure))
            return true;
        if (haveSnapshot)
        {
            // The undo history stays as it was before the failed load.
            YStoreContext restoreContext(0, &snapshot);
            StoreLock(*target, restoreContext, false, true);
        }
    }
    catch (const YException& exception)
    {
        failure = exception.GetMessage();
    }
    ReportChunkFailure("Error loading plugin settings for {0}.\n\n{1}", target->GetName(), failure);
    return false;
}

} // namespace corvale
