#include "browser/frmmain.h"

#include "data/centring.h"
#include "data/datamod.h"
#include "data/pictures.h"
#include "music/mci.h"
#include "platform/controls/colors.h"
#include "platform/jet/ado.h"
#include "ui_frmmain.h"

#include <QEvent>
#include <iterator>

TfrmMain* frmMain = nullptr;
const char* const KMainMusicAlias = "kestrovamain";

TfrmMain::TfrmMain(QWidget* parent) : TForm(parent), ui(new Ui::TfrmMain) {
    ui->setupUi(this);
    SetAlignClient(true);
    // The tab order. Set here rather than in the form file: the order uic sets leaves the tree's inner
    // widgets out of step on Qt 6.4, so the tree kept the first place in the chain.
    QWidget* order[] = {ui->txtld,       ui->txtbh,       ui->txtym,     ui->chkZoom,
                        ui->btnFirst,    ui->btnPrevious, ui->btnNext,   ui->btnLast,
                        ui->WebBrowser1, ui->btnOK,       ui->TreeView1, ui->btnPopupMenu};
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    // Windowed controls lie above the image and label controls of their parent, whatever the order
    // of creation: a photograph wider than its pane covers the marker bars and side labels beside it.
    ui->PicShow->raise();
    for (QWidget* w : std::initializer_list<QWidget*>{ui->panelweb, ui->txtld, ui->txtbh, ui->txtym,
                                                      ui->btnPopupMenu, ui->btnOK})
        w->raise();
    // The image control reports no mouse moves of its own; the window watches them for it.
    ui->bgImage->setMouseTracking(true);
    ui->bgImage->installEventFilter(this);
    // Input-method settings of the search boxes, which a form file cannot carry: the Latin-name and
    // stroke boxes take letters and digits straight from the keyboard.
    ui->txtld->SetImeName(QStringLiteral("中文 (简体) - 五笔加加"));
    ui->txtld->SetImeMode(TImeMode::imClose);
    ui->txtbh->SetImeName(QStringLiteral("中文 (简体) - 五笔加加"));
    ui->txtbh->SetImeMode(TImeMode::imClose);
    ui->txtym->SetImeName(QStringLiteral("中文 (简体) - 智能 ABC"));
    MakeAccessible();
}

TfrmMain::~TfrmMain() {
    delete ui;
}

void TfrmMain::FormCreate() {
    GStyleCounter = 1;
    LoadResourcePicture(QStringLiteral("bgImage"), ui->bgImage->Picture());
    LoadResourcePicture(QStringLiteral("mainbg"), ui->PicShow->BgPicture());
    SetModeMarker(KModePicture);
    ShowModePane(KModePicture);
    DataMod->qryYM->Open();
    // The tree draws its text in teal on whatever lies behind it.
    QPalette p = ui->TreeView1->palette();
    p.setColor(QPalette::Text, colors::clTeal);
    ui->TreeView1->setPalette(p);
    FillCatalogueTrees();
    BuildInputMethodMenu();
    ReadHtmlBackgroundColor();
}

void TfrmMain::FormShow() {
    GMusic = new TMCI();
    GMusic->PlayFile(QStringLiteral("main.mid"), QString::fromLatin1(KMainMusicAlias));
    GMusic->SetLoop(true);
    FMode = KModePicture;
}

void TfrmMain::FormResize() {
    CentreControl(this, ui->Centerpanel);
}

void TfrmMain::FormClose(TCloseAction& action) {
    // Closed by other means than "退出": the music must not outlive the window.
    if (GMusic) {
        GMusic->CloseAlias(QString::fromLatin1(KMainMusicAlias));
        delete GMusic;
        GMusic = nullptr;
    }
    DataMod->qryYM->Close();
    DataMod->ADOConn->Close();
    if (ui->PicShow) {
        ui->PicShow->Stop();
        delete ui->PicShow;
        ui->PicShow = nullptr;
    }
    action = TCloseAction::caFree;
}

void TfrmMain::SetModeMarker(const QString& mode) {
    FMode = mode;
    LoadResourcePicture(QStringLiteral("A2"), ui->sImage->Picture());
    LoadResourcePicture(QStringLiteral("A2"), ui->xImage->Picture());
    LoadResourcePicture(QStringLiteral("A2"), ui->tImage->Picture());
    LoadResourcePicture(QStringLiteral("A2"), ui->cImage->Picture());
    if (mode == KModeAnnotation)
        LoadResourcePicture(QStringLiteral("A1"), ui->sImage->Picture());
    else if (mode == KModeKeyPoints)
        LoadResourcePicture(QStringLiteral("A3"), ui->xImage->Picture());
    else if (mode == KModePicture)
        LoadResourcePicture(QStringLiteral("A4"), ui->tImage->Picture());
    else if (mode == KModeSearch)
        LoadResourcePicture(QStringLiteral("A5"), ui->cImage->Picture());
}

void TfrmMain::ShowModePane(const QString& mode) {
    QWidget* const search[] = {ui->lblbh, ui->lblld, ui->lblym, ui->txtbh,
                               ui->txtld, ui->txtym, ui->btnOK, ui->btnPopupMenu};
    for (QWidget* w : search)
        w->hide();
    if (ui->PicShow) ui->PicShow->hide();
    ui->panelweb->hide();
    if (mode == KModeAnnotation || mode == KModeKeyPoints) {
        ui->panelweb->show();
    } else if (mode == KModePicture) {
        if (ui->PicShow) ui->PicShow->show();
    } else if (mode == KModeSearch) {
        for (QWidget* w : search)
            w->show();
    }
}

void TfrmMain::lblPropertyClick() {
    ShowAnnotationPage();
    SetModeMarker(KModeAnnotation);
    ShowModePane(KModeAnnotation);
}

void TfrmMain::lblxzClick() {
    SetModeMarker(KModeKeyPoints);
    ShowModePane(KModeKeyPoints);
    ShowKeyPointsPage();
    OpenDocumentViewer();
    ui->btnNext->setFocus();
}

void TfrmMain::lblImageClick() {
    SetModeMarker(KModePicture);
    ShowModePane(KModePicture);
    ui->btnNext->setFocus();
}

void TfrmMain::lblfindClick() {
    SetModeMarker(KModeSearch);
    ShowModePane(KModeSearch);
}

void TfrmMain::lblexitClick() {
    if (GMusic) {
        GMusic->CloseAlias(QString::fromLatin1(KMainMusicAlias));
        delete GMusic;
        GMusic = nullptr;
    }
    Close();
}

// A label stays aqua until the mouse next moves over the background picture.
void TfrmMain::lblPropertyMouseMove() {
    ui->lblProperty->SetFontColor(colors::clAqua);
}
void TfrmMain::lblxzMouseMove() {
    ui->lblxz->SetFontColor(colors::clAqua);
}
void TfrmMain::lblImageMouseMove() {
    ui->lblImage->SetFontColor(colors::clAqua);
}
void TfrmMain::lblfindMouseMove() {
    ui->lblfind->SetFontColor(colors::clAqua);
}
void TfrmMain::lblexitMouseMove() {
    ui->lblexit->SetFontColor(colors::clAqua);
}

void TfrmMain::bgImageMouseMove() {
    for (TLabel* l : {ui->lblProperty, ui->lblxz, ui->lblImage, ui->lblfind, ui->lblexit})
        l->SetFontColor(colors::clYellow);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->bgImage && event->type() == QEvent::MouseMove) bgImageMouseMove();
    return TForm::eventFilter(watched, event);
}
