#pragma once
// Shared pieces of the browser window's tests: catalogue rows for the query seam and a compact
// picture of a tree's shape.
#include "browser/cataloguetree.h"
#include "data/datamod.h"
#include "platform/jet/ado.h"

#include <QStringList>
#include <QTreeWidget>
#include <vector>

struct TTestRecord {
    QString dl, xl, ym, tm = QStringLiteral("0001T");
};

inline const QStringList& CatalogueColumns() {
    static const QStringList c = {"dl", "xl", "ym", "bh", "ld", "wm", "tm"};
    return c;
}

inline void OpenCatalogue(const QList<TTestRecord>& records) {
    std::vector<QStringList> rows;
    rows.reserve(size_t(records.size()));
    int i = 0;
    for (const TTestRecord& r : records)
        rows.push_back({r.dl, r.xl, r.ym, QString::number(++i), QStringLiteral("L") + r.ym,
                        QStringLiteral("w") + QString::number(i), r.tm});
    DataMod->qryYM->OpenRows(CatalogueColumns(), std::move(rows));
}

// "A(X(a b) Y(c)) B(X(d))": every node's text, children in brackets, in index order.
inline QString NodeShape(const QTreeWidgetItem* node) {
    QString s = node->text(0);
    if (node->childCount() == 0) return s;
    QStringList children;
    for (int i = 0; i < node->childCount(); ++i)
        children << NodeShape(node->child(i));
    return s + QLatin1Char('(') + children.join(QLatin1Char(' ')) + QLatin1Char(')');
}

inline QString TreeShape(const QTreeWidget* tree) {
    QStringList roots;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        roots << NodeShape(tree->topLevelItem(i));
    return roots.join(QLatin1Char(' '));
}

// The index (in index order) of the tree's selected node, or -1.
inline int SelectedIndex(const QTreeWidget* tree) {
    const QTreeWidgetItem* selected = SelectedNode(tree);
    return selected ? int(NodesInIndexOrder(tree).indexOf(const_cast<QTreeWidgetItem*>(selected))) : -1;
}
