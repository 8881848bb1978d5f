#include "platform/web/engine/contentpage.h"

#include "platform/web/pagepolicy.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointer>
#include <QTimer>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineHistory>
#include <QWebEngineQuotaRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineView>
#include <QWheelEvent>

namespace {
// The engine asks about leaving a page with a beforeunload handler through the confirm box, in these
// words; the answer is always to leave, so no page can keep the pane.
QString LeavePageQuestion() {
    return QCoreApplication::translate(
        "QWebEnginePage",
        "Are you sure you want to leave this page? Changes that you made may not be saved.");
}

// Swallows what would zoom the page or move it through its history: Ctrl with the wheel, pinch
// gestures, the mouse's back and forward buttons and the history keys.
class TViewInputFilter : public QObject {
public:
    using QObject::QObject;

    void Watch(QObject* o) {
        if (!o || FWatched.contains(o)) return;
        FWatched.append(o);
        o->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::ChildAdded:
        case QEvent::ChildPolished:
            // The engine puts its rendering widget into the view when a page first shows.
            if (auto* child = static_cast<QChildEvent*>(event)->child(); child && child->isWidgetType())
                Watch(child);
            return false;
        case QEvent::Wheel:
            return static_cast<QWheelEvent*>(event)->modifiers() & Qt::ControlModifier;
        case QEvent::NativeGesture: {
            const auto type = static_cast<QNativeGestureEvent*>(event)->gestureType();
            return type == Qt::ZoomNativeGesture || type == Qt::SmartZoomNativeGesture;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            const auto* e = static_cast<QMouseEvent*>(event);
            return (e->button() | e->buttons()) & (Qt::BackButton | Qt::ForwardButton);
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride: {
            const auto* e = static_cast<QKeyEvent*>(event);
            const int key = e->key();
            if (key == Qt::Key_Back || key == Qt::Key_Forward || key == Qt::Key_ZoomIn ||
                key == Qt::Key_ZoomOut)
                return true;
            if ((e->modifiers() & Qt::AltModifier) && (key == Qt::Key_Left || key == Qt::Key_Right))
                return true;
            return false;
        }
        default:
            return false;
        }
    }

private:
    QList<QPointer<QObject>> FWatched;
};

// Keeps every dialog the engine makes for a page off the screen, and answers it with Cancel: the
// colour chooser of <input type=color> is one (the engine's widgets show it themselves, past every
// hook of the page's), as would be any other it brings.
class TPageDialogGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Polish && event->type() != QEvent::Show) return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || !FromPage(dialog)) return false;
        dialog->setAttribute(Qt::WA_DontShowOnScreen);
        // Out of sight it must hold nothing either: a modal one would take every click.
        if (event->type() == QEvent::Polish) dialog->setWindowModality(Qt::NonModal);
        // Answered once it is open (a dialog may be polished before).
        if (event->type() == QEvent::Show)
            QMetaObject::invokeMethod(
                dialog,
                [dialog] {
                    if (dialog->isVisible()) dialog->reject();
                },
                Qt::QueuedConnection);
        return false;
    }

private:
    static bool FromPage(const QWidget* w) {
        for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (qobject_cast<const QWebEngineView*>(p)) return true;
        return false;
    }
};

// Mutes a view's page while the view is hidden (its pane, or the window), and freezes it once it is
// heard or busy out of sight. The page is told it is hidden only then: each time a page was told, the
// engine drew some of its small pictures again when it was shown, and the program's process kept the
// shared memory of the old ones mapped (one mapping more each time, without end). An idle page, the
// common case, is left as it is: hidden, it draws nothing new.
class TPauseWhileHidden : public QObject {
public:
    explicit TPauseWhileHidden(QWebEngineView* view) : QObject(view), FView(view) {
        view->installEventFilter(this);
        // A hidden page is woken for each load (TContentPage::Wake) and frozen again a moment after
        // it, once its document has reported itself complete.
        connect(view->page(), &QWebEnginePage::loadStarted, this, [this] { FLoading = true; });
        connect(view->page(), &QWebEnginePage::loadFinished, this, [this] {
            FLoading = false;
            QTimer::singleShot(1000, this, [this] { Pause(); });
        });
        connect(view->page(), &QWebEnginePage::recentlyAudibleChanged, this, [this](bool audible) {
            if (audible) Pause();
        });
    }

    // Its renderer is busy while the view is hidden.
    void Busy() {
        if (FView->isVisible()) return;
        FBusy = true;
        Pause();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide) {
            QTimer::singleShot(0, this, [this] { Pause(); });
        } else if (event->type() == QEvent::Show) {
            FBusy = false;
            QWebEnginePage* page = FView->page();
            if (page->lifecycleState() == QWebEnginePage::LifecycleState::Frozen)
                page->setLifecycleState(QWebEnginePage::LifecycleState::Active);
            // Only a page that was muted here: unmuting one that was not stopped a load just begun.
            if (page->isAudioMuted()) page->setAudioMuted(false);
        }
        return false;
    }

private:
    void Pause() {
        QWebEnginePage* page = FView->page();
        // Never in the middle of a load: it would not end.
        const auto* content = qobject_cast<TContentPage*>(page);
        if (FView->isVisible() || !page || FLoading || (content && content->LoadAsked())) return;
        const bool audible = page->recentlyAudible();
        page->setAudioMuted(true);
        // A page told it is hidden before is frozen again after a load.
        if (!FBusy && !audible && page->isVisible()) return;
        FBusy = true;
        // A page still visible cannot be frozen.
        if (page->isVisible()) page->setVisible(false);
        if (page->lifecycleState() == QWebEnginePage::LifecycleState::Active)
            page->setLifecycleState(QWebEnginePage::LifecycleState::Frozen);
    }

    QWebEngineView* FView;
    bool FLoading = false;
    bool FBusy = false;
};
} // namespace

void TContentPage::PauseWhileHidden(QWebEngineView* view) {
    new TPauseWhileHidden(view);
}

void TContentPage::BusyWhileHidden(QWebEngineView* view) {
    for (QObject* child : view->children())
        if (auto* pause = dynamic_cast<TPauseWhileHidden*>(child)) pause->Busy();
}

void TContentPage::Wake() {
    FLoadAsked = true;
    if (lifecycleState() != LifecycleState::Active) setLifecycleState(LifecycleState::Active);
}

TContentPage::TContentPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, Feature feature) {
                setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    connect(this, &QWebEnginePage::quotaRequested, this,
            [](QWebEngineQuotaRequest request) { request.reject(); });
    QT_WARNING_POP
    // Each page stands alone: nothing to go back to, and the zoom is the page's own.
    connect(this, &QWebEnginePage::loadFinished, this, [this] {
        FLoadAsked = false;
        history()->clear();
        if (zoomFactor() != 1.0) setZoomFactor(1.0);
    });
}

void TContentPage::GuardView(QWebEngineView* view) {
    // Once for all views; the platform's own dialogs are not widgets and could not be kept back.
    static TPageDialogGuard* dialogs = [] {
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        auto* guard = new TPageDialogGuard(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(guard);
        return guard;
    }();
    (void)dialogs;
    auto* filter = new TViewInputFilter(view);
    filter->Watch(view);
    for (QObject* child : view->children())
        if (child->isWidgetType()) filter->Watch(child);
    filter->Watch(view->focusProxy());
}

bool TContentPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    // The program's own loads.
    if (type == NavigationTypeTyped) return true;
    if (type == NavigationTypeBackForward) return false;
    if (!isMainFrame && url.scheme() == u"about") return true;
    return IsPageFile(url);
}

void TContentPage::javaScriptAlert(const QUrl&, const QString&) {}

bool TContentPage::javaScriptConfirm(const QUrl&, const QString& msg) {
    return msg == LeavePageQuestion();
}

bool TContentPage::javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) {
    return false;
}

QStringList TContentPage::chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) {
    return {};
}

QWebEnginePage* TContentPage::createWindow(WebWindowType) {
    return nullptr;
}
