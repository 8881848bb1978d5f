#include "viewer/frmhtml.h"

#include "browser/catalogue.h"
#include "browser/frmmain.h"
#include "browser/textpages.h"
#include "data/datamod.h"
#include "platform/controls/xpbutton.h"
#include "platform/graphics/image.h"
#include "platform/graphics/jpegimage.h"
#include "platform/jet/ado.h"
#include "platform/web/webbrowser.h"
#include "ui_frmhtml.h"

#include <QFile>

Tfrmhtml* frmhtml = nullptr;

namespace {
// The banner is a resource of the program (drawn by `kestrova-disc banner`).
void LoadBanner(TImage* image) {
    QFile f(QStringLiteral(":/viewer/banner.jpg"));
    if (!f.open(QIODevice::ReadOnly)) return;
    auto jpeg = std::make_unique<TJPEGImage>();
    jpeg->LoadFromStream(f.readAll());
    image->Picture()->SetGraphic(std::move(jpeg));
}
} // namespace

// The core library is static: its resources are registered by hand.
static void InitViewerResources() {
    Q_INIT_RESOURCE(viewer);
}

Tfrmhtml::Tfrmhtml(QWidget* parent) : TForm(parent), ui(new Ui::Tfrmhtml) {
    InitViewerResources();
    ui->setupUi(this);
    setFixedSize(801, 598);
    LoadBanner(ui->Image1);
}

Tfrmhtml::~Tfrmhtml() {
    delete ui;
}

QTreeWidget* Tfrmhtml::TreeView1() const {
    return ui->TreeView1;
}
TWebBrowser* Tfrmhtml::WebBrowser1() const {
    return ui->WebBrowser1;
}
QFrame* Tfrmhtml::Paneltvw() const {
    return ui->Paneltvw;
}
QFrame* Tfrmhtml::Panelweb() const {
    return ui->Panelweb;
}
TImage* Tfrmhtml::Image1() const {
    return ui->Image1;
}

void Tfrmhtml::FormShow() {
    // Over the browser window's composition. Without the browser window the viewer stays where it was.
    if (!frmMain || !frmMain->Centerpanel()) return;
    PlaceOver(frmMain->Centerpanel());
}

void Tfrmhtml::btnsxClick() {
    if (!frmMain) return;
    frmMain->ShowAnnotationPage();
    // The side menu's markers are brought up to date by "返回".
    frmMain->FMode = TfrmMain::ModeAnnotation;
}

void Tfrmhtml::btnxzClick() {
    if (!frmMain) return;
    frmMain->ShowKeyPointsPage();
    frmMain->FMode = TfrmMain::ModeKeyPoints;
}

// Each step is the browser window's own, raised by its own button, so the handler runs as though that
// button had been pressed.
void Tfrmhtml::btnFirstClick() {
    if (!frmMain) return;
    Q_EMIT frmMain->btnFirst()->OnClick();
    SelectViewerDrugNode();
}

void Tfrmhtml::btnPreviousClick() {
    if (!frmMain) return;
    Q_EMIT frmMain->btnPrevious()->OnClick();
    SelectViewerDrugNode();
}

void Tfrmhtml::btnNextClick() {
    if (!frmMain) return;
    Q_EMIT frmMain->btnNext()->OnClick();
    SelectViewerDrugNode();
}

void Tfrmhtml::btnLastClick() {
    if (!frmMain) return;
    Q_EMIT frmMain->btnLast()->OnClick();
    SelectViewerDrugNode();
}

void Tfrmhtml::SelectViewerDrugNode() {
    TADOQuery* q = DataMod->qryYM;
    if (q->RecordCount() == 0) return;
    SelectFirstLeaf(ui->TreeView1, q->Fields(CatYm));
}

void Tfrmhtml::btnexitClick() {
    if (frmMain) {
        frmMain->panelweb()->show();
        frmMain->Paneltvw()->show();
        try {
            frmMain->SetModeMarker(frmMain->FMode);
        } catch (...) {
            // A marker picture that cannot be loaded is reported, but must not keep the reader in here.
            Close();
            throw;
        }
    }
    Close();
}

void Tfrmhtml::TreeView1Click() {
    QTreeWidgetItem* node = SelectedNode(ui->TreeView1);
    if (!node || node->childCount() > 0 || !frmMain) return;
    MirrorSelection(frmMain->TreeView1(), node->text(0));
    frmMain->LocateSelectedDrug();
}

void Tfrmhtml::TreeView1MouseMove() {
    if (ui->Paneltvw->width() < ExpandedTreeWidth) SetTreeWidth(ExpandedTreeWidth);
}

void Tfrmhtml::TreeView1MouseUp() {
    QTreeWidgetItem* node = SelectedNode(ui->TreeView1);
    if (node && node->childCount() == 0) SetTreeWidth(CollapsedTreeWidth);
}

void Tfrmhtml::SetTreeWidth(int width) {
    ui->Paneltvw->resize(width, ui->Paneltvw->height());
    ui->Panelweb->setGeometry(width, ui->Panelweb->y(), this->width() - width, ui->Panelweb->height());
}

void Tfrmhtml::WebBrowser1DocumentComplete() {
    ui->WebBrowser1->Document()->SetbgColor(HtmlBgColorValue(GHtmlBgR, GHtmlBgG, GHtmlBgB));
}
