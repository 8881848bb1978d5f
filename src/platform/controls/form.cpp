#include "platform/controls/form.h"

#include "platform/controls/messagebox.h"
#include "platform/controls/stage.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScreen>

#include <memory>

namespace {
// The forms shown modally, innermost last.
QList<QPointer<TForm>> GModalForms;

// Lies over the stage below a form shown modally over another, so no click, wheel or hover reaches
// the form underneath; the stage keeps it as large as itself.
std::unique_ptr<QWidget> NewModalLayer(QWidget* stage) {
    auto layer = std::make_unique<QWidget>(stage);
    layer->setProperty("StageLayer", true);
    layer->setGeometry(stage->rect());
    layer->show();
    layer->raise();
    return layer;
}

// What activating a window does: the first control in the tab order that can take the focus.
void FocusFirstControl(QWidget* form) {
    for (QWidget* w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain()) {
        if (form->isAncestorOf(w) && w->isVisibleTo(form) && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::ActiveWindowFocusReason);
            return;
        }
    }
    form->setFocus(Qt::ActiveWindowFocusReason);
}
} // namespace

TForm::TForm(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(ApplicationTitle());
    setModal(true);
}

TForm::~TForm() {
    GModalForms.removeAll(this);
}

TForm* TForm::ActiveForm() {
    for (auto it = GModalForms.crbegin(); it != GModalForms.crend(); ++it)
        if (*it) return *it;
    return nullptr;
}

void TForm::SetAlignClient(bool on) {
    FAlignClient = on;
    if (!on || !isVisible()) return;
    if (isWindow())
        FitToScreen();
    else
        FitToStage();
}

void TForm::FitToScreen() {
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    setGeometry(s->availableGeometry());
    connect(s, &QScreen::availableGeometryChanged, this, &TForm::FitToScreen, Qt::UniqueConnection);
}

void TForm::FitToStage() {
    if (parentWidget()) setGeometry(parentWidget()->rect());
}

int TForm::ShowModal() {
    if (FLoop) return -1;
    FClosing = false;
    FShown = false;
    if (QWidget* stage = Stage()) return ShowOnStage(stage);
    if (FAlignClient) FitToScreen();
    GModalForms.append(this);
    const int result = exec();
    GModalForms.removeAll(this);
    return result;
}

int TForm::ShowOnStage(QWidget* stage) {
    if (parentWidget() != stage || isWindow()) {
        // A sub-window keeps Tab among its own controls, as a window of its own did.
        setParent(stage, Qt::SubWindow | Qt::FramelessWindowHint);
        // Until placed otherwise a form lies in the middle of the stage.
        move((stage->width() - width()) / 2, (stage->height() - height()) / 2);
    }
    if (FAlignClient) FitToStage();
    std::unique_ptr<QWidget> layer;
    if (ActiveForm()) layer = NewModalLayer(stage);
    QPointer<QWidget> focusBefore = QApplication::focusWidget();
    QPointer<TForm> self = this;
    QEventLoop loop;
    FLoop = &loop;
    GModalForms.append(this);
    setResult(0);
    show();
    raise();
    if (!isAncestorOf(QApplication::focusWidget())) FocusFirstControl(this);
    if (!stage->isActiveWindow() && !stage->isMinimized() &&
        !QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        stage->activateWindow();
    if (isVisible()) loop.exec(QEventLoop::DialogExec);
    if (!self) return Rejected;
    FLoop = nullptr;
    GModalForms.removeAll(this);
    layer.reset();
    if (focusBefore && focusBefore->isVisible()) focusBefore->setFocus(Qt::ActiveWindowFocusReason);
    return result();
}

void TForm::PlaceOver(QWidget* control) {
    if (FPlacedOver != control) {
        if (FPlacedOver) FPlacedOver->removeEventFilter(this);
        FPlacedOver = control;
        if (control) control->installEventFilter(this);
    }
    FollowPlacedControl();
}

void TForm::FollowPlacedControl() {
    if (!FPlacedOver) return;
    QWidget* within = isWindow() ? nullptr : parentWidget();
    if (within && within->isAncestorOf(FPlacedOver))
        move(FPlacedOver->mapTo(within, QPoint(0, 0)));
    else if (within)
        move(within->mapFromGlobal(FPlacedOver->mapToGlobal(QPoint(0, 0))));
    else
        move(FPlacedOver->mapToGlobal(QPoint(0, 0)));
}

bool TForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FPlacedOver && isVisible() &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        FollowPlacedControl();
    return QDialog::eventFilter(watched, event);
}

void TForm::showEvent(QShowEvent* event) {
    if (isWindow()) {
        QDialog::showEvent(event);
        if (FAlignClient) FitToScreen();
    } else {
        // Inside the stage a form is a plain widget: a dialog's own showing is for windows.
        QWidget::showEvent(event); // NOLINT(bugprone-parent-virtual-call)
    }
    // The window system shows a form again when its window is restored or exposed; only the
    // program's own showing runs the handler.
    if (FShown) return;
    FShown = true;
    if (isWindow()) {
        raise();
        activateWindow();
    }
    FormShow();
}

void TForm::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (event->spontaneous()) return;
    FShown = false;
    if (FLoop) FLoop->exit();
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
    FShown = false;
    if (FLoop) FLoop->exit();
    FClosing = false;
}
