#pragma once
// What the browser window asks of the document viewer it opens (Tfrmhtml is the one): the viewer's
// tree is filled and its selection mirrored with the main tree's, its browser loads the same pages,
// and it is shown modally over the browser window.
#include <QList>
#include <QString>

class QTreeWidgetItem;

class TDocumentViewer {
public:
    // The viewer tree made a copy of these roots of the main tree, in one batch.
    virtual void FillTree(const QList<const QTreeWidgetItem*>& roots) = 0;
    virtual void ClearTree() = 0;
    // Mirrors a drug chosen elsewhere into the viewer tree (every leaf of that name selected in turn).
    virtual void MirrorTreeSelection(const QString& drugName) = 0;
    // The page being loaded, if any, stopped; a page loaded.
    virtual void StopLoading() = 0;
    virtual void LoadPage(const QString& path) = 0;
    // Shows the viewer modally; returns when it has closed.
    virtual void ShowViewer() = 0;

protected:
    ~TDocumentViewer() = default;
};
