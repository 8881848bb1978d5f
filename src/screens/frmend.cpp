#include "screens/frmend.h"

#include "app/centring.h"
#include "ui_frmend.h"

TfrmEnd* frmEnd = nullptr;

TfrmEnd::TfrmEnd(QWidget* parent) : TForm(parent), ui(new Ui::TfrmEnd) {
    ui->setupUi(this);
    SetAlignClient(true);
}

TfrmEnd::~TfrmEnd() { delete ui; }

void TfrmEnd::FormCreate() {}

void TfrmEnd::FormResize() { CentreControl(this, ui->PicShow1); }

void TfrmEnd::FormClose(TCloseAction& action) { action = TCloseAction::caFree; }

void TfrmEnd::mousePressEvent(QMouseEvent*) { Close(); }
