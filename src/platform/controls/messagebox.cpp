#include "platform/controls/messagebox.h"

#include "platform/controls/stage.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QLayout>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <wayland-client.h>

namespace {
TBoxPlace GPlace = TBoxPlace::Auto;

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

// A weston without its desktop shell (its kiosk shell): globals of weston's own, and not the
// desktop shell's. Asked on a connection of its own, once.
bool WestonKioskWayland() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return false;
    QStringList names;
    static const wl_registry_listener listener = {
        [](void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
            static_cast<QStringList*>(data)->append(QString::fromLatin1(interface));
        },
        [](void*, wl_registry*, uint32_t) {}};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &names);
    wl_display_roundtrip(display);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return !names.filter(QRegularExpression(QStringLiteral("^weston_"))).isEmpty() &&
           !names.contains(QStringLiteral("weston_desktop_shell"));
}

// Weston's kiosk shell gives the keyboard back to no window once a box of the program's own has
// gone, and takes no request to give it back: there a box is drawn inside the stage instead, so
// the keyboard never leaves the stage's surface. Through XWayland, weston's window manager with a
// stage it made full-screen is that shell.
bool BoxesInStage(const QWidget* stage) {
    if (!stage || !stage->isVisible() || GPlace == TBoxPlace::Window) return false;
    if (GPlace == TBoxPlace::Stage) return true;
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland"))) {
        static const bool kiosk = WestonKioskWayland();
        return kiosk;
    }
    return platform == QLatin1String("xcb") && (stage->windowState() & Qt::WindowFullScreen) &&
           X11WindowManagerName() == QLatin1String("Weston WM");
}

// A box shown inside the stage: when it closes, the control of the stage that had the focus gets
// it first (hiding would hand it on to the stage's next control).
class TBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    bool InStage = false;
    QPointer<QWidget> Back;

protected:
    void done(int r) override {
        if (InStage) {
            if (Back && Back->isVisible() && Back->isEnabled())
                Back->setFocus(Qt::ActiveWindowFocusReason);
            else if (QWidget* f = focusWidget())
                f->clearFocus();
        }
        QMessageBox::done(r);
    }
};

// The frame of a box inside the stage, drawn as the window system draws a box's there: a caption
// bar of the box's own grey, rounded at the top, the caption centred and the window buttons at the
// right; the close button closes the box as Escape does. It follows the box's size.
class TBoxFrame : public QWidget {
public:
    static constexpr QMargins KMargins{3, 30, 3, 3};

    TBoxFrame(QWidget* parent, QString caption, QMessageBox* box)
        : QWidget(parent), FCaption(std::move(caption)), FBox(box) {
        setPalette(QApplication::palette(box));
        setFont(QApplication::font(box));
        box->installEventFilter(this);
    }
    // The box is the caller's: should the stage go while it is up, the box leaves the frame first.
    ~TBoxFrame() override {
        if (FBox && FBox->parent() == this) FBox->setParent(nullptr);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != FBox) return false;
        if (event->type() == QEvent::Resize) {
            resize(FBox->size().grownBy(KMargins));
            FBox->move(KMargins.left(), KMargins.top());
            Centre();
        } else if (event->type() == QEvent::Show) {
            // As the box's own window would give it when activated: the first push button of its
            // focus chain is the default and has the focus.
            for (QWidget* w = FBox->nextInFocusChain(); w != FBox; w = w->nextInFocusChain()) {
                auto* button = qobject_cast<QPushButton*>(w);
                if (button && FBox->isAncestorOf(button) && button->autoDefault() &&
                    button->focusPolicy() != Qt::NoFocus) {
                    if (!FBox->defaultButton()) button->setDefault(true);
                    button->setFocus(Qt::ActiveWindowFocusReason);
                    break;
                }
            }
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 3, 3);
        shape.addRect(QRectF(0, height() / 2.0, width(), height() / 2.0));
        shape.setFillRule(Qt::WindingFill);
        p.fillPath(shape, palette().color(QPalette::Window));
        // The caption a little larger than the text.
        QFont captionFont = font();
        captionFont.setPointSizeF(font().pointSizeF() * 1.15);
        p.setFont(captionFont);
        p.setPen(palette().color(QPalette::WindowText));
        const QRect bar(0, 0, width(), KMargins.top());
        p.drawText(bar, Qt::AlignCenter,
                   QFontMetrics(captionFont).elidedText(FCaption, Qt::ElideRight, width() - 160));
        p.setPen(QPen(palette().color(QPalette::WindowText), 2));
        const QPoint close = CloseRect().center();
        p.drawLine(close + QPoint(-5, -5), close + QPoint(5, 5));
        p.drawLine(close + QPoint(-5, 5), close + QPoint(5, -5));
        p.drawRect(QRectF(width() - 42, close.y() - 4.5, 9, 9));
        p.drawLine(QPoint(width() - 66, close.y() + 4), QPoint(width() - 57, close.y() + 4));
    }

    void mousePressEvent(QMouseEvent* event) override {
        FPressed = CloseRect().contains(event->position().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (FPressed && CloseRect().contains(event->position().toPoint())) FBox->close();
        FPressed = false;
    }

public:
    void Centre() {
        if (QWidget* p = parentWidget()) move((p->width() - width()) / 2, (p->height() - height()) / 2);
    }

private:
    QRect CloseRect() const { return QRect(width() - 27, 3, 22, 24); }

    QString FCaption;
    QPointer<QMessageBox> FBox;
    bool FPressed = false;
};

// Covers the stage while a box drawn inside it is up: the clicks and keys that a modal box's
// window would keep from the stage's controls end here, and Tab goes round the box's own.
class TBoxShield : public QWidget {
public:
    explicit TBoxShield(QWidget* stage) : QWidget(stage) {
        // Kept filling the stage by the stage's watcher.
        setProperty("StageLayer", true);
        setGeometry(stage->rect());
    }
    TBoxFrame* Frame = nullptr;

protected:
    void resizeEvent(QResizeEvent*) override {
        if (Frame) Frame->Centre();
    }
    bool event(QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ContextMenu:
            event->accept();
            return true;
        default:
            return QWidget::event(event);
        }
    }
    bool focusNextPrevChild(bool next) override {
        QWidget* from = QApplication::focusWidget();
        if (!from || !isAncestorOf(from)) return false;
        for (QWidget* w = next ? from->nextInFocusChain() : from->previousInFocusChain(); w != from;
             w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
            if (isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
                w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        }
        return true;
    }
};

TMsgResult Show(const TMessageBoxCall& call) {
    // A dialog of its own, transient for the stage: the window system keeps it above the stage and
    // centred on it.
    TBox box(Stage());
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
    const QPointer<QWidget> focus = QApplication::focusWidget();
    if (QWidget* stage = Stage(); BoxesInStage(stage)) {
        box.InStage = true;
        box.Back = focus;
        const QPointer<TBoxShield> shield = new TBoxShield(stage);
        shield->Frame = new TBoxFrame(shield, call.Caption, &box);
        // The margins of the box's window, which the style makes wider than a child widget's.
        const QMargins margins = box.layout() ? box.layout()->contentsMargins() : QMargins();
        box.setParent(shield->Frame, Qt::Widget);
        if (box.layout()) box.layout()->setContentsMargins(margins);
        box.setAutoFillBackground(true);
        shield->show();
        shield->raise();
        const int code = box.exec();
        box.setParent(nullptr);
        delete shield.data();
        GiveFocusBack(focus);
        return code == QMessageBox::Cancel ? TMsgResult::Cancel : TMsgResult::Ok;
    }
    TOwnSize ownSize;
    box.installEventFilter(&ownSize);
    const TMsgResult result = box.exec() == QMessageBox::Cancel ? TMsgResult::Cancel : TMsgResult::Ok;
    GiveFocusBack(focus);
    return result;
}
} // namespace

void InstallMessageBoxes() {
    SetMessageBoxPresenter(Show);
}

void SetBoxPlace(TBoxPlace place) {
    GPlace = place;
}
