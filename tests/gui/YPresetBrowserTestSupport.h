#pragma once

#include "YControlBehaviourFixture.h"
#include "YFakeFontFace.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YControlDialogs.h"
#include "gui/controls/YControlItem.h"
#include "gui/presets/YPresetBrowser.h"
#include "gui/presets/YPresetList.h"
#include "gui/standard/lists/YPresetNode.h"
#include "io/xml/YXMLNode.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetTarget.h"
#include "support/DataRootSandbox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace corvale::test
{

inline std::string BrowserText(const YString& text)
{
    std::string bytes;
    for (int32_t i = 0; i < text.GetLength(); ++i)
        bytes.push_back(text.GetAt(i) < 128 ? char(text.GetAt(i)) : '?');
    return bytes;
}

// The message boxes of a browser test: questions ("?text") answer `yes`, errors are recorded as
// "!title:text", information as "i:text".
class YBrowserRecordingDialogs : public YControlDialogs
{
public:
    bool AskQuestion(YControl*, const YSharedCaption& caption, bool, const YString&) override
    {
        said.push_back("?" + BrowserText(caption.GetText()));
        return yes;
    }
    void ShowErrorMessage(YControl*, const YSharedCaption& caption, const YString& title) override
    {
        said.push_back("!" + BrowserText(title) + ":" + BrowserText(caption.GetText()));
    }
    void ShowInformation(YControl*, const YSharedCaption& caption, const YString&) override
    {
        said.push_back("i:" + BrowserText(caption.GetText()));
    }
    std::vector<std::string> said;
    bool yes = true;
};

// A target that records the names of the presets it loads (the base captions: a preset without
// "name" gets none).
class YBrowserTestTarget : public YPresetTarget
{
public:
    bool LoadPreset(YXMLNode& preset) override
    {
        loaded.push_back(BrowserText(preset.GetAttributeString("name", YString())));
        return true;
    }
    std::vector<std::string> loaded;
};

// A preset browser built headless on a temporary data root: a GUI module with the scripted window
// service, a manager of type "BrowserTest" over "BrowserTest.presets" in the user's data folder,
// recorded message boxes. Write the index, then Open.
class YPresetBrowserFixture : public YControlBehaviourFixture
{
protected:
    YPresetBrowserFixture()
    {
        font = MakeFakeFont(8, 2, 5, 3);
        style.font = font.get();
        module.StartGUI(nullptr, new YTestStyle(), nullptr);
        OpenWindow();
        previousDialogs = SetControlDialogs(&dialogs);
    }
    ~YPresetBrowserFixture() override
    {
        manager.DeleteBrowserWindow();
        fake->modalScript = nullptr;
        SetControlDialogs(previousDialogs);
        CloseWindow();
        style.font = nullptr;
    }

    static YString IndexFile() { return DataRootSandbox::UserFile("BrowserTest.presets"); }
    // The index file from the XML text of its root's content ("BrowserTestpresets").
    static void WriteIndex(const std::string& content)
    {
        DataRootSandbox::Write(IndexFile(), "<?xml version=\"1.0\"?>\n<BrowserTestpresets>" + content +
                                                "</BrowserTestpresets>\n");
    }
    // The index as it is on disk.
    static std::unique_ptr<YXMLNode> ReadIndex()
    {
        auto root = std::make_unique<YXMLNode>();
        YXMLNode::LoadFromFile(*root, IndexFile());
        return root;
    }
    YPresetBrowser* Open()
    {
        manager.DeleteBrowserWindow();
        manager.SetTarget(&target, YString("BrowserTest"), nullptr, YString());
        auto made = std::make_unique<YPresetBrowser>(manager, window);
        browser = made.get();
        manager.SetBrowserWindow(std::move(made));
        // What showing does: the layout, whose placement refreshes the browser.
        browser->size = YSize{600, 500};
        browser->LayoutWindow();
        return browser;
    }

    // The folder node of a path of names below the root ("" is the root), or null.
    YPresetNode* Node(const std::vector<std::string>& path) const
    {
        YTreeNode* node = browser->rootNode;
        for (const std::string& name : path)
        {
            YTreeNode* found = nullptr;
            for (int32_t i = 0; node != nullptr && i < node->GetChildCount() && found == nullptr; ++i)
                if (BrowserText(static_cast<YPresetNode*>(node->GetChild(i))->name) == name)
                    found = node->GetChild(i);
            node = found;
        }
        return static_cast<YPresetNode*>(node);
    }
    // Marks the tree's root node (a name the built root never has), so that a later check tells
    // a rebuilt tree from the kept one by its state rather than by where the nodes lie.
    void MarkTree() { browser->rootNode->name = YString("<kept root>"); }
    bool TreeRebuilt() const { return browser->rootNode != nullptr && BrowserText(browser->rootNode->name).empty(); }
    // Makes the folder current and refreshes, as a click on its row does.
    void Select(const std::vector<std::string>& path)
    {
        YPresetNode* node = Node(path);
        ASSERT_NE(node, nullptr);
        browser->folderTree->SelectNode(node);
        browser->Actualise();
    }
    // The captions of the list's rows.
    std::vector<std::string> Listed() const
    {
        std::vector<std::string> rows;
        for (int32_t i = 0; i < browser->presetList->GetCount(); ++i)
            rows.push_back(BrowserText(browser->presetList->GetEntries()->GetEntry(i)->GetText()));
        return rows;
    }
    void SelectRow(int32_t row) { browser->presetList->SetSelection(YBoundValue<int32_t>(row), false); }
    // The named item of a control, or null.
    static YControlItem* Item(YControl* owner, const char* name)
    {
        for (YControlItem* item : owner->GetItems())
            if (item->name == name)
                return item;
        return nullptr;
    }

    DataRootSandbox sandbox{"presetbrowser"};
    std::unique_ptr<YFont> font;
    YBrowserRecordingDialogs dialogs;
    YControlDialogs* previousDialogs = nullptr;
    YBrowserTestTarget target;
    YPresetManager manager;
    YPresetBrowser* browser = nullptr;
};

} // namespace corvale::test
