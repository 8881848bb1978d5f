// Kestrova: a reference work on Chinese medicinal materials. Takes no command line; the current
// directory is the disc.
#include "app/application.h"
#include "app/startup.h"
#include "platform/controls/fonts.h"
#include "platform/web/webengine.h"

int main(int argc, char** argv) {
    PrepareFontConfiguration();
    PrepareWebEngine();
    TApplication app(argc, argv);
    return RunKestrova();
}
