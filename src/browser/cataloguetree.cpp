#include "browser/cataloguetree.h"

#include "browser/treeicons.h"

#include <QEvent>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {
// What assistive tools say of a node's level, by its picture's index (the level less one).
const QString& LevelDescription(int imageIndex) {
    static const QString levels[] = {QStringLiteral("大类，第 1 级"), QStringLiteral("小类，第 2 级"),
                                     QStringLiteral("药名，第 3 级")};
    return levels[imageIndex];
}

QTreeWidgetItem* NewNode(const QString& text, int imageIndex) {
    auto* node = new QTreeWidgetItem();
    node->setText(0, text);
    node->setIcon(0, TImageList::Instance().NodeIcon(imageIndex));
    node->setData(0, Qt::AccessibleDescriptionRole, LevelDescription(imageIndex));
    return node;
}

// Brings a hidden tree's current node into view once the tree is shown. Scrolling a hidden tree
// would lay out every node and ask the window system where the pointer is, for nothing anyone sees,
// and by a viewport that has no size of its own before it is shown.
class TScrollWhenShown : public QObject {
public:
    static void Request(QTreeWidget* tree) {
        auto* pending = static_cast<TScrollWhenShown*>(
            tree->findChild<QObject*>(QString::fromLatin1(KName), Qt::FindDirectChildrenOnly));
        if (!pending) pending = new TScrollWhenShown(tree);
        pending->FPending = true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && FPending && watched == parent()) {
            FPending = false;
            auto* tree = static_cast<QTreeWidget*>(watched);
            if (QTreeWidgetItem* node = tree->currentItem()) tree->scrollToItem(node);
        }
        return false;
    }

private:
    static constexpr const char* KName = "ScrollWhenShown";
    explicit TScrollWhenShown(QTreeWidget* tree) : QObject(tree) {
        setObjectName(QString::fromLatin1(KName));
        tree->installEventFilter(this);
    }
    bool FPending = false;
};
} // namespace

TCatalogueTreeBuilder::~TCatalogueTreeBuilder() {
    // An update left open by an error still gives the tree what was built.
    if (FUpdating) EndUpdate();
}

void TCatalogueTreeBuilder::BeginUpdate() {
    FUpdating = true;
    FTree->setUpdatesEnabled(false);
}

void TCatalogueTreeBuilder::AddRoot(const QString& text) {
    FRoot = NewNode(text, 0);
    FRootText = text;
    FMinor = nullptr;
    if (FUpdating)
        FPendingRoots.append(FRoot);
    else
        FTree->addTopLevelItem(FRoot);
}

void TCatalogueTreeBuilder::AddMinor(const QString& text) {
    FMinor = NewNode(text, 1);
    FMinorText = text;
    FRoot->addChild(FMinor);
}

void TCatalogueTreeBuilder::AddLeaf(const QString& text) {
    FMinor->addChild(NewNode(text, 2));
}

void TCatalogueTreeBuilder::AppendCopy(const QTreeWidgetItem* root) {
    FRoot = root->clone();
    FRootText = FRoot->text(0);
    FMinor = FRoot->childCount() ? FRoot->child(FRoot->childCount() - 1) : nullptr;
    FMinorText = FMinor ? FMinor->text(0) : QString();
    if (FUpdating)
        FPendingRoots.append(FRoot);
    else
        FTree->addTopLevelItem(FRoot);
}

void TCatalogueTreeBuilder::EndUpdate() {
    if (!FUpdating) return;
    FUpdating = false;
    FTree->addTopLevelItems(FPendingRoots);
    FPendingRoots.clear();
    FTree->setUpdatesEnabled(true);
}

QVector<QTreeWidgetItem*> NodesInIndexOrder(const QTreeWidget* tree) {
    QVector<QTreeWidgetItem*> nodes;
    // The iterator walks depth first, collapsed branches included: index order.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it)
        nodes.append(*it);
    return nodes;
}

int NodeImageIndex(const QTreeWidgetItem* node) {
    return TImageList::Instance().IndexOf(node->icon(0));
}

void SelectNode(QTreeWidget* tree, QTreeWidgetItem* node) {
    for (QTreeWidgetItem* p = node->parent(); p; p = p->parent())
        p->setExpanded(true);
    tree->setCurrentItem(node);
    if (tree->isVisible())
        tree->scrollToItem(node);
    else
        TScrollWhenShown::Request(tree);
}

QTreeWidgetItem* SelectedNode(const QTreeWidget* tree) {
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

void MirrorSelection(QTreeWidget* target, const QString& text) {
    for (QTreeWidgetItemIterator it(target); *it; ++it)
        if ((*it)->childCount() == 0 && (*it)->text(0) == text) SelectNode(target, *it);
}

bool SelectFirstLeaf(QTreeWidget* tree, const QString& text) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->childCount() == 0 && (*it)->text(0) == text) {
            SelectNode(tree, *it);
            return true;
        }
    }
    return false;
}
