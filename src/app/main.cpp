// Kestrova: a reference work on Chinese medicinal materials. Takes no command line; the current
// directory is the disc.
#include "app/application.h"
#include "app/instance.h"
#include "app/startup.h"
#include "platform/controls/fonts.h"
#include "platform/web/webengine.h"

#include <cstdio>

int main(int argc, char** argv) {
    // Without a display the toolkit would abort; say what is missing instead, before it starts.
    if (const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        (platform.isEmpty() || platform.startsWith("xcb") || platform.startsWith("wayland")) &&
        qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fputs("Kestrova needs a graphical session: neither DISPLAY nor WAYLAND_DISPLAY is set\n",
                   stderr);
        return 1;
    }
    PrepareFontConfiguration();
    PrepareWebEngine();
    TApplication app(argc, argv);
    // A second start on the same display brings the running program to the front and ends.
    if (!ClaimDisplay()) return 0;
    return RunKestrova();
}
