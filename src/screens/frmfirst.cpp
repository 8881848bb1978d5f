#include "screens/frmfirst.h"

#include "app/centring.h"
#include "ui_frmfirst.h"

TfrmFirst* frmFirst = nullptr;

TfrmFirst::TfrmFirst(QWidget* parent) : TForm(parent), ui(new Ui::TfrmFirst) {
    ui->setupUi(this);
    SetAlignClient(true);
}

TfrmFirst::~TfrmFirst() { delete ui; }

void TfrmFirst::FormCreate() {}

void TfrmFirst::FormResize() { CentreControl(this, ui->CenterPanel); }

void TfrmFirst::FormClose(TCloseAction& action) { action = TCloseAction::caHide; }

void TfrmFirst::mousePressEvent(QMouseEvent*) { Close(); }
