// The catalogue trees of the browser window and the document viewer, filled together.
#include "browser/cataloguetree.h"
#include "browser/frmmain.h"
#include "data/datamod.h"
#include "platform/jet/ado.h"
#include "ui_frmmain.h"

void TfrmMain::FillCatalogueTrees() {
    TADOQuery* q = DataMod->qryYM;
    TCatalogueTreeBuilder main(ui->TreeView1);
    // The viewer's tree gets a copy of each root once the root is complete.
    QList<const QTreeWidgetItem*> roots;
    q->Last();
    q->First();
    main.BeginUpdate();
    main.AddRoot(q->Fields(CatDl));
    main.AddMinor(q->Fields(CatXl));
    main.AddLeaf(q->Fields(CatYm));
    q->Next();
    // Categories group runs of records, not distinct values; decisions follow the main tree's
    // current nodes and are applied to both trees alike.
    const int n = q->RecordCount();
    for (int i = 1; i < n; ++i) {
        const QString dl = q->Fields(CatDl);
        const QString xl = q->Fields(CatXl);
        const QString ym = q->Fields(CatYm);
        bool newRoot = false;
        if (dl != main.RootText()) {
            roots << main.CurrentRoot();
            main.AddRoot(dl);
            newRoot = true;
        }
        if (newRoot || xl != main.MinorText()) {
            main.AddMinor(xl);
        }
        main.AddLeaf(ym);
        q->Next();
    }
    q->First();
    roots << main.CurrentRoot();
    if (FViewer) FViewer->FillTree(roots);
    main.EndUpdate();
}

void TfrmMain::SelectCurrentDrugNode() {
    TADOQuery* q = DataMod->qryYM;
    if (q->RecordCount() == 0) return;
    SelectFirstLeaf(ui->TreeView1, q->Fields(CatYm));
}
