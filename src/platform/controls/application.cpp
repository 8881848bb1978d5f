#include "platform/controls/application.h"

#include "platform/controls/access.h"
#include "platform/controls/fonts.h"
#include "platform/controls/messagebox.h"

namespace {
// The program takes no command line. The toolkit would act on its own options (-reverse, -stylesheet,
// ...) and the web engine on its switches (a remote debugging port), so only the program's name is
// passed on. The toolkit keeps references to these for the application's lifetime.
int GArgc = 1;
char GProgramName[] = "kestrova";
char* GArgv[] = {GProgramName, nullptr};

int& ProgramNameOnly(int argc, char** argv) {
    if (argc > 0 && argv && argv[0]) GArgv[0] = argv[0];
    GArgc = 1;
    return GArgc;
}
} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(ProgramNameOnly(argc, argv), GArgv) {
    InstallFontSubstitutions();
    setQuitOnLastWindowClosed(false);
    assist::Install();
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException();
        return false;
    }
}
