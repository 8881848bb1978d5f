/*
 * Readies process-wide state, a Qt attribute and environment variables, which the engine picks up
 * later when it starts.
 */
#include "platform/web/webengine.h"

#include "platform/web/pagepolicy.h"

#include <QByteArray>
#include <QCoreApplication>
#include <unistd.h>

void DisableWebEngineSandboxForRoot() {
    // A variable already set, even to an empty value, is kept, so repeated calls change nothing.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

void PrepareWebEngine() {
    // Qt honours this only when set before the application object is constructed.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    DisableWebEngineSandboxForRoot();
    PreparePageIsolation();
    // No shader cache in the home folder: the program writes nothing.
    if (!qEnvironmentVariableIsSet("MESA_SHADER_CACHE_DISABLE")) qputenv("MESA_SHADER_CACHE_DISABLE", "true");
}
