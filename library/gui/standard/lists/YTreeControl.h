#pragma once

#include "core/containers/YArray.h"
#include "gui/standard/lists/YListControl.h"
#include "gui/standard/lists/YTreeNode.h"

#include <cstdint>

namespace corvale
{

// The payload of a tree's check and open events: the tree and the node that changed.
struct YTreeNodePayload
{
    YEventQueue* queue = nullptr;
    YControl* tree = nullptr;
    int64_t value = 0;
    YTreeNode* node = nullptr;
};

// A tree of captioned nodes shown as scrolling rows: indented levels with connector lines and
// expander boxes drawn by the style, optional check boxes, mouse and keyboard navigation, and
// the current node, the open and the check states kept in the window state. The rows are the
// nodes reached from the start node through open nodes. Trees on node types of their own derive
// from it and make their nodes through CreateNode. Events made by the user are posted for the
// GUI tick. GUI thread.
class YTreeControl : public YListControl
{
public:
    // Tree flags.
    static constexpr uint8_t kOwnsRoot = 0x01;
    static constexpr uint8_t kShowRoot = 0x02;          // "showroot"
    static constexpr uint8_t kOpenPathOnSelect = 0x04;  // selecting a node opens the path to it
    static constexpr uint8_t kCloseOtherBranches = 0x08; // with the above: the other branches close first

    YTreeControl(YControl* parent, const YString& name);
    // Deletes the root with all its nodes when owned.
    ~YTreeControl() override;

    // The node factory: a plain node here, a tree's own node type in a derived tree.
    virtual YTreeNode* CreateNode();

    // Installs the root; an owned previous root is deleted with all its nodes. Once the window is
    // laid out the current node is cleared and the rows are built again.
    void SetRoot(YTreeNode* node);
    // A new root from CreateNode, installed with SetRoot.
    YTreeNode* CreateRoot();
    YTreeNode* GetRoot() const noexcept { return root; }
    YTreeNode* GetCurrent() const noexcept { return current; }
    bool ShowsRoot() const noexcept { return (treeFlags & kShowRoot) != 0; }

    // --- Rows ---------------------------------------------------------------------------------
    // The row height (font, item height, the style's tree item height) and the check-box size.
    void UpdateRowMetrics();
    // Rebuilds the rows, picks the current node when it has no row, sets the scroll range and
    // brings the current node into view.
    void RebuildRows();
    int32_t GetRowCount() const noexcept { return rows.Count(); }
    YTreeNode* GetRow(int32_t index) const noexcept;
    // The row of a node, or -1.
    int32_t FindRow(const YTreeNode* node) const noexcept;
    // The node's indentation level: its depth, plus one when the root is shown.
    int32_t GetLevel(const YTreeNode* node) const noexcept;
    // Nothing outside the rows or for the current node; else it becomes current, comes into view
    // and, with notify, the selection event is posted.
    void SelectRow(int32_t index, bool notify);
    // Opens the path to a node without a row and rebuilds; before the first layout the node is
    // remembered for the next rebuild; else scrolls its row into view.
    void EnsureNodeVisible(YTreeNode* node);
    // Scrolls the row (clamped to the rows) into view.
    void ScrollToRow(int32_t index);
    // Only an enabled node toggles: 0 becomes 1, anything else 0. Posts the check event.
    void ToggleCheck(YTreeNode* node);
    // Closes an open node (a current node inside it passes the selection to it) or opens a
    // closed one and scrolls its branch into view; rebuilds and posts the open and selection
    // events. Nothing for a node without children.
    void ToggleOpen(YTreeNode* node);
    // Null is the root. Opening opens every descendant, closing closes the direct children; then
    // the node and its ancestors are opened or closed.
    void SetOpenBelow(YTreeNode* node, bool open, bool actualise);
    // Clears the open and check states of the node and every descendant.
    void ClearStates(YTreeNode* node);
    // The row rectangle of a row index (control coordinates), before the row's inset.
    YRect GetRowRect(int32_t index) const noexcept;

    // --- Control operations -------------------------------------------------------------------
    void LoadDefinition(const YXMLNode& definition) override;
    void ComputeOwnSize(int32_t& width, int32_t& height) override;
    void UpdatePlacement() override;
    void Paint(YDrawer& drawer) override;
    void Actualise() override;
    void BuildHelp(YXMLNode& help) override;
    int32_t HandleEvent(YControlEvent& event) override;
    int32_t GetCursor(YPoint point, void*& customCursor) override;
    bool SaveWindowState(YXMLNode& element) override;
    void LoadWindowState(YXMLNode& element) override;

    // --- Operations of the tree family --------------------------------------------------------
    // Paints one row into its rectangle (the row inset by 2 pixels on each side).
    virtual void PaintRow(YDrawer& drawer, const YRect& rowRect, const YRect& controlRect, int32_t index);
    // A new reference to the node's caption.
    virtual YSharedCaption GetNodeCaption(YTreeNode* node);
    // Writes "check" and "open" of the node and "item" elements of the children that hold
    // something; true when anything was written.
    virtual bool SaveItemStates(YTreeNode* node, YXMLNode& element);
    // Writes the node's own "check" (with check boxes) and "open" marks; answers whether it wrote one.
    bool SaveNodeFlags(YTreeNode* node, YXMLNode& element);
    // Reads "check" (into the check state only, any non-zero as 1) and "open" of the node and the
    // children's "item" elements matched by "id". When the outermost call ends, the root's
    // children close with kOpenPathOnSelect and the rows are rebuilt.
    virtual void LoadItemStates(YTreeNode* node, YXMLNode& element);

    // A node's check state changed (posted).
    YEvent<YTreeNodePayload> onCheckChanged;
    // A node was opened or closed by the user (posted).
    YEvent<YTreeNodePayload> onOpenChanged;

    // Row geometry in pixels at the style's scale 1 (drawn times the style's scale).
    int32_t drawLines = 1;
    int32_t leftMargin = 2;
    int32_t indent = 14;
    // The x of a node's connector line inside its parent's level.
    int32_t connectorOffset = 5;
    int32_t captionGap = 2;
    int32_t expanderSize = 9;
    uint8_t treeFlags = kOwnsRoot | kShowRoot | kCloseOtherBranches;

protected:
    // A row geometry value at the style's scale, as the style scales its sizes.
    int32_t RowPixels(int32_t pixels) const noexcept;
    // The style scale the row geometry is drawn at (set with the row metrics).
    double rowScale = 1.0;
    // The x of a row's caption (before any check box) for a row rectangle's left edge.
    int32_t GetCaptionLeft(const YTreeNode* node, int32_t rowLeft) const noexcept;
    // The row of a point (control coordinates); -1 outside the rows or before the first layout.
    int32_t RowAtPoint(YPoint point) const noexcept;
    bool IsOverCheckBox(const YTreeNode* node, YPoint point) const noexcept;
    bool IsOverExpander(const YTreeNode* node, YPoint point) const noexcept;
    // The current node's path under "selected": nested "item" elements named by the caption
    // texts; false when nothing was written.
    virtual bool SaveSelectedPath(YXMLNode& element);
    // The deepest node the stored "selected" path reaches from the root (the root when nothing
    // matches).
    virtual YTreeNode* FindSelectedPath(YXMLNode& element);
    // Hooks of trees that read their nodes lazily (the directory tree). Whether a node gets an
    // expander and may open: here, when it has children.
    virtual bool MayOpen(const YTreeNode* node) const { return node->HasChildren(); }
    // Reads a node's children before they are shown (an open node's at each row rebuild, a
    // hidden root's before its first child is taken, a node being opened); nothing here.
    virtual void ScanNode(YTreeNode*) {}
    // A node the user closed lets go of its children; nothing here.
    virtual void ForgetNode(YTreeNode*) {}
    // Before a window state loads: clears the open and check states below the root.
    virtual void ResetStatesForLoad(YTreeNode* node) { ClearStates(node); }
    // A click in open-on-click mode with kCloseOtherBranches, before the path to the clicked node
    // opens: here the root's children close.
    virtual void CloseOtherBranches(YTreeNode* clicked);
    // Makes the node current without repainting or notifying (null clears); a pending node that
    // is not the new one is dropped.
    void SetCurrentNode(YTreeNode* node) noexcept;

private:
    void PostSelection();
    void PostNodeEvent(YEvent<YTreeNodePayload>& event, YTreeNode* node);
    void InvalidateNode(const YTreeNode* node);
    int32_t HandlePress(YControlEvent& event);
    int32_t HandleKey(YControlEvent& event);
    void ScrollRowIntoView(int32_t index);
    void LoadSelectedPath(YXMLNode& element);

    YTreeNode* root = nullptr;
    YTreeNode* current = nullptr;
    // Brought into view once the rows have a height.
    YTreeNode* pendingNode = nullptr;
    YArray<YTreeNode*> rows;
    // The walk's own stack, kept between rebuilds.
    YArray<YTreeNode*> walk;
    int32_t loadDepth = 0;
};

} // namespace corvale
