#include "platform/controls/stage.h"

#include "platform/controls/form.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {
QPointer<QWidget> GStage;

bool WindowManagerHoldsState(QWidget* stage);

bool X11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Sits on the stage: hands the window system's close request to the form on show (closing the stage
// itself would end every screen at once), keeps the forms that fill it filling it, and, once it is
// shown filled, keeps it filling its screen whatever the window manager or the monitors do: the
// screen is the one it was shown on while that one exists, else the primary one (which it follows
// when the primary changes); the state is maximised (full-screen where the work area is the whole
// screen on X), brought back when the window manager takes it away, and the normal geometry that
// shows meanwhile is the work area, never less.
class TStageWatcher : public QObject {
public:
    explicit TStageWatcher(QWidget* stage) : QObject(stage) {
        setObjectName(QStringLiteral("StageWatcher"));
        stage->installEventFilter(this);
        FKeep.setSingleShot(true);
        FKeep.setInterval(0);
        connect(&FKeep, &QTimer::timeout, this, [this] { Keep(); });
        FAskState.setSingleShot(true);
        FAskState.setInterval(KAnswerWaitMs);
        connect(&FAskState, &QTimer::timeout, this, [this] { AskState(); });
        FCheck.setSingleShot(true);
        FCheck.setInterval(KQuietCheckMs);
        connect(&FCheck, &QTimer::timeout, this, [this] { Check(); });
        connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* s) {
            Watch(s);
            FKeep.start();
        });
        connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this] { FKeep.start(); });
        connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, [this](QScreen* s) {
            FScreen = s;
            FKeep.start();
        });
        for (QScreen* s : QGuiApplication::screens())
            Watch(s);
    }

    // Starts keeping the stage on `screen`: in `state` where windows are managed (maximised or
    // full-screen), on the work area's geometry on a bare X server (`state` none).
    void Hold(QScreen* screen, Qt::WindowState state) {
        FScreen = screen;
        FState = state;
        FHolding = true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != parent() || watched != GStage) return false;
        if (event->type() == QEvent::Close) {
            event->ignore();
            if (TForm* form = TForm::ActiveForm()) form->Close();
            return true;
        }
        if (event->type() == QEvent::WindowStateChange || event->type() == QEvent::Move ||
            event->type() == QEvent::Show) {
            FKeep.start();
            FCheck.start();
        }
        if (event->type() == QEvent::Resize) {
            auto* stage = static_cast<QWidget*>(watched);
            for (QWidget* child : stage->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                auto* form = qobject_cast<TForm*>(child);
                if ((form && form->AlignClient()) || child->property("StageLayer").toBool())
                    child->setGeometry(stage->rect());
            }
            // The window manager has answered the size asked for: the state may be asked now.
            if (FAskState.isActive() && stage->size() == FAsked) AskState();
            FKeep.start();
            FCheck.start();
        }
        return false;
    }

private:
    void Watch(QScreen* s) {
        connect(s, &QScreen::availableGeometryChanged, this, [this] { FKeep.start(); });
        connect(s, &QScreen::geometryChanged, this, [this] { FKeep.start(); });
    }

    QScreen* Target() {
        if (!FScreen) FScreen = QGuiApplication::primaryScreen();
        return FScreen;
    }

    void Keep() {
        auto* stage = static_cast<QWidget*>(parent());
        QScreen* s = Target();
        if (!FHolding || !s || !stage->isVisible() || stage != GStage) return;
        // The work area was asked for and the window manager has not answered yet.
        if (FAskState.isActive()) return;
        const QRect area = s->availableGeometry();
        if (FState == Qt::WindowNoState) {
            // Nobody else would follow a new work area, resolution or monitor, or undo a move.
            if (stage->geometry() != area) stage->setGeometry(area);
            return;
        }
        const Qt::WindowStates state = stage->windowState();
        // A minimised stage comes back as it was when the reader brings it back.
        if (state & Qt::WindowMinimized) return;
        // A compositor places a Wayland client's window itself.
        const bool placed = !X11() || s->geometry().contains(stage->geometry().center());
        // A window manager may size a maximised window down on request and keep it maximised
        // (XWayland's): far below the work area it is no longer maximised in any sense. Until the
        // window manager has first answered, the size is the one the stage started with.
        // Nor is one larger than a work area the window manager published (one whose state went
        // while the toolkit still counts it maximised).
        const bool over = (state & Qt::WindowMaximized) && area != s->geometry() &&
                          (stage->width() > area.width() || stage->height() > area.height());
        const bool sized =
            stage->width() * 4 >= area.width() * 3 && stage->height() * 4 >= area.height() * 3 && !over;
        if ((state & (Qt::WindowMaximized | Qt::WindowFullScreen)) && placed && sized) FSettled = true;
        if ((state & (Qt::WindowMaximized | Qt::WindowFullScreen)) && placed && (sized || !FSettled)) {
            if (FState == Qt::WindowFullScreen && area != s->geometry()) {
                // A panel that comes later brings the maximised state back.
                FState = Qt::WindowMaximized;
                stage->setWindowState(FState);
            } else if (stage->property("StageFullScreenWhenWhole").toBool() &&
                       (state & Qt::WindowMaximized) && stage->size() == s->geometry().size() &&
                       stage->size() != FAsked) {
                // The size the window manager gave, not the one asked for until it answers.
                FState = Qt::WindowFullScreen;
                stage->setWindowState(FState);
            } else if ((state & Qt::WindowFullScreen) && X11() && stage->geometry() != s->geometry()) {
                stage->setGeometry(s->geometry());
            }
            return;
        }
        // The state was taken away, or the stage is on a screen that is no longer its own: the
        // work area first, so that what shows until the state is back is the whole composition.
        if (state & (Qt::WindowMaximized | Qt::WindowFullScreen)) stage->setWindowState(Qt::WindowNoState);
        FAsked = area.size();
        if (!X11()) {
            stage->resize(area.size());
            stage->setWindowState(FState);
            return;
        }
        // On X the state is asked for once the window manager has answered the geometry (or after a
        // moment): asked together, a window manager may apply the geometry after the state (the
        // stage then keeps the state at the size of the work area's request) or lose the state.
        stage->setGeometry(area);
        FAskState.start();
    }

    void AskState() {
        FAskState.stop();
        auto* stage = static_cast<QWidget*>(parent());
        if (stage->isVisible() && stage == GStage) stage->setWindowState(FState);
    }

    // Once the window manager has gone quiet: the toolkit still counts the stage maximised or
    // full-screen, but the window manager holds neither state (a request of ours it lost). The state
    // is asked for again, a few times at most until it holds.
    void Check() {
        auto* stage = static_cast<QWidget*>(parent());
        if (!FHolding || FState == Qt::WindowNoState || !X11() || FAskState.isActive()) return;
        if (!stage->isVisible() || stage != GStage) return;
        const Qt::WindowStates state = stage->windowState();
        if (state & Qt::WindowMinimized) return;
        if (!(state & (Qt::WindowMaximized | Qt::WindowFullScreen)) || WindowManagerHoldsState(stage)) {
            FLost = 0;
            return;
        }
        if (++FLost > KLostAsks) return;
        stage->setWindowState(Qt::WindowNoState);
        stage->setWindowState(FState);
        FCheck.start();
    }

    static constexpr int KAnswerWaitMs = 250;
    static constexpr int KQuietCheckMs = 300;
    static constexpr int KLostAsks = 3;
    QTimer FAskState;
    QTimer FCheck;
    int FLost = 0;

    QTimer FKeep;
    QSize FAsked;
    bool FSettled = false;
    QPointer<QScreen> FScreen;
    Qt::WindowState FState = Qt::WindowNoState;
    bool FHolding = false;
};

TStageWatcher* Watcher(QWidget* stage) {
    return static_cast<TStageWatcher*>(
        stage->findChild<QObject*>(QStringLiteral("StageWatcher"), Qt::FindDirectChildrenOnly));
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return atom;
}

// The window that `window`'s property `atom` names, or none.
xcb_window_t WindowProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t atom) {
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t named = XCB_WINDOW_NONE;
    if (r && r->type == XCB_ATOM_WINDOW && r->format == 32 && xcb_get_property_value_length(r) >= 4)
        named = *static_cast<xcb_window_t*>(xcb_get_property_value(r));
    free(r);
    return named;
}

// The window manager has put the stage in the maximised or the full-screen state (_NET_WM_STATE).
bool WindowManagerHoldsState(QWidget* stage) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return true;
    const xcb_atom_t property = Atom(c, "_NET_WM_STATE");
    const xcb_atom_t vertical = Atom(c, "_NET_WM_STATE_MAXIMIZED_VERT");
    const xcb_atom_t horizontal = Atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ");
    const xcb_atom_t full = Atom(c, "_NET_WM_STATE_FULLSCREEN");
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, xcb_window_t(stage->winId()), property, XCB_ATOM_ATOM, 0, 32), nullptr);
    // No answer: nothing is known to be wrong.
    if (!r) return true;
    bool v = false;
    bool h = false;
    bool f = false;
    if (r->type == XCB_ATOM_ATOM && r->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
        const int n = xcb_get_property_value_length(r) / 4;
        for (int i = 0; i < n; ++i) {
            v = v || atoms[i] == vertical;
            h = h || atoms[i] == horizontal;
            f = f || atoms[i] == full;
        }
    }
    free(r);
    return f || (v && h);
}

// An EWMH window manager names a window of its own on the root, and that window names itself.
bool X11WindowManagerRunning() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t check = Atom(c, "_NET_SUPPORTING_WM_CHECK");
    if (!screen || check == XCB_ATOM_NONE) return false;
    const xcb_window_t wm = WindowProperty(c, screen->root, check);
    return wm != XCB_WINDOW_NONE && WindowProperty(c, wm, check) == wm;
}
} // namespace

void SetStage(QWidget* window) {
    if (GStage == window) return;
    if (GStage) {
        for (TForm* form : GStage->findChildren<TForm*>(Qt::FindDirectChildrenOnly)) {
            form->hide();
            form->setParent(nullptr, Qt::Window | Qt::FramelessWindowHint);
        }
    }
    GStage = window;
    if (window && !window->property("StageWatched").toBool()) {
        window->setProperty("StageWatched", true);
        new TStageWatcher(window);
    }
}

QWidget* Stage() {
    return GStage;
}

bool WindowsManaged() {
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland"))) return true;
    return platform == QLatin1String("xcb") && X11WindowManagerRunning();
}

QString X11WindowManagerName() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || !X11WindowManagerRunning()) return {};
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t wm = WindowProperty(c, screen->root, Atom(c, "_NET_SUPPORTING_WM_CHECK"));
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, wm, Atom(c, "_NET_WM_NAME"), Atom(c, "UTF8_STRING"), 0, 256), nullptr);
    QString name;
    if (r && r->format == 8)
        name = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(r)),
                                 xcb_get_property_value_length(r));
    free(r);
    return name;
}

void ShowStageFilled(QWidget* window) {
    QScreen* s = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (s) window->setGeometry(s->availableGeometry());
    TStageWatcher* watcher = Watcher(window);
    if (!WindowsManaged()) {
        if (watcher) watcher->Hold(s, Qt::WindowNoState);
        window->show();
        return;
    }
    // The window manager or compositor keeps a maximised window on the work area.
    if (X11()) {
        // On X a work area that is the whole screen is filled full-screen instead: some window
        // managers (XWayland's in a kiosk compositor) shift a maximised borderless window by the
        // frame they would have drawn. Only the window manager knows the work area (XWayland's
        // publishes none), so the stage starts smaller and looks at the size it is given.
        window->setProperty("StageFullScreenWhenWhole", true);
        if (s) {
            const QRect area = s->availableGeometry();
            window->setGeometry(
                QRect(area.topLeft(), area.size() / 2).translated(area.width() / 4, area.height() / 4));
        }
    }
    if (watcher) watcher->Hold(s, Qt::WindowMaximized);
    window->showMaximized();
}

void ActivateStage() {
    QWidget* stage = GStage;
    if (!stage || !stage->isVisible()) return;
    stage->activateWindow();
    // A window manager that does not take the request (XWayland's under weston) may still let the
    // client put the input focus on its own window.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (xcb_connection_t* c = x11 ? x11->connection() : nullptr) {
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, xcb_window_t(stage->winId()), XCB_CURRENT_TIME);
        xcb_flush(c);
    }
}
