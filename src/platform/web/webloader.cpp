#include "platform/web/webloader.h"

#include "platform/fs/helperfile.h"
#include "platform/web/pagepolicy.h"
#include "platform/web/weblayer.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLibrary>
#include <QOpenGLContext>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <future>
#include <unistd.h>
#include <utility>

QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
QT_END_NAMESPACE

namespace {
bool GStarted = false;

// The engine draws through an OpenGL context shared with the program's windows. Linked into the
// program, the engine would make it when the application object is built, on every start; opened
// later, it finds it made here, just before. Without OpenGL (`create` false) it is only set, never
// made: the engine looks for one all the same.
void ShareOpenGLContexts(bool create) {
    if (qt_gl_global_share_context()) return;
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    context->setFormat(QSurfaceFormat::defaultFormat());
    if (create) context->create();
    qt_gl_set_global_share_context(context);
}

// The library is opened on a thread of its own (mapping and relocating the engine is most of its
// cost); the main thread takes the result when it first needs the layer, or when the thread says
// it is open (Opened, run by the main thread's event loop).
struct TLoadedLayer {
    TWebLayer* Layer = nullptr;
    bool Taken = false;
    std::future<TWebLayerEntry> Opening;
    std::function<void()> Opened;
};
TLoadedLayer GLayer;

std::function<bool()> GHold;

// Runs `start` once GHold no longer says busy, looking every 25 ms, 15 s at most.
void StartWhenFree(const std::function<void()>& start) {
    if (!GHold || !GHold()) {
        start();
        return;
    }
    auto* look = new QTimer(QCoreApplication::instance());
    look->setInterval(25);
    QObject::connect(look, &QTimer::timeout, look, [look, limit = QDeadlineTimer(15000), start] {
        if (GHold && GHold() && !limit.hasExpired()) return;
        look->stop();
        look->deleteLater();
        start();
    });
    look->start();
}

void LayerOpened() {
    if (auto opened = std::exchange(GLayer.Opened, nullptr)) opened();
}

TWebLayerEntry OpenLibrary(const QString& path) {
    // Opened for the rest of the run: the engine cannot be unloaded.
    static QLibrary library;
    library.setFileName(path);
    library.setLoadHints(QLibrary::PreventUnloadHint);
    return reinterpret_cast<TWebLayerEntry>(library.resolve(KESTROVA_WEB_LAYER_ENTRY));
}

// Starts opening the library; false when there is none to open.
bool StartOpening() {
    if (GLayer.Opening.valid() || GLayer.Taken) return true;
    // The engine reads its switches when it starts, which is from here on (the program has set them
    // already; this is for one that did not).
    PrepareWebEngineForDisplay();
    const QString path = FindHelperFile(QStringLiteral("libkestrova_webengine.so"), THelperKind::Module);
    if (path.isEmpty()) return false;
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    ShareOpenGLContexts(!x11 || qgetenv("QT_XCB_GL_INTEGRATION") != "none");
    GLayer.Opening = std::async(std::launch::async, [path] {
        TWebLayerEntry entry = OpenLibrary(path);
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, LayerOpened, Qt::QueuedConnection);
        return entry;
    });
    return true;
}
} // namespace

void DisableWebEngineSandboxForRoot() {
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

void PrepareWebEngineForDisplay() {
    DisableWebEngineSandboxForRoot();
    // The two browsers show the same page: one page process holds both, not one each.
    AddEngineSwitch("--renderer-process-limit", "1");
    PreparePageIsolation();
    // On X, pages are drawn into images and painted like any widget: the window keeps its plain
    // raster path, so the first page neither remakes it nor composes every later frame through
    // OpenGL. Wayland compositors are given whole composed frames (see PrepareWebViewHost).
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    if (x11 && !qEnvironmentVariableIsSet("QT_QUICK_BACKEND")) {
        qputenv("QT_QUICK_BACKEND", "software");
        // That path asks nothing of OpenGL, and the engine only probes it: a probe maps the X
        // server's OpenGL driver into the program, with its shader compiler (about 50 MB for as
        // long as the program runs). No OpenGL on X, then, unless asked for.
        if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) qputenv("QT_XCB_GL_INTEGRATION", "none");
    }
}

void PrepareWebEngine() {
    DisableWebEngineSandboxForRoot();
    // The pages' content goes to assistive tools too (the engine reads this once, as it starts).
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"))
        qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
    PreparePageIsolation();
    // No shader cache in the home folder: the program writes nothing.
    if (!qEnvironmentVariableIsSet("MESA_SHADER_CACHE_DISABLE")) qputenv("MESA_SHADER_CACHE_DISABLE", "true");
    // The engine's report of its context on every start only when asked for (QT_LOGGING_RULES).
    if (!qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "qt.webenginecontext.info=false");
}

TWebLayer* WebLayer() {
    if (GLayer.Taken) return GLayer.Layer;
    const bool found = StartOpening();
    GLayer.Taken = true;
    if (!found) return nullptr;
    if (TWebLayerEntry entry = GLayer.Opening.get()) {
        GLayer.Layer = entry();
        GLayer.Layer->SetPageFolder(PageFolder());
    }
    return GLayer.Layer;
}

bool WebLayerLoaded() {
    return GLayer.Layer != nullptr;
}

void StartWebEngine(QWidget* stage, const QString& page, std::function<void()> started) {
    if (GStarted) return;
    GStarted = true;
    if (!StartOpening()) return;
    // The engine itself starts on the main thread once the library is open, after whatever the
    // event loop has to do first (the intro's next frame).
    QPointer<QWidget> host(stage);
    const QUrl url = page.isEmpty() ? QUrl() : QUrl::fromLocalFile(page);
    GLayer.Opened = [host, url, started = std::move(started)] {
        StartWhenFree([host, url, started] {
            if (TWebLayer* layer = WebLayer()) {
                layer->Start(host, url);
                if (started) started();
            }
        });
    };
    // Taken already (a page asked for the engine first, and its opening may have said so before
    // there was a warm-up to run): the warm-up follows all the same. Otherwise the opening just
    // started says so itself.
    if (GLayer.Taken)
        QMetaObject::invokeMethod(QCoreApplication::instance(), LayerOpened, Qt::QueuedConnection);
}

bool WebEngineStarted() {
    return GStarted;
}

void HoldWebEngineStartWhile(std::function<bool()> busy) {
    GHold = std::move(busy);
}
