// Building the skin from its description: the layout, the background, the window's attributes,
// one element per "control" element, the drawing order and the first size.

#include "gui/plugin/YSkinEditor.h"

#include "core/containers/YAttachedObject.h"
#include "core/YException.h"
#include "core/threads/YFlagHold.h"
#include "core/strings/YFormatter.h"
#include "core/maps/YHashedName.h"
#include "gui/plugin/YEditorControlLink.h"
#include "gui/skin/YSkinDefinitions.h"
#include "gui/styles/YStyle.h"
#include "gui/windows/YNativeWindowSystem.h"
#include "gui/windows/YWindows.h"
#include "io/xml/YXMLNode.h"
#include "platform/x11/GLDriverWarmup.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/configuration/YPluginDefinition.h"
#include "plugin/multiparameters/YMultiParameter.h"

#include <algorithm>

namespace corvale
{

namespace
{

namespace cf = control_flags;

bool IsSkinKind(const YString& text, const char* name) { return CompareNoCase(text.GetRef(), YTextRef(name)) == 0; }

// A target of digits and "-" (or none) names multiparameters; any other text names a function.
bool IsMultiParameterTarget(const YString& target)
{
    for (int32_t i = 0; i < target.GetLength(); ++i)
    {
        const char16_t unit = target.GetAt(i);
        if ((unit < u'0' || unit > u'9') && unit != u'-')
            return false;
    }
    return true;
}

// What an element subscribes for its multiparameter beside its parameter binding: attaching the
// element to a parameter drops the element's own subscriptions to that parameter's events, so the
// refreshes subscribe through this object, which the element owns (an attached object).
class YSkinElementSubscriber final : public YAttachedObject, public YEventSubscriber
{
public:
    static constexpr int32_t kKey = int32_t(uint32_t('S') | uint32_t('K') << 8 | uint32_t('S') << 16 |
                                            uint32_t('B') << 24);

    // The element's subscriber, made on first use; the element itself when its table is full.
    static YEventSubscriber& For(YControl& element)
    {
        if (auto* held = dynamic_cast<YSkinElementSubscriber*>(element.GetAttached().GetObject(kKey)))
            return *held;
        auto* made = new YSkinElementSubscriber;
        try
        {
            element.AttachObject(kKey, made);
        }
        catch (const YException&)
        {
            delete made;
            return element;
        }
        return *made;
    }
};

} // namespace

YSize YSkinEditor::GetDesignSize() const noexcept { return GetSkinSetSize(background); }

void YSkinEditor::Build(YXMLNode* node)
{
    // Given back on every way out, a failure included.
    const YFlagHold guard(definition->skinBuildInProgress);
    if (!guard.Took())
        return;
    YAudioPlugin* plugin = GetPlugin();
    // The host opens the window next: the OpenGL driver loads on a worker meanwhile, so that the
    // window's set-up finds it loaded (given back when the windows hub goes).
    if (GetGPUSettings().enableOpenGL.load() != 0)
        platform::StartGLDriverWarmup();

    // The layout: the stored index, taken modulo the number of layouts.
    if (plugin != nullptr)
    {
        YXMLNode configuration;
        YAudioPlugin::ReadGlobalConfiguration(*plugin, configuration, false);
        definition->currentLayoutIndex = ReadSkinInt(configuration, "GUI", 0);
    }
    YXMLNode& root = node != nullptr ? *node : definition->root;
    // A count below 1 would divide by zero, a negative index pick no layout: both fold into range.
    const int32_t layoutCount = std::max(1, ReadSkinInt(root, "GUICount", 1));
    int32_t index = definition->currentLayoutIndex % layoutCount;
    if (index < 0)
        index += layoutCount;
    definition->currentLayoutIndex = index;
    YString layoutName(kLiteral, "GUI");
    layoutName.Append(YString::FromInteger(index).GetRef());
    YXMLNode* found = root.FindSubItem(layoutName.GetRef());
    YXMLNode& layout = found != nullptr ? *found : root;

    background.Clear();
    background.Load(ReadSkinText(layout, "Background", YString(kLiteral, "plugin")), imageSource, YImageAdjustment(),
                    YString());
    if (IsSkinSetEmpty(background))
        throw YException(YString(kLiteral, "Main image is not available."));

    bottomStretch = ReadSkinInt(layout, "BottomStretch", 0);
    bottomColor = ReadSkinColor(layout, "BottomColor", 0);
    if (root.HasAttribute("ResizingBorderSize"))
        resizeBorderWidth = uint8_t(ReadSkinInt(root, "ResizingBorderSize", 0));
    const bool firstBuild = skinScaleX == 0.0;
    if (firstBuild)
    {
        YNativeWindowSystem* system = GetWindowSystem();
        const double displayScale = system != nullptr ? system->GetScaleFactor(this) : 1.0;
        skinScaleX = 0.5 * displayScale;
        skinScaleY = skinScaleX;
        // Until the first layout the elements are drawn at the skin scale.
        elementScale[0] = skinScaleX;
        elementScale[1] = skinScaleX;
    }

    LinkPanelSwitches();

    // The skin's images and the smallest variant of each of its image sets (the one a half-size
    // variant would be made of).
    std::vector<YBitmapSetEntry*> imagesToPreload = background.GetVariants();
    std::vector<YBitmapSetEntry*> smallestImages;
    if (!background.GetVariants().empty())
        smallestImages.push_back(background.GetVariants().front());
    YSkinBuildState state;
    YXMLSubItemIterator controls(layout, YTextRef("control"));
    while (controls.Next())
    {
        YXMLNode& element = *controls.GetCurrent();
        if (element.HasAttribute("image"))
        {
            YBitmapSet images;
            images.Load(ReadSkinText(element, "image"), imageSource, YImageAdjustment(), YString());
            imagesToPreload.insert(imagesToPreload.end(), images.GetVariants().begin(), images.GetVariants().end());
            if (!images.GetVariants().empty())
                smallestImages.push_back(images.GetVariants().front());
        }
        YSkinElementBuild build;
        build.element = &element;
        build.type = ReadSkinText(element, "type");
        build.target = ReadSkinText(element, "target");
        build.position = ReadSkinPair(element, "pos", YPoint{});
        build.showHelp = ReadSkinInt(element, "ShowHelp", 1);
        bool knobOrPad = false;
        if (IsSkinKind(build.type, "analyzer"))
            CreateAnalyzerElement(build, state);
        else if (IsSkinKind(build.type, "tuner"))
            CreateTunerElement(build, state);
        else
        {
            if (build.target.IsEmpty() && !IsSkinKind(build.type, "text"))
                throw YException(YFormatter("Control at position {0} has no target.")
                                     .AddPoint(build.position.x, build.position.y)
                                     .GetResult());
            if (IsSkinKind(build.type, "lock"))
                CreateLockElement(build, state);
            else if (IsMultiParameterTarget(build.target) || IsSkinKind(build.type, "text"))
            {
                CreateMultiParameterElement(build, state);
                knobOrPad = build.type.IsEmpty() || IsSkinKind(build.type, "xypad");
            }
            else
                CreateNamedElement(build, state);
        }
        YControl* control = build.record.control;
        state.previousElement = knobOrPad ? control : nullptr;
        if (control == nullptr)
            continue;
        if (element.HasAttribute("size"))
        {
            const YPoint size = ReadSkinPair(element, "size", YPoint{});
            build.size = YSize{size.x, size.y};
        }
        if (build.multiParameter != nullptr)
            AddToMultiParameterControls(*build.multiParameter, control);
        build.record.rect = YRect{build.position.x, build.position.y, build.position.x + build.size.width - 1,
                                  build.position.y + build.size.height - 1};
        elementRecords.push_back(build.record);
    }

    // The images decode on worker threads from here on, while the host opens the window. Laid
    // out at half the design size or less, the skin draws every image from its half.
    imagePreload.Start(imagesToPreload, elementScale[0] > 0.0 && elementScale[0] <= 0.5
                                            ? smallestImages
                                            : std::vector<YBitmapSetEntry*>());

    // Elements with "sortindex" 1 are drawn last, above the others.
    SortChildren(&CompareSortIndex);
    if (state.analyzerTunerCount > 0)
        SetupEditorFeeds();

    if (firstBuild && definition->resizableEditor)
    {
        const YSize design = GetDesignSize();
        const YSize firstSize{RoundSkinValue(design.width * skinScaleX), RoundSkinValue(design.height * skinScaleY)};
        YSize chosen = firstSize;
        if (plugin != nullptr && plugin->storedEditorWidth > 0 && plugin->storedEditorHeight > 0)
        {
            // The stored size takes the background's aspect; it stays the chosen size however the
            // screen it opens on fits it.
            const YSize stored = ConstrainSize(YSize{plugin->storedEditorWidth, plugin->storedEditorHeight});
            plugin->storedEditorWidth = std::max(1, stored.width);
            plugin->storedEditorHeight = std::max(1, stored.height);
            chosen = GetStoredSizePixels();
        }
        // The least size is half the first size the skin gives (the 50% step), whatever size was
        // stored, so that every size step stays open to the user; on a screen too small for it,
        // what the screen holds.
        const YSize least = FitToScreen(YSize{std::max(1, firstSize.width / 2), std::max(1, firstSize.height / 2)});
        const YSize shown = FitToScreen(chosen);
        SetDefaultSize(YSize{std::max(shown.width, least.width), std::max(shown.height, least.height)});
        SetFlag(cf::kResizableX, true);
        SetFlag(cf::kResizableY, true);
        minimalSize = least;
    }
}

void YSkinEditor::FinishElement(YSkinElementBuild& build, YControl* control, double* scalePair, bool withHelp)
{
    YXMLNode& element = *build.element;
    build.size = control->size;
    build.record.control = control;
    build.record.scale = scalePair;
    if (YMultiParameter* multiParameter = build.multiParameter)
    {
        if (withHelp && build.showHelp != 0)
        {
            control->SetHelp(multiParameter->GetDescription());
            control->SetFlag(cf::kDocumentationExport, multiParameter->generateDoc);
        }
        BindElementOptions(build, *control);
    }
    if (ReadSkinInt(element, "static", 0) != 0)
        control->SetFlag(cf::kMouseTransparent, true);
    if (element.HasAttribute("sortindex"))
        control->sortIndex = ReadSkinFlag(element, "sortindex") ? 1 : 0;
}

void YSkinEditor::AddToMultiParameterControls(YMultiParameter& multiParameter, YControl* control)
{
    AddEditorControl(multiParameter, *control);
}

void YSkinEditor::BindElementOptions(YSkinElementBuild& build, YControl& control)
{
    static constexpr int32_t kTitleEnableButton = 17;
    YMultiParameter& multiParameter = *build.multiParameter;
    YAudioPlugin* plugin = GetPlugin();
    if (plugin == nullptr)
        return;
    // A section switch shows and hides the controls of its panel: every change refreshes them
    // all (on the GUI tick, whichever thread changed the value).
    if (ReadSkinInt(*build.element, "hideonbypass", 0) != 0)
    {
        multiParameter.hideOnBypass = true;
        YMultiParameter* bound = &multiParameter;
        plugin->bypass.ChangedLater.Subscribe(&YSkinElementSubscriber::For(control),
                                              [bound](const YParameterEventPayload&) { bound->UpdateControls(); });
    }
    if (multiParameter.guiEditorMode == kTitleEnableButton)
        multiParameter.value.ChangedLater.Subscribe(
            &YSkinElementSubscriber::For(control),
            [plugin](const YParameterEventPayload&) { OnTitleEnableSwitch(*plugin); });
}

} // namespace corvale
