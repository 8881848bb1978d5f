#include "app/frmmdi.h"

#include "platform/controls/colors.h"
#include "platform/controls/messagebox.h"
#include "ui_frmmdi.h"

#include <QGuiApplication>
#include <QScreen>

Tfrmmdi* frmmdi = nullptr;

Tfrmmdi::Tfrmmdi(QWidget* parent) : QMainWindow(parent), ui(new Ui::Tfrmmdi) {
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(ApplicationTitle());
    ui->mdiArea->setBackground(colors::clBtnText);
}

Tfrmmdi::~Tfrmmdi() { delete ui; }

void Tfrmmdi::FitToScreen() {
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    setGeometry(s->availableGeometry());
    connect(s, &QScreen::availableGeometryChanged, this, &Tfrmmdi::FitToScreen, Qt::UniqueConnection);
}

void Tfrmmdi::ShowFilled() {
    FitToScreen();
    show();
}
