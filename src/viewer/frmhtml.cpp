#include "viewer/frmhtml.h"

#include "ui_frmhtml.h"

Tfrmhtml* frmhtml = nullptr;

Tfrmhtml::Tfrmhtml(QWidget* parent) : TForm(parent), ui(new Ui::Tfrmhtml) {
    ui->setupUi(this);
    setFixedSize(801, 598);
}

Tfrmhtml::~Tfrmhtml() {
    delete ui;
}

QTreeWidget* Tfrmhtml::TreeView1() const {
    return ui->TreeView1;
}
