#include "app/frmmdi.h"

#include "platform/controls/colors.h"
#include "platform/controls/messagebox.h"
#include "platform/controls/stage.h"
#include "platform/web/webhost.h"
#include "ui_frmmdi.h"

Tfrmmdi* frmmdi = nullptr;

Tfrmmdi::Tfrmmdi(QWidget* parent) : QMainWindow(parent), ui(new Ui::Tfrmmdi) {
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(ApplicationTitle());
    // Only the frame's client area is painted: the screens shown over it inherit nothing from it.
    ui->mdiArea->setBackground(colors::clBtnText);
    SetStage(this);
    // The browser window and the document viewer hold web views.
    PrepareWebViewHost(this);
}

Tfrmmdi::~Tfrmmdi() {
    if (Stage() == this) SetStage(nullptr);
    delete ui;
}

void Tfrmmdi::ShowFilled() {
    ShowStageFilled(this);
}
