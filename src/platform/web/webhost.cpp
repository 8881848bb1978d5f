#include "platform/web/webhost.h"

#include <QGuiApplication>
#include <QOpenGLWidget>

void PrepareWebViewHost(QWidget* window) {
    // Platforms that draw nowhere (tests' offscreen, minimal) have no such path to switch to.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return;
    // On X the engine draws its pages on its software path, which keeps the window as it is.
    if (platform == QLatin1String("xcb")) return;
    // A texture-drawn child marks the window before its native window exists; hidden, it never
    // makes a context of its own.
    auto* marker = new QOpenGLWidget(window);
    marker->setObjectName(QStringLiteral("WebViewHostMarker"));
    marker->hide();
}
