// Showing the current record in the picture pane, and moving the catalogue cursor.
#include "browser/cataloguetree.h"
#include "browser/frmmain.h"
#include "data/datamod.h"
#include "data/pictures.h"
#include "data/zoom.h"
#include "platform/controls/fonts.h"
#include "platform/jet/ado.h"
#include "platform/mm/mmsystem.h"
#include "platform/picshow/picshow.h"
#include "platform/web/webbrowser.h"
#include "ui_frmmain.h"

qint32 GStyleCounter = 1;
QString GLastDrugName;

namespace {
// Played at every drug shown.
const QString KChimeName = QStringLiteral("chimes.wav");
} // namespace

void TfrmMain::PrepareFirstDrug() {
    PrepareSound(KChimeName);
    // The caption is made of the catalogue's names, all of which the tree holds. The tree draws its
    // own names as they come into view, long before they are clicked.
    QString names = QStringLiteral("-");
    for (QTreeWidgetItemIterator it(ui->TreeView1); *it; ++it)
        names += (*it)->text(0);
    // A font from a style sheet is the widget's own once the widget is polished.
    ui->lblContext->ensurePolished();
    PrepareGlyphs({ui->lblContext->font()}, names);
}

void TfrmMain::TreeView1Click() {
    QTreeWidgetItem* node = SelectedNode(ui->TreeView1);
    if (!node || node->childCount() > 0) return;
    if (FViewer) FViewer->MirrorTreeSelection(node->text(0));
    LocateSelectedDrug();
    ui->btnNext->setFocus();
}

void TfrmMain::LocateSelectedDrug() {
    QTreeWidgetItem* node = SelectedNode(ui->TreeView1);
    if (!node || node->childCount() > 0) return;
    // Not finding the name leaves the cursor where it was; the record there is shown as usual.
    TADOQuery* q = DataMod->qryYM;
    q->Locate(QLatin1String(KCatalogueKeyField), node->text(0));
    const bool shownLast = q->RecordCount() > 0 && q->Fields(CatYm) == GLastDrugName;
    ShowCurrentRecord();
    // The drug shown last keeps its photograph, but the buttons of a text view may have moved the page
    // on to another drug since: the page follows the tree all the same.
    if (shownLast) {
        const QString page = TextPagePath();
        if (!page.isEmpty() && ui->WebBrowser1->LocationURL() != QUrl::fromLocalFile(page)) RefreshTextPage();
    }
}

void TfrmMain::RefreshTextPage() {
    if (FMode == KModeAnnotation)
        ShowAnnotationPage();
    else if (FMode == KModeKeyPoints)
        ShowKeyPointsPage();
}

void TfrmMain::btnFirstClick() {
    TADOQuery* q = DataMod->qryYM;
    if (q->RecordCount() > 0) q->First();
    ShowSteppedRecord();
    ui->btnNext->setFocus();
}

void TfrmMain::btnPreviousClick() {
    TADOQuery* q = DataMod->qryYM;
    if (q->RecordCount() > 0 && !q->Bof()) q->Prior();
    ShowSteppedRecord();
}

void TfrmMain::btnNextClick() {
    TADOQuery* q = DataMod->qryYM;
    if (q->RecordCount() > 0 && !q->Eof()) q->Next();
    ShowSteppedRecord();
}

// After a step the tree follows the cursor, then the view shows the record: the picture view its
// photograph, a text view its page.
void TfrmMain::ShowSteppedRecord() {
    SelectCurrentDrugNode();
    if (FMode == KModePicture)
        ShowCurrentRecord();
    else
        RefreshTextPage();
}

void TfrmMain::btnLastClick() {
    TADOQuery* q = DataMod->qryYM;
    if (q->RecordCount() > 0) q->Last();
    ShowSteppedRecord();
}

void TfrmMain::ShowCurrentRecord() {
    TADOQuery* q = DataMod->qryYM;
    TPicShow* pane = ui->PicShow;
    if (!pane || q->RecordCount() == 0) return;
    const QString ym = q->Fields(CatYm);
    if (ym == GLastDrugName) return;
    // Without the no-default flag: a missing chime file gives the platform's default sound.
    sndPlaySound(KChimeName, SND_ASYNC);
    if (pane->Busy()) pane->Stop();
    const QString name = QStringLiteral("A") + q->Fields(CatTm);
    pane->Clear();
    // A picture that cannot be loaded ends the display here: no transition, nothing else changes.
    LoadResourcePicture(name, pane->Picture());
    pane->Execute();
    // Every frame after the first is drawn once this handler has returned, so the transition just
    // started runs in this style.
    pane->SetStyle(GStyleCounter);
    ++GStyleCounter;
    if (GStyleCounter > TPicShow::KMaxStyle) GStyleCounter = 1;
    GLastDrugName = ym;
    RefreshTextPage();
    ui->lblContext->setText(q->Fields(CatDl) + QStringLiteral("--") + q->Fields(CatXl) +
                            QStringLiteral("--") + ym);
    AnnounceShownDrug(ym);
    if (ui->chkZoom->Checked()) {
        FitPicture();
        pane->Update();
    }
}

float TfrmMain::ZoomReduction() {
    const TPicture* picture = ui->PicShow->Picture();
    return ZoomReductionOf(picture->Width(), picture->Height());
}

void TfrmMain::FitPicture() {
    TPicShow* pane = ui->PicShow;
    pane->SetStretch(true);
    pane->SetAutoSize(false);
    // No photograph yet (only the background shows): there is nothing to fit, and a 0 x 0 pane
    // would hide the background until a drug is shown.
    if (pane->Picture()->Empty()) return;
    const float r = ZoomReduction();
    const QSize fitted = ZoomedSize(pane->Picture()->Width(), pane->Picture()->Height(), r);
    // The top-left corner stays where it is.
    pane->resize(fitted.width(), pane->height());
    pane->resize(pane->width(), fitted.height());
}

void TfrmMain::chkZoomClick() {
    TPicShow* pane = ui->PicShow;
    if (pane) {
        if (ui->chkZoom->Checked()) {
            FitPicture();
        } else {
            pane->SetAutoSize(true);
            pane->SetStretch(false);
        }
        pane->Update();
    }
    ui->btnNext->setFocus();
}
