// Loads fuzzed bytes as a document (any stored form) into the multiparameters of a plug-in: each
// element "MultiParameter0" to "MultiParameter3" of the document's "MultiParameters" child goes
// through both passes of the stored form, then every multiparameter propagates once. Whatever the
// bytes hold, nothing crashes, a failure is a YException, and afterwards every parameter's value
// is finite and inside 0..1, every bank count is 1..128 with as many bank names, every link's bank
// values lie in 0..1 and the multiparameters store again.

#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"
#include "platform/MessageBox.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/multiparameters/YMultiParameter.h"
#include "plugin/parameters/YPropertyParameter.h"

#include "FuzzSupport.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

using namespace corvale;

namespace
{

using fuzz::Check;

constexpr int32_t kMultiParameterCount = 4;

// A plug-in with a few parameters for the links to drive and four multiparameters.
class MultiPlugin final : public YAudioPlugin
{
public:
    MultiPlugin() : YAudioPlugin(YPluginCreateInfo{nullptr, YString("Fuzz Macro"), YString::Literal("Reverb")})
    {
        options.midiControllerCount = 0;
        options.multiParameterCount = kMultiParameterCount;
    }

    void DefineParameters() override
    {
        YAudioPlugin::DefineParameters();
        const char* const names[] = {"Size", "Decay", "Mix"};
        for (size_t i = 0; i < parameters.size(); ++i)
        {
            parameters[i].property.SetRange(0.0, 1.0);
            parameters[i].property.SetDefault(0.5);
            parameters[i].Setup(this, YString(names[i]), YString(names[i]), "");
        }
    }

    std::array<YNumberParameter, 3> parameters;
};

MultiPlugin& GetPlugin()
{
    static MultiPlugin* plugin = [] {
        platform::SetMessageBoxSink([](const std::string&) {});
        auto* made = new MultiPlugin();
        made->Initialize();
        return made;
    }();
    return *plugin;
}

void LoadMultiParameters(MultiPlugin& plugin, YXMLNode& document)
{
    YXMLNode* section = document.FindSubItem(YString("MultiParameters"));
    for (int32_t pass = 0; pass < 2; ++pass)
    {
        for (int32_t index = 0; index < kMultiParameterCount; ++index)
        {
            YMultiParameter& multi = *plugin.GetMultiParameter(index);
            YXMLNode* element =
                section != nullptr ? section->FindSubItem(YString(("MultiParameter" + std::to_string(index)).c_str()))
                                   : nullptr;
            if (element == nullptr)
            {
                if (pass == 0)
                    multi.ResetSettings();
                continue;
            }
            YStoreContext context(0, element);
            if (pass == 0)
                multi.Store(context);
            else
                multi.StoreParameters(context);
        }
    }
}

void CheckState(MultiPlugin& plugin)
{
    for (int32_t index = 0; index < plugin.GetParameterCount(); ++index)
    {
        const double value = plugin.GetParameter(index)->GetNormalizedValue();
        Check(std::isfinite(value) && value >= 0.0 && value <= 1.0);
    }
    for (int32_t index = 0; index < kMultiParameterCount; ++index)
    {
        YMultiParameter& multi = *plugin.GetMultiParameter(index);
        const double value = multi.value.GetAnnouncedValue();
        Check(std::isfinite(value) && value >= 0.0 && value <= 1.0);
        Check(multi.bankNames.Count() == multi.bankNameChecks.Count());
        if (multi.mode == YMultiParameter::kBanks || multi.mode == YMultiParameter::kMeter)
            Check(multi.bankCount >= 1 && multi.bankCount <= 128 && multi.bankNames.Count() == multi.bankCount);
        for (const YParameterLink* link : multi.GetLinks())
        {
            for (int32_t bank = 0; bank < YParameterLink::kBankValueCount; ++bank)
                Check(link->GetBankValue(bank) >= 0.0 && link->GetBankValue(bank) <= 1.0);
        }
    }
}

// Seeds: multiparameters in every mode with links, stored by the plug-in itself, as XML text.
void WriteSeeds(fuzz::SeedWriter& writer)
{
    MultiPlugin& plugin = GetPlugin();
    const char* const targets[] = {"Size", "Decay", "Mix"};
    for (int32_t index = 0; index < kMultiParameterCount; ++index)
    {
        YMultiParameter& multi = *plugin.GetMultiParameter(index);
        multi.name = YString(("Macro " + std::to_string(index)).c_str());
        multi.mode = index == 3 ? YMultiParameter::kBanks : index;
        multi.bankCount = 5;
        multi.ResizeBankNames();
        multi.bankNames[1] = YString("Wide");
        for (const char* target : targets)
        {
            auto* link = new YParameterLink(&plugin);
            link->targetName = YString(target);
            link->ResolveTarget();
            link->EditBankValues()[2] = 0.25;
            multi.GetLinks().Add(link);
        }
        multi.BindLinks();
    }
    YXMLNode document("settings");
    YXMLNode* section = document.AddSubItem(YString("MultiParameters"));
    for (int32_t index = 0; index < kMultiParameterCount; ++index)
    {
        YXMLNode* element = section->AddSubItem(YString(("MultiParameter" + std::to_string(index)).c_str()));
        YStoreContext context(YStoreContext::kStoring, element);
        plugin.GetMultiParameter(index)->Store(context);
        plugin.GetMultiParameter(index)->StoreParameters(context);
    }
    writer.Add(fuzz::TextSeed(document));
    for (int32_t index = 0; index < kMultiParameterCount; ++index)
        plugin.GetMultiParameter(index)->ResetSettings();
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::PoolKeeper();
    MultiPlugin& plugin = GetPlugin();
    YXMLNode document;
    try
    {
        YMemoryStream stream;
        stream.AttachBuffer(static_cast<const void*>(data), static_cast<int64_t>(size));
        YXMLNode::LoadFromStream(document, stream);
    }
    catch (const YException&)
    {
        return 0;
    }
    try
    {
        LoadMultiParameters(plugin, document);
    }
    catch (const YException&)
    {
        // A load that stopped part way keeps what it had loaded; that must hold up as well.
    }
    for (int32_t index = 0; index < kMultiParameterCount; ++index)
        plugin.GetMultiParameter(index)->PropagateValue(false, true);
    CheckState(plugin);

    YXMLNode stored("settings");
    for (int32_t index = 0; index < kMultiParameterCount; ++index)
    {
        YStoreContext context(YStoreContext::kStoring, stored.AddSubItem(YString("MultiParameter")));
        plugin.GetMultiParameter(index)->Store(context);
        plugin.GetMultiParameter(index)->StoreParameters(context);
    }
    return 0;
}
