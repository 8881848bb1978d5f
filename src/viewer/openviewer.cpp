// Opening the document viewer from the browser window's side menu.
#include "browser/catalogue.h"
#include "browser/frmmain.h"
#include "ui_frmmain.h"
#include "viewer/frmhtml.h"

void TfrmMain::OpenDocumentViewer() {
    // The viewer shows the page now; the text pane comes back with "返回".
    ui->panelweb->hide();
    if (!frmhtml) return;
    if (QTreeWidgetItem* node = SelectedNode(ui->TreeView1))
        MirrorSelection(frmhtml->TreeView1(), node->text(0));
    frmhtml->ShowModal();
    // Back to this window, as a modal window's closing gives the window under it the keyboard again;
    // the focus the caller then sets is where keys go.
    activateWindow();
}
