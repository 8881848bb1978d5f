#include "platform/controls/messagebox.h"

#include "platform/controls/stage.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {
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

// The box has closed: the stage is the active window again, and the control that had the focus has
// it back (the caller may move it on). Not every window system does it by itself: a kiosk
// compositor's XWayland window manager, for one, goes on naming the closed box as the active
// window, and the keys then reach nothing. Asked again once the window system has taken the box
// away, in case it gave the focus elsewhere meanwhile.
void GiveFocusBack(const QPointer<QWidget>& focus) {
    QWidget* stage = Stage();
    if (!stage || !stage->isVisible()) return;
    const auto activate = [stage = QPointer<QWidget>(stage), focus] {
        if (!stage || !stage->isVisible() || QApplication::activeModalWidget() ||
            QApplication::activePopupWidget())
            return;
        // Only a control of the stage that is still there and can take it.
        QWidget* back = focus && focus->isVisible() && focus->isEnabled() && focus->window() == stage
                            ? focus.data()
                            : nullptr;
        // The caller moved the focus on meanwhile: that control keeps it.
        if (QWidget* now = QApplication::focusWidget(); now && now != back && now->window() == stage)
            back = now;
        if (!stage->isActiveWindow()) ActivateStage();
        if (back && QApplication::focusWidget() != back) back->setFocus(Qt::ActiveWindowFocusReason);
    };
    activate();
    QTimer::singleShot(0, stage, activate);
    QTimer::singleShot(150, stage, activate);
}

TMsgResult Show(const TMessageBoxCall& call) {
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
    // Plain buttons: no icon of the style's (some desktops' styles give the standard ones icons).
    box.button(QMessageBox::Ok)->setIcon(QIcon());
    if (call.Kind == TMsgKind::OkCancel) box.button(QMessageBox::Cancel)->setIcon(QIcon());
    if (call.Kind == TMsgKind::OkCancel) box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    // Full-screen kiosk windows stay on top of everything else; so must their boxes.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    TOwnSize ownSize;
    box.installEventFilter(&ownSize);
    const QPointer<QWidget> focus = QApplication::focusWidget();
    const TMsgResult result = box.exec() == QMessageBox::Cancel ? TMsgResult::Cancel : TMsgResult::Ok;
    GiveFocusBack(focus);
    return result;
}
} // namespace

void InstallMessageBoxes() {
    SetMessageBoxPresenter(Show);
}
