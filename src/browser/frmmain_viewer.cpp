// The document viewer, from the browser window's side: opening it, and what it asks of this window.
#include "browser/cataloguetree.h"
#include "browser/frmmain.h"
#include "data/textpages.h"
#include "platform/controls/access.h"
#include "ui_frmmain.h"

void TfrmMain::SetViewer(TDocumentViewer* viewer) {
    FViewer = viewer;
}

void TfrmMain::OpenDocumentViewer() {
    // The viewer shows the page now; the text pane comes back with "返回".
    ui->panelweb->hide();
    if (!FViewer) return;
    if (QTreeWidgetItem* node = SelectedNode(ui->TreeView1)) FViewer->MirrorTreeSelection(node->text(0));
    // Covered to assistive tools while the viewer is up, however it ends.
    struct TCover {
        QWidget* Form;
        ~TCover() { assist::SetCovered(Form, false); }
    } cover{this};
    assist::SetCovered(this, true);
    FViewer->ShowViewer();
    // Back to this window, as a modal window's closing gives the window under it the keyboard again;
    // the focus the caller then sets is where keys go.
    activateWindow();
}

QWidget* TfrmMain::Composition() const {
    return ui->Centerpanel;
}

void TfrmMain::ViewAnnotationPage() {
    ShowAnnotationPage();
    FMode = KModeAnnotation;
}

void TfrmMain::ViewKeyPointsPage() {
    ShowKeyPointsPage();
    FMode = KModeKeyPoints;
}

void TfrmMain::StepFirst() {
    btnFirstClick();
}

void TfrmMain::StepPrevious() {
    btnPreviousClick();
}

void TfrmMain::StepNext() {
    btnNextClick();
}

void TfrmMain::StepLast() {
    btnLastClick();
}

void TfrmMain::MirrorTreeSelection(const QString& drugName) {
    MirrorSelection(ui->TreeView1, drugName);
}

qint32 TfrmMain::PageBackground() const {
    return HtmlBgColorValue(GHtmlBgR, GHtmlBgG, GHtmlBgB);
}

void TfrmMain::ViewerClosed() {
    ShowTextPane();
    SetModeMarker(FMode);
}

void TfrmMain::ShowTextPane() {
    ui->panelweb->show();
    ui->Paneltvw->show();
}
