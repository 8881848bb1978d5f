#include "platform/controls/form.h"

#include "platform/controls/messagebox.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

TForm::TForm(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(ApplicationTitle());
    setModal(true);
}

void TForm::SetAlignClient(bool on) {
    FAlignClient = on;
    if (on && isVisible()) FitToScreen();
}

void TForm::FitToScreen() {
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    setGeometry(s->availableGeometry());
    connect(s, &QScreen::availableGeometryChanged, this, &TForm::FitToScreen, Qt::UniqueConnection);
}

int TForm::ShowModal() {
    FClosing = false;
    if (FAlignClient) FitToScreen();
    return exec();
}

void TForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (FAlignClient) FitToScreen();
    raise();
    activateWindow();
    FormShow();
}

void TForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FormResize();
}

void TForm::keyPressEvent(QKeyEvent* event) {
    // Escape must not end a kiosk screen; the screens decide themselves when they close.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm::done(int result) {
    if (FClosing) return;
    TCloseAction action = TCloseAction::caHide;
    FClosing = true;
    try {
        FormClose(action);
    } catch (...) {
        FClosing = false;
        throw;
    }
    if (action == TCloseAction::caNone) {
        FClosing = false;
        return;
    }
    FLastCloseAction = action;
    QDialog::done(result);
    FClosing = false;
}
