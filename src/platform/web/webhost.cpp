#include "platform/web/webhost.h"

#include <QOpenGLWidget>

void PrepareWebViewHost(QWidget* window) {
    // A texture-drawn child marks the window before its native window exists; hidden, it never
    // makes a context of its own.
    auto* marker = new QOpenGLWidget(window);
    marker->setObjectName(QStringLiteral("WebViewHostMarker"));
    marker->hide();
}
