#pragma once
// The catalogue trees: major category, minor category and drug name, one leaf per record. A node
// holds only its text and its image; a leaf finds its record by that text alone.
#include <QString>
#include <QVector>

class QTreeWidget;
class QTreeWidgetItem;

// Appends nodes to one tree inside a batch update: the new nodes are built apart from the tree and
// handed to it at once by EndUpdate, so the tree neither repaints nor re-lays itself out per node.
class TCatalogueTreeBuilder {
public:
    explicit TCatalogueTreeBuilder(QTreeWidget* tree) : FTree(tree) {}
    ~TCatalogueTreeBuilder();
    TCatalogueTreeBuilder(const TCatalogueTreeBuilder&) = delete;
    TCatalogueTreeBuilder& operator=(const TCatalogueTreeBuilder&) = delete;

    void BeginUpdate();
    // Appends a root (image 0) and makes it the current one.
    void AddRoot(const QString& text);
    // Appends a child of the current root (image 1) and makes it the current level-1 node.
    void AddMinor(const QString& text);
    // Appends a leaf (image 2) under the current level-1 node.
    void AddLeaf(const QString& text);
    // Appends a copy of `root` and all its nodes as a new root, which becomes the current one.
    void AppendCopy(const QTreeWidgetItem* root);
    // The root appended last (nullptr before the first).
    const QTreeWidgetItem* CurrentRoot() const { return FRoot; }
    // Hands every node appended since BeginUpdate to the tree.
    void EndUpdate();

    const QString& RootText() const { return FRootText; }
    const QString& MinorText() const { return FMinorText; }

private:
    QTreeWidget* FTree;
    QList<QTreeWidgetItem*> FPendingRoots;
    QTreeWidgetItem* FRoot = nullptr;
    QTreeWidgetItem* FMinor = nullptr;
    QString FRootText;
    QString FMinorText;
    bool FUpdating = false;
};

// Every node in index order: a root, its first child, that child's leaves, the next child, ...
QVector<QTreeWidgetItem*> NodesInIndexOrder(const QTreeWidget* tree);
// The image index a node shows, 0 to 2 (-1 for a node the catalogue did not make).
int NodeImageIndex(const QTreeWidgetItem* node);

// Makes `node` the tree's selection as a tree view does when told to: collapsed ancestors open and
// it scrolls into view. No click is raised.
void SelectNode(QTreeWidget* tree, QTreeWidgetItem* node);
// The selected node of a tree with single selection, or nullptr.
QTreeWidgetItem* SelectedNode(const QTreeWidget* tree);

// Mirrors a selection: every leaf of `target` whose text equals `text` is selected in turn, in index
// order, so the last of them ends up selected. The walk does not stop early.
void MirrorSelection(QTreeWidget* target, const QString& text);
// Selects the first leaf in index order whose text equals `text`; returns false when there is none
// and the selection is left alone.
bool SelectFirstLeaf(QTreeWidget* tree, const QString& text);
