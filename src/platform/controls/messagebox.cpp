#include "platform/controls/messagebox.h"

#include "platform/controls/stage.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
QString GTitle = QStringLiteral("Kestrova");
TMessageBoxHandler GHandler;

TMsgResult Show(const TMessageBoxCall& call) {
    if (GHandler) return GHandler(call);
    // A dialog of its own, transient for the stage: the window system keeps it above the stage and
    // centred on it.
    QMessageBox box(Stage());
    box.setWindowTitle(call.Caption);
    box.setText(call.Text);
    switch (call.Kind) {
    case TMsgKind::Information:
        box.setIcon(QMessageBox::NoIcon);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case TMsgKind::Error:
        box.setIcon(QMessageBox::Critical);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case TMsgKind::OkCancel:
        // The program's boxes are plain: no question mark on this one either.
        box.setIcon(QMessageBox::NoIcon);
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    }
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    if (call.Kind == TMsgKind::OkCancel) box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    // Full-screen kiosk windows stay on top of everything else; so must their boxes.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    return box.exec() == QMessageBox::Cancel ? TMsgResult::Cancel : TMsgResult::Ok;
}
} // namespace

QString ApplicationTitle() {
    return GTitle;
}

void SetApplicationTitle(const QString& title) {
    GTitle = title;
    if (qApp) qApp->setApplicationDisplayName(title);
}

void ShowMessage(const QString& text) {
    Show({TMsgKind::Information, GTitle, text});
}

void ShowErrorBox(const QString& message) {
    Show({TMsgKind::Error, GTitle, message});
}

void ShowErrorBox(const QString& caption, const QString& message) {
    Show({TMsgKind::Error, caption, message});
}

TMsgResult ShowOkCancel(const QString& caption, const QString& text) {
    return Show({TMsgKind::OkCancel, caption, text});
}

void SetMessageBoxHandler(TMessageBoxHandler handler) {
    GHandler = std::move(handler);
}
