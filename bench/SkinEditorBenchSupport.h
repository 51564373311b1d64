#pragma once

// The product's editor outside a host, for the editor benchmarks and the screenshots of run.sh:
// the product attached to a silent host interface, its skin editor made as a host's editor
// opening makes it, sized for a window scale (1: the first window's size, 2: twice that), and
// one full repaint through the software drawer or through OpenGL into a window of that size.

#include "PluginBenchSupport.h"
#include "WarningBenchSupport.h"
#include "core/YException.h"
#include "gui/YBitmap.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/opengl/YDrawerOpenGL.h"
#include "gui/plugin/YSkinEditor.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "gui/styles/YStyle.h"
#include "hosts/YPluginDispatch.h"
#include "module/YSharedResources.h"
#include "platform/x11/GLFunctions.h"
#include "platform/x11/XDisplay.h"
#include "plugin/YAudioPlugin.h"
#include "product/YProductStartup.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <memory>

namespace corvale::bench
{

// The product with its editor; the editor is null when it could not be built, and failure then
// says why: the build's error, or the first warning the product showed (the GUI start's error).
class ProductEditorRig
{
public:
    ProductEditorRig()
    {
        RegisterProductKinds();
        YDispatchScope scope("Corvale", "Reverb");
        // A GUI row before may have started the framework before the product's kinds were
        // registered: the shared resources are then loaded without the product's library, which
        // the product always has (its shared objects register it when they are loaded). The rig
        // lays it in; the last module's release empties it again when the rig's plug-in goes.
        if (YSharedResources::Get().GetResourceLibrary().GetResourceCount() == 0)
            InstallBuiltInStyle();
        plugin = CreateProductPlugin(scope.GetRecord());
        host.AttachPlugin(plugin, YString("VST3"));
        host.SetSampleRate(48000.0);
        host.SetChannels(2, 2);
        host.UpdateSetup(false);
        // The window as a host's opening makes it; a failing GUI start or build shows its error.
        WarningCapture warnings;
        std::string thrown;
        try
        {
            plugin->SetEditorWindow(plugin->CreateEditorWindow(plugin->GetIdentifierText(1)));
        }
        catch (const YException& error)
        {
            thrown = ExceptionText(error);
        }
        editor = dynamic_cast<YSkinEditor*>(plugin->GetEditorWindow());
        if (editor != nullptr)
        {
            plugin->PlaceEditor();
            return;
        }
        reason = thrown.empty() ? warnings.First("no reason given") : thrown;
        failure = FailureText("the editor was not built", reason);
        std::fprintf(stderr, "%s\n", failure.c_str());
    }
    ~ProductEditorRig()
    {
        if (plugin != nullptr)
            plugin->DestroyPluginWindow();
    }
    ProductEditorRig(const ProductEditorRig&) = delete;
    ProductEditorRig& operator=(const ProductEditorRig&) = delete;

    // Lays the editor out at the window scale: k = scale / 2 of the design size.
    void SetWindowScale(int32_t scale)
    {
        const YSize design = editor->GetDesignSize();
        editor->SetDefaultSize(YSize{int32_t(std::lround(design.width * 0.5 * scale)),
                                     int32_t(std::lround(design.height * 0.5 * scale))});
        editor->LayoutWindow();
    }

    SilentHost host;
    YAudioPlugin* plugin = nullptr;
    YSkinEditor* editor = nullptr;
    // Why the editor was not built (the build's error or the first warning), and failure: what
    // failed and why, on one line.
    std::string reason;
    std::string failure;
};

// A mapped window with an OpenGL drawer, of the editor's size; drawer null without OpenGL.
class EditorGLWindow
{
public:
    EditorGLWindow(int32_t width, int32_t height) : width(width), height(height)
    {
        if (!platform::AcquireDisplay())
            return;
        acquired = true;
        platform::WindowCreation creation;
        creation.width = width;
        creation.height = height;
        creation.openGLVisual = true;
        creation.mapped = true;
        window = platform::CreateNativeWindow(creation);
        drawer = std::make_unique<YDrawerOpenGL>();
        if (window == 0 || !drawer->Attach(window))
        {
            drawer.reset();
            return;
        }
        drawer->StartOpenGL(nullptr);
    }
    ~EditorGLWindow()
    {
        drawer.reset();
        if (window != 0)
            platform::DestroyNativeWindow(window);
        if (acquired)
            platform::ReleaseDisplay();
    }
    EditorGLWindow(const EditorGLWindow&) = delete;
    EditorGLWindow& operator=(const EditorGLWindow&) = delete;

    // One full repaint of the editor, waiting until the driver has drawn it.
    void Repaint(YSkinEditor& editor)
    {
        drawer->BeginFrame(width, height);
        PaintControlTree(editor, *drawer, YPoint{});
        platform::GL().Finish();
        drawer->EndFrame();
    }

    int32_t width;
    int32_t height;
    platform::NativeWindow window = 0;
    std::unique_ptr<YDrawerOpenGL> drawer;

private:
    bool acquired = false;
};

// One full repaint of the editor by the software drawer into a bitmap of its size.
inline void RepaintBySoftware(YSkinEditor& editor, YBitmap& bitmap)
{
    YDrawerToYBitmap drawer(&bitmap);
    PaintControlTree(editor, drawer, YPoint{});
}

} // namespace corvale::bench
