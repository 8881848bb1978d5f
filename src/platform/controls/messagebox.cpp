#include "platform/controls/messagebox.h"

#include "platform/controls/stage.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {
QString GTitle = QStringLiteral("Kestrova");
TMessageBoxHandler GHandler;

// A box has one size, its own. A window manager may still configure it smaller when it maps it:
// weston's kiosk shell leaves a transient window's size to the client, which its X window manager
// turns into 1 x 1. The box then asks once for its size again, centred on its parent; that window
// manager grants the size (the place stays the compositor's). A second shrink is accepted.
class TOwnSize : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* box = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Resize && !Asked && box->isVisible() &&
            (box->width() < box->minimumWidth() || box->height() < box->minimumHeight())) {
            Asked = true;
            QTimer::singleShot(0, box, [box] {
                const QSize size =
                    box->sizeHint().expandedTo(box->minimumSize()).boundedTo(box->maximumSize());
                QRect place(QPoint(), size);
                const QWidget* parent = box->parentWidget();
                place.moveCenter(parent ? parent->geometry().center()
                                        : box->screen()->availableGeometry().center());
                box->setGeometry(place);
            });
        }
        return false;
    }

private:
    bool Asked = false;
};

TMsgResult Show(const TMessageBoxCall& call) {
    if (GHandler) return GHandler(call);
    // A dialog of its own, transient for the stage: the window system keeps it above the stage and
    // centred on it.
    QMessageBox box(Stage());
    box.setWindowTitle(call.Caption);
    // Messages quote names from the disc: shown as they stand, never as markup.
    box.setTextFormat(Qt::PlainText);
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
    TOwnSize ownSize;
    box.installEventFilter(&ownSize);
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
