#include "browser/frmmain.h"

#include "app/centring.h"
#include "ui_frmmain.h"

TfrmMain* frmMain = nullptr;

TfrmMain::TfrmMain(QWidget* parent) : TForm(parent), ui(new Ui::TfrmMain) {
    ui->setupUi(this);
    SetAlignClient(true);
}

TfrmMain::~TfrmMain() { delete ui; }

void TfrmMain::FormCreate() {}

void TfrmMain::FormResize() { CentreControl(this, ui->Centerpanel); }

void TfrmMain::FormClose(TCloseAction& action) { action = TCloseAction::caFree; }

void TfrmMain::mousePressEvent(QMouseEvent*) { Close(); }
