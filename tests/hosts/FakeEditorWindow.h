/*
 * Answers an editor window's calls from plain public fields: a test sets the ones that steer an
 * answer and reads back the ones that log a call. Embedding, showing and detaching work on parent
 * and shown alone, with no real window behind them. Requests from the plug-in's side and sizes
 * from the host both end in width and height, but under different rules. No lock guards the
 * fields, so calls from several threads must be ordered by the caller.
 */
#pragma once

#include "module/YGuiTimer.h"
#include "plugin/editor/YPluginEditorWindow.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace corvale::test
{

// An editor window standing in for the GUI's: it records what the adapter asks of it.
class FakeEditorWindow final : public YPluginEditorWindow
{
public:
    struct Key
    {
        int32_t type;
        int32_t keyCode;
        int16_t character;
    };

    bool IsShown() const override { return shown; }
    void Repaint() override {}
    void Relayout() override {}
    void RecomputeSizes() override {}
    void SetRedraw(bool) override {}
    bool HasNativeWindow() const override { return parent != 0; }
    int32_t GetKeyState() const override { return keyState; }
    void DetachFromHost() override
    {
        parent = 0;
        shown = false;
    }
    int32_t GetWidth() const override { return width; }
    int32_t GetHeight() const override { return height; }
    void RequestSize(int32_t newWidth, int32_t newHeight) override
    {
        // Taken as given: neither the minimums nor largestWidth apply, and onHostSize is not
        // called.
        ++sizeRequests;
        width = newWidth;
        height = newHeight;
    }
    bool EmbedInHost(uintptr_t host) override
    {
        // A refusal leaves parent as it was, so HasNativeWindow keeps its earlier answer.
        if (!hasDisplay)
            return false;
        parent = host;
        return true;
    }
    void ShowHosted() override { shown = true; }
    // Only logged; width and height keep their values.
    void ResizeNativeWindow(int32_t newWidth, int32_t newHeight) override { nativeResizes.push_back({newWidth, newHeight}); }
    int32_t SendKeyEvent(int32_t type, int32_t keyCode, int16_t character) override
    {
        // Logged even when usesKeys is false and the answer is 0.
        keys.push_back({type, keyCode, character});
        return usesKeys ? 1 : 0;
    }
    void RunGuiPass() override
    {
        ++guiPasses;
        if (runsGuiTick)
            RunGuiTick();
    }
    int32_t GetEventDescriptor() const override { return 7; }
    int32_t GetTickMilliseconds() const override { return 25; }
    void UpdateScale() override { ++scaleUpdates; }
    void ConstrainSize(int32_t& newWidth, int32_t& newHeight) override
    {
        // Raises each side separately: 50 x 200 becomes 100 x 200 with the default minimums.
        newWidth = std::max(newWidth, minimumWidth);
        newHeight = std::max(newHeight, minimumHeight);
    }
    void SetHostSize(int32_t newWidth, int32_t newHeight) override
    {
        width = std::min(newWidth, largestWidth);
        height = newHeight;
        // Runs after both sides are stored, so the callback reads the size already cut.
        if (onHostSize)
            onHostSize();
    }
    YParameter* GetParameterAt(int32_t x, int32_t y) override { return x == 30 && y == 30 ? parameterAt : nullptr; }

    bool hasDisplay = true;
    // Whether a GUI pass runs the framework's tick (timers, deferred events), as the GUI's does.
    bool runsGuiTick = false;
    bool shown = false;
    bool usesKeys = false;
    uintptr_t parent = 0;
    int32_t keyState = 0;
    int32_t width = 3;
    int32_t height = 300;
    int32_t sizeRequests = 0;
    int32_t guiPasses = 0;
    std::vector<Key> keys;
    std::vector<std::pair<int32_t, int32_t>> nativeResizes;
    int32_t scaleUpdates = 0;
    int32_t minimumWidth = 100;
    int32_t minimumHeight = 80;
    // A host's size is cut to this width (as a window is cut to the screen).
    int32_t largestWidth = 0x7fffffff;
    YParameter* parameterAt = nullptr;
    std::function<void()> onHostSize;
};

} // namespace corvale::test
