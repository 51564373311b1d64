/*
 * Runs the GUI side of a module: its root control, its style and the windows that belong to it.
 * StartGUI creates the root control and finds a style, in turn from the caller, the built-in
 * resources, a settings file or the given definition. The style pointer is shared state for nearly
 * all methods, and the style itself is registered with YSharedStyles, so it is given back there
 * instead of being deleted. Closing goes the other way round: windows, root control, style. The
 * last part shrinks the style step by step until a window fits the screen.
 */
#include "gui/composition/YWindowsModule.h"

#include "core/YErrorReporting.h"
#include "core/YException.h"
#include "gui/controls/YControl.h"
#include "gui/drawing/YDrawer.h"
#include "gui/styles/YSharedStyles.h"
#include "gui/styles/YStyle.h"
#include "gui/windows/YNativeWindowSystem.h"
#include "gui/windows/YWindows.h"
#include "io/files/YFile.h"
#include "io/files/YPath.h"
#include "io/files/YResourceLibrary.h"
#include "io/xml/YXMLNode.h"
#include "module/YSharedResources.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvale
{

namespace
{

constexpr const char* kStyleSettingsFileName = "StyleSettingsV13.cfg";

// The size steps of the style's "Resize": 0.2 each.
constexpr double kResizeStep = 0.2;
// The inverse of kResizeStep; the two must change together, or a factor turned into steps and back
// would come out different.
constexpr int32_t kStepsPerUnit = 5;
// The range of "Resize" factors a style takes.
constexpr double kSmallestResize = 0.1;
constexpr double kLargestResize = 100.0;

} // namespace

// Takes the reference that the destructor gives back. StartGUI relies on it, as it uses the window
// hub without a null check.
YWindowsModule::YWindowsModule() { YWindows::Acquire(); }

// Null until a style has been set up and again after closing.
YLook* YWindowsModule::GetLook() const noexcept { return style; }

YWindowsModule::~YWindowsModule()
{
    // Must come before the hub reference is released, because detaching the windows walks the
    // hub's list.
    CloseYWindows();
    YWindows::ReleaseReference();
    // Finds null and deletes nothing after a complete close; it matters when closing broke off
    // before it reached the root control.
    DestroyRootControl();
}

// May be called again: an existing root control and an existing style are kept, and a givenStyle
// is then left untouched. On a YException the user sees a message, root control and style are
// dropped, and the exception goes on to the caller.
void YWindowsModule::StartGUI(YXMLNode* definition, YStyle* givenStyle, YNativeWindowSystem* windowSystem)
{
    YWindows* windows = YWindows::Get();
    try
    {
        windows->EnsureNativeWindowSystem(windowSystem);
        if (rootControl == nullptr)
        {
            // Made without an owner, so nothing else deletes it and DestroyRootControl has to.
            rootControl = new YControl();
            rootControl->SetModule(this);
            rootControl->SetFlag(control_flags::kWindowContainer, true);
        }
        if (style != nullptr)
            return;
        if (givenStyle != nullptr)
        {
            style = givenStyle;
            YSharedStyles::AddStyle(style);
            style->SetModule(this);
            style->Load(this);
        }
        else
        {
            CreateStyle(definition);
        }
    }
    catch (const YException& exception)
    {
        YString text("Could not initialize the GUI subsystem.\n\nError: ");
        text.Append(exception.GetMessage().GetRef());
        ShowWarningMessage(text);
        DestroyRootControl();
        ReleaseModuleStyle();
        throw;
    }
}

// The style goes last, so the windows and the root control still have it while they are taken
// down. Calling it twice does no harm to the pointers, which are null after the first time.
void YWindowsModule::CloseYWindows() noexcept
{
    GuardedCall("YWindowsModule::CloseYWindows", [this] {
        DetachWindows();
        DestroyRootControl();
        ReleaseModuleStyle();
    });
}

void YWindowsModule::DetachWindows()
{
    YWindows* hub = YWindows::Get();
    if (hub == nullptr)
        return;
    // Each detach takes its window off the hub's list: the module's windows are gathered first.
    std::vector<YControl*> own;
    // Clients of other modules stay in the list, and clients that are no controls are skipped by
    // the cast.
    for (YWindowClient* client : hub->GetWindows())
        if (auto* window = dynamic_cast<YControl*>(client); window != nullptr && window->GetModule() == this)
            own.push_back(window);
    for (YControl* window : own)
        window->DetachFromModule();
}

void YWindowsModule::DestroyRootControl() noexcept
{
    // The member is cleared before the delete, so code that runs during the destruction sees no
    // root control instead of a half-destroyed one.
    YControl* root = rootControl;
    rootControl = nullptr;
    delete root;
}

void YWindowsModule::ReleaseModuleStyle() noexcept
{
    YStyle* released = style;
    style = nullptr;
    if (released != nullptr)
    {
        YSharedStyles::ReleaseStyle(released);
    }
}

// Tries the built-in style first and returns when it loads. Otherwise the settings files decide,
// and if they fail too, the definition. It ends either with a style set or with an exception.
void YWindowsModule::CreateStyle(YXMLNode* definition)
{
    if (style != nullptr)
    {
        style = YSharedStyles::GetUniqueStyle(style);
    }
    else
    {
        // The built-in style of the product's resource library.
        try
        {
            YResourceEntry& entry = YSharedResources::Get().GetResourceLibrary().GetResource(YString("ystyle"));
            auto library = std::make_unique<YResourceLibrary>();
            library->Load(entry.OpenStream());
            if (YStyle* builtIn = CreateNewStyle())
            {
                style = builtIn;
                style->SetModule(this);
                YSharedStyles::AddStyle(style);
                // Taken before the move, since library may no longer hold the object afterwards
                // while the definition still has to be merged into it.
                YResourceLibrary* index = library.get();
                style->SetResources(std::move(library));
                if (definition != nullptr)
                    index->Merge(*definition);
                // Loads after the merge, so the definition's entries already count.
                style->Load(this);
                return;
            }
        }
        catch (const YException&)
        {
            // Drops a style that was only partly set up. With the pointer null again, the settings
            // below look for a style afresh instead of being applied to the failed one.
            ReleaseModuleStyle();
        }
    }

    YXMLNode settings(YTextRef("StyleConfiguration"));
    try
    {
        // True means that the module wanted its own file but had none. The definition is then laid
        // over the shared settings; settings from a file the module did ask for are used as they
        // are.
        const bool sharedInstead = LoadStyleSettings(settings);
        if (sharedInstead && definition != nullptr)
            settings.Merge(*definition);
        ApplyStyleSettings(settings);
    }
    catch (const YException&)
    {
        settingsSource = kSettingsFailed;
        // A second failure here is not caught and reaches the caller.
        ApplyStyleSettings(definition != nullptr ? *definition : settings);
    }
    if (style == nullptr)
    {
        throw YException(YString::Literal("No style couldn't be created. Ensure you have any fonts installed in your "
                                          "operating system. Consider reinstalling the software and/or operating "
                                          "system."),
                         kErrorGeneral);
    }
}

// Changes the module's style in place if there is one; otherwise it takes one from the shared
// styles, which may leave the pointer null, so CreateStyle checks it afterwards.
void YWindowsModule::ApplyStyleSettings(YXMLNode& settings)
{
    if (style != nullptr)
    {
        style->SetModule(this);
        style->ApplySettings(settings);
        style->Load(this);
        return;
    }
    style = YSharedStyles::FindOrCreateStyle(this, settings);
}

// Returns true just for the fallback from a missing module file to the shared one. settingsSource
// is set after each load, so a load that throws does not claim a source.
bool YWindowsModule::LoadStyleSettings(YXMLNode& settings)
{
    if (perModuleSettings)
    {
        const YString ownPath = GetStyleSettingsPath(true);
        if (YFile::Exists(ownPath))
        {
            YXMLNode::LoadFromFile(settings, ownPath);
            settingsSource = kSettingsFromModuleFile;
            return false;
        }
        YXMLNode::LoadFromFile(settings, GetStyleSettingsPath(false));
        settingsSource = kSettingsFromSharedFile;
        return true;
    }
    YXMLNode::LoadFromFile(settings, GetStyleSettingsPath(false));
    settingsSource = kSettingsFromSharedFile;
    return false;
}

void YWindowsModule::SaveStyleSettings(int32_t place)
{
    YXMLNode settings(YTextRef("StyleConfiguration"));
    StoreStyleSettings(settings);
    // The current choice follows perModuleSettings; of the other values, kSaveToSharedFile gives
    // the shared file and the rest the module's own.
    const bool perModule = place == kSaveToCurrentChoice ? perModuleSettings : place != kSaveToSharedFile;
    YXMLNode::SaveToFileDirect(settings, GetStyleSettingsPath(perModule), false);
}

// Both places use the same file name and differ in the folder alone.
YString YWindowsModule::GetStyleSettingsPath(bool perModule) const
{
    const YString folder = GetDataPath_User(perModule ? GetDataFolderName() : YString(), false);
    return CombinePath(folder, YString(kStyleSettingsFileName));
}

void YWindowsModule::StoreStyleSettings(YXMLNode& settings)
{
    // Names the root even if there is no style to store, so a caller's node ends up with the
    // expected name either way.
    settings.SetName(YTextRef("StyleConfiguration"));
    if (style != nullptr)
        style->StoreSettings(settings);
}

bool YWindowsModule::WindowFits(YControl* window, int32_t marginX, int32_t marginY)
{
    YRect screen;
    YWindows::Get()->GetNativeWindowSystem()->GetWorkArea(screen, nullptr);
    // The right and bottom edges are inclusive, hence the 1: a work area from 0 to 1919 is 1920
    // wide. The 64-bit sums keep large margins from overflowing.
    const int64_t screenWidth = int64_t(screen.right) - screen.left + 1;
    const int64_t screenHeight = int64_t(screen.bottom) - screen.top + 1;
    // The sizes are worked out anew first, as a style change alters them.
    window->ComputeSizes();
    const YSize size = window->GetEffectiveSize();
    return int64_t(size.width) + marginX <= screenWidth && int64_t(size.height) + marginY <= screenHeight;
}

// Needs a style. The settings stay applied when the window does not fit, so each try builds on the
// state the last one left.
bool YWindowsModule::ApplyAndCheck(YXMLNode& settings, YControl* window, int32_t marginX, int32_t marginY)
{
    style->ApplySettings(settings);
    style->Load(this);
    YSharedStyles::UpdateStyle(style);
    window->RefreshLayout();
    if (!WindowFits(window, marginX, marginY))
        return false;
    return true;
}

// True also when there is no native window system or no style, so it does not prove that the
// window was measured. After a false result the last settings tried remain on the style but are
// not saved.
bool YWindowsModule::EnsureWindowFitsTheScreen(YControl* window, bool save, int32_t marginX, int32_t marginY)
{
    return GuardedCall("YWindowsModule::EnsureWindowFitsTheScreen", true, [&] {
        YWindows* windows = YWindows::Get();
        if (windows->GetNativeWindowSystem() == nullptr || style == nullptr || WindowFits(window, marginX, marginY))
            return true;
        // A style can be shared, so the module moves to one of its own before the size changes;
        // other users would otherwise shrink along with it.
        style = YSharedStyles::GetUniqueStyle(style);
        YXMLNode settings(YTextRef("StyleConfiguration"));
        style->StoreSettings(settings);
        const YHashedName resizeName("Resize");
        double factor = settings.HasAttribute(resizeName) ? settings.GetFoundAttribute().GetDouble() : 1.0;
        // A factor that is no number, or one outside what a style takes (0.1 to 100, as the
        // style's load reads it), counts as 1.0: a factor of 1e9 would make a billion steps, each
        // applying the style.
        if (!std::isfinite(factor) || factor < kSmallestResize || factor > kLargestResize)
            factor = 1.0;
        // A factor of 1.6 gives 8 steps. With a default scale below 1.5 the lowest step is 5, so
        // 1.4, 1.2 and 1.0 are tried; from 1.5 on it is 3, which allows 0.6. The largest factor,
        // 100, gives 500 steps and bounds the loop.
        int32_t steps = int32_t(std::lround(factor * kStepsPerUnit));
        const int32_t lowestStep = windows->GetNativeWindowSystem()->GetDefaultScale() < 1.5 ? 5 : 3;
        while (steps > lowestStep)
        {
            --steps;
            // Worked out from the whole step count each time, so rounding errors do not add up as
            // they would by repeated subtraction.
            settings.SetAttribute(resizeName, YVariant(double(steps) * kResizeStep));
            if (ApplyAndCheck(settings, window, marginX, marginY))
            {
                if (save)
                    SaveStyleSettings(kSaveToCurrentChoice);
                return true;
            }
        }
        // Last resort: the plain variant in its default colours at the last size.
        settings.SetAttribute(YHashedName("Style"), YVariant(YString("Neon")));
        // "Resize" still holds the value of the last pass, or what the style stored if the loop
        // made none.
        settings.SetAttribute(YHashedName("SetDefaultColors"), YVariant(int8_t(1)));
        if (!ApplyAndCheck(settings, window, marginX, marginY))
            return false;
        if (save)
            SaveStyleSettings(kSaveToCurrentChoice);
        return true;
    });
}

} // namespace corvale
