// Kestrova: a reference work on Chinese medicinal materials. Takes no command line; the current
// directory is the disc.
#include "app/application.h"
#include "app/startup.h"
#include "platform/controls/fonts.h"
#include "platform/web/webengine.h"

int main(int argc, char** argv) {
    PrepareFontConfiguration();
    // The pages' content goes to assistive tools too (the engine reads this once, as it starts).
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"))
        qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
    PrepareWebEngine();
    TApplication app(argc, argv);
    return RunKestrova();
}
