#include "screens/frmsplash.h"

#include "app/centring.h"
#include "ui_frmsplash.h"

TfrmSplash* frmSplash = nullptr;

TfrmSplash::TfrmSplash(QWidget* parent) : TForm(parent), ui(new Ui::TfrmSplash) {
    ui->setupUi(this);
    SetAlignClient(true);
}

TfrmSplash::~TfrmSplash() { delete ui; }

void TfrmSplash::FormCreate() {}

void TfrmSplash::FormResize() { CentreControl(this, ui->Panel1); }

void TfrmSplash::FormClose(TCloseAction& action) { action = TCloseAction::caFree; }

void TfrmSplash::mousePressEvent(QMouseEvent*) { Close(); }
