#include "platform/controls/stage.h"

#include "platform/controls/form.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {
QPointer<QWidget> GStage;

// Sits on the stage: hands the window system's close request to the form on show (closing the stage
// itself would end every screen at once) and keeps the forms that fill it filling it.
class TStageWatcher : public QObject {
public:
    explicit TStageWatcher(QWidget* stage) : QObject(stage) { stage->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != parent() || watched != GStage) return false;
        if (event->type() == QEvent::Close) {
            event->ignore();
            if (TForm* form = TForm::ActiveForm()) form->Close();
            return true;
        }
        if (event->type() == QEvent::Resize) {
            auto* stage = static_cast<QWidget*>(watched);
            const QScreen* s = stage->screen();
            if (s && stage->property("StageFullScreenWhenWhole").toBool() && stage->isMaximized() &&
                !stage->isFullScreen() && stage->size() == s->geometry().size())
                stage->setWindowState(Qt::WindowFullScreen);

            for (QWidget* child : stage->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                auto* form = qobject_cast<TForm*>(child);
                if ((form && form->AlignClient()) || child->property("StageLayer").toBool())
                    child->setGeometry(stage->rect());
            }
        }
        return false;
    }
};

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

void ShowStageFilled(QWidget* window) {
    QScreen* s = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (s) window->setGeometry(s->availableGeometry());
    if (!WindowsManaged()) {
        window->show();
        if (!s) return;
        // Nobody else would follow a new work area or resolution.
        QObject::connect(s, &QScreen::availableGeometryChanged, window,
                         [window, s] { window->setGeometry(s->availableGeometry()); });
        return;
    }
    // The window manager or compositor keeps a maximised window on the work area.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // On X a work area that is the whole screen is filled full-screen instead: some window
        // managers (XWayland's in a kiosk compositor) shift a maximised borderless window by the
        // frame they would have drawn. Only the window manager knows the work area (XWayland's
        // publishes none), so the stage starts smaller and looks at the size it is given.
        window->setProperty("StageFullScreenWhenWhole", true);
        if (s) {
            const QRect area = s->availableGeometry();
            window->setGeometry(
                QRect(area.topLeft(), area.size() / 2).translated(area.width() / 4, area.height() / 4));
            // A panel that comes later brings the maximised state back.
            QObject::connect(s, &QScreen::availableGeometryChanged, window, [window, s] {
                if (window->isFullScreen() && s->availableGeometry() != s->geometry())
                    window->setWindowState(Qt::WindowMaximized);
            });
        }
    }
    window->showMaximized();
}
