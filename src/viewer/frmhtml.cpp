#include "viewer/frmhtml.h"

#include "browser/accessible.h"
#include "browser/cataloguetree.h"
#include "data/datamod.h"
#include "data/textpages.h"
#include "platform/controls/access.h"
#include "platform/graphics/image.h"
#include "platform/graphics/jpegimage.h"
#include "platform/jet/ado.h"
#include "platform/web/webbrowser.h"
#include "ui_frmhtml.h"

#include <QApplication>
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

// The windows are a static library: its resources are registered by hand.
static void InitViewerResources() {
    Q_INIT_RESOURCE(viewer);
}

Tfrmhtml::Tfrmhtml(QWidget* parent) : TForm(parent), ui(new Ui::Tfrmhtml) {
    InitViewerResources();
    ui->setupUi(this);
    setFixedSize(801, 598);
    LoadBanner(ui->Image1);
    MakeAccessible();
}

void Tfrmhtml::MakeAccessible() {
    assist::Install();
    setAccessibleName(KViewerScreenName);
    ui->TreeView1->setAccessibleName(KCatalogueTreeName);
    assist::ClickOnKeys(ui->TreeView1, QColor(0x00, 0x3C, 0x74));
    DescribePages(ui->WebBrowser1, ui->Panelweb);
    assist::MarkFocusWithin(ui->Panelweb, QColor(0x00, 0x3C, 0x74));
    // The strip of a tree widens when the keyboard brings the focus to it, as under the mouse, and
    // narrows again when the focus leaves it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (now == ui->TreeView1 && assist::FocusVisible() && ui->Paneltvw->width() < KExpandedTreeWidth) {
            FKeyWidened = true;
            SetTreeWidth(KExpandedTreeWidth);
        } else if (old == ui->TreeView1 && now != ui->TreeView1 && FKeyWidened) {
            FKeyWidened = false;
            SetTreeWidth(KCollapsedTreeWidth);
        }
    });
}

Tfrmhtml::~Tfrmhtml() {
    // The focus moves while the children go; the watch above must not see a half-destroyed form.
    disconnect(qApp, nullptr, this, nullptr);
    delete ui;
}

void Tfrmhtml::SetBrowser(TViewerHost* browser) {
    FBrowser = browser;
}

void Tfrmhtml::FillTree(const QList<const QTreeWidgetItem*>& roots) {
    TCatalogueTreeBuilder tree(ui->TreeView1);
    tree.BeginUpdate();
    for (const QTreeWidgetItem* root : roots)
        tree.AppendCopy(root);
    tree.EndUpdate();
}

void Tfrmhtml::ClearTree() {
    ui->TreeView1->clear();
}

void Tfrmhtml::MirrorTreeSelection(const QString& drugName) {
    MirrorSelection(ui->TreeView1, drugName);
}

void Tfrmhtml::StopLoading() {
    if (ui->WebBrowser1->Busy()) ui->WebBrowser1->Stop();
}

void Tfrmhtml::LoadPage(const QString& path) {
    ui->WebBrowser1->Navigate(path);
}

void Tfrmhtml::ShowViewer() {
    ShowModal();
}

void Tfrmhtml::FormShow() {
    // Over the browser window's composition. Without the browser window the viewer stays where it was.
    if (!FBrowser) return;
    PlaceOver(FBrowser->Composition());
}

void Tfrmhtml::btnsxClick() {
    if (!FBrowser) return;
    // The side menu's markers are brought up to date by "返回".
    FBrowser->ViewAnnotationPage();
}

void Tfrmhtml::btnxzClick() {
    if (!FBrowser) return;
    FBrowser->ViewKeyPointsPage();
}

// Each step is the browser window's own handler, run as though its button had been pressed.
void Tfrmhtml::btnFirstClick() {
    if (!FBrowser) return;
    FBrowser->StepFirst();
    SelectViewerDrugNode();
}

void Tfrmhtml::btnPreviousClick() {
    if (!FBrowser) return;
    FBrowser->StepPrevious();
    SelectViewerDrugNode();
}

void Tfrmhtml::btnNextClick() {
    if (!FBrowser) return;
    FBrowser->StepNext();
    SelectViewerDrugNode();
}

void Tfrmhtml::btnLastClick() {
    if (!FBrowser) return;
    FBrowser->StepLast();
    SelectViewerDrugNode();
}

void Tfrmhtml::SelectViewerDrugNode() {
    TADOQuery* q = DataMod->qryYM;
    if (q->RecordCount() == 0) return;
    SelectFirstLeaf(ui->TreeView1, q->Fields(CatYm));
}

void Tfrmhtml::btnexitClick() {
    if (FBrowser) {
        try {
            FBrowser->ViewerClosed();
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
    if (!node || node->childCount() > 0 || !FBrowser) return;
    FBrowser->MirrorTreeSelection(node->text(0));
    FBrowser->LocateSelectedDrug();
}

void Tfrmhtml::TreeView1MouseMove() {
    if (ui->Paneltvw->width() < KExpandedTreeWidth) SetTreeWidth(KExpandedTreeWidth);
}

void Tfrmhtml::TreeView1MouseUp() {
    QTreeWidgetItem* node = SelectedNode(ui->TreeView1);
    if (node && node->childCount() == 0) SetTreeWidth(KCollapsedTreeWidth);
}

void Tfrmhtml::SetTreeWidth(int width) {
    ui->Paneltvw->resize(width, ui->Paneltvw->height());
    ui->Panelweb->setGeometry(width, ui->Panelweb->y(), this->width() - width, ui->Panelweb->height());
}

void Tfrmhtml::WebBrowser1DocumentComplete() {
    ui->WebBrowser1->Document()->SetbgColor(FBrowser ? FBrowser->PageBackground()
                                                     : HtmlBgColorValue(THtmlBgColor()));
}
