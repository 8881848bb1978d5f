// Text pages: the annotation and key-points pages of the current record, loaded into both web
// browsers at once, and the background colour every completed page gets.
#include "browser/cataloguetree.h"
#include "browser/frmmain.h"
#include "data/datamod.h"
#include "data/textpages.h"
#include "platform/jet/ado.h"
#include "platform/web/webbrowser.h"
#include "ui_frmmain.h"

qint32 GHtmlBgR = THtmlBgColor().R;
qint32 GHtmlBgG = THtmlBgColor().G;
qint32 GHtmlBgB = THtmlBgColor().B;

namespace {
// Both browsers show the same page: whatever is still loading in either stops first, then the
// browser window's browser is sent, then the viewer's.
void LoadTextPage(TWebBrowser* main, TDocumentViewer* viewer, const QString& path) {
    if (main->Busy()) main->Stop();
    if (viewer) viewer->StopLoading();
    main->Navigate(path);
    if (viewer) viewer->LoadPage(path);
}
} // namespace

void TfrmMain::ShowAnnotationPage() {
    if (!SelectedNode(ui->TreeView1)) return;
    LoadTextPage(ui->WebBrowser1, FViewer,
                 AnnotationPagePath(DataMod->AppDir, DataMod->qryYM->Fields(CatWm)));
}

void TfrmMain::ShowKeyPointsPage() {
    if (!SelectedNode(ui->TreeView1)) return;
    LoadTextPage(ui->WebBrowser1, FViewer, KeyPointsPagePath(DataMod->AppDir, DataMod->qryYM->Fields(CatWm)));
}

QString TfrmMain::TextPagePath() const {
    if (FMode == KModeAnnotation) return AnnotationPagePath(DataMod->AppDir, DataMod->qryYM->Fields(CatWm));
    if (FMode == KModeKeyPoints) return KeyPointsPagePath(DataMod->AppDir, DataMod->qryYM->Fields(CatWm));
    return QString();
}

// Every completed document, frames included, gets the colour: it overrides what the page declares.
void TfrmMain::WebBrowser1DocumentComplete() {
    ui->WebBrowser1->Document()->SetbgColor(HtmlBgColorValue(GHtmlBgR, GHtmlBgG, GHtmlBgB));
}

void TfrmMain::ReadHtmlBackgroundColor() {
    const THtmlBgColor colour = ReadHtmlBgColor(DataMod->AppDir);
    GHtmlBgR = colour.R;
    GHtmlBgG = colour.G;
    GHtmlBgB = colour.B;
}
