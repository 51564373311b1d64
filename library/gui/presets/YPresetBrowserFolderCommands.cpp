#include "gui/presets/YPresetBrowser.h"

#include "core/containers/YArray.h"
#include "gui/controls/YControlDialogs.h"
#include "gui/dialogs/YEditDialog.h"
#include "gui/standard/lists/YPresetNode.h"
#include "io/xml/YXMLNode.h"
#include "plugin/configuration/YPluginDefinition.h"
#include "presets/YPresetIndexEdits.h"

namespace corvale
{

// The commands of the folder row. Each runs its body through RunCommand, writes the index once
// through SaveIndex and refreshes. A folder's name passes the one check of every preset and
// folder name (ShowNameDialog; the index holds no files, so the usual limit applies). A new or
// renamed folder keeps its place among its siblings until the tree is next rebuilt from the index
// (which sorts by name).

void YPresetBrowser::OnAddFolder()
{
    RunCommand([this] {
        YPresetNode* folder = GetCurrentFolder();
        if (folder == nullptr || folder->element == nullptr)
            return;
        YString name(kLiteral, "New folder ");
        if (!ShowNameDialog(this, YString(kLiteral, "Enter the name of the new folder"), name,
                            YNamedEntry::kPresetFolder, YString()))
            return;
        YXMLNode& element = AppendPresetFolder(*folder->element, name);
        auto* node = new YPresetNode(name);
        node->element = &element;
        folder->AddChild(node);
        SaveIndex();
        folderTree->SelectNode(node);
        folderTree->RebuildRows();
        Actualise();
    });
}

void YPresetBrowser::OnRenameFolder()
{
    RunCommand([this] {
        YPresetNode* folder = GetCurrentFolder();
        if (folder == nullptr || folder->element == nullptr)
            return;
        YString name = folder->name;
        if (!ShowNameDialog(this, YString(kLiteral, "Enter the new name of the folder"), name,
                            YNamedEntry::kPresetFolder, YString()))
            return;
        folder->element->SetAttribute("Name", YVariant(name));
        folder->name = name;
        SaveIndex();
        folderTree->RebuildRows();
        Actualise();
    });
}

void YPresetBrowser::OnDeleteFolder()
{
    RunCommand([this] {
        YPresetNode* folder = GetCurrentFolder();
        if (folder == nullptr)
            return;
        auto* parent = static_cast<YPresetNode*>(folder->GetParent());
        if (parent == nullptr)
            return;
        YSharedCaption question;
        question.Edit().SetMarkup(MakeFolderDeleteQuestion(folder->name));
        if (!AskQuestion(this, question, true, YString()))
            return;
        if (folder->element != nullptr)
            DestroyIndexElement(*folder->element);
        // The parent is current before the node goes and the rows follow at once, so the tree
        // never holds a deleted node, even when the save below fails.
        folderTree->SelectNode(parent);
        int32_t position = -1;
        for (int32_t i = 0; i < parent->GetChildCount() && position < 0; ++i)
            if (parent->GetChild(i) == folder)
                position = i;
        parent->RemoveChild(position, false, false);
        folderTree->RebuildRows();
        SaveIndex();
        folderTree->SelectNode(parent);
        Actualise();
    });
}

} // namespace corvale
