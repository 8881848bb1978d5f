#include "app/application.h"

#include "platform/controls/access.h"
#include "platform/controls/exception.h"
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

void HandleException() {
    try {
        throw;
    } catch (const Exception& e) {
        ShowErrorBox(e.Message());
    } catch (const std::bad_alloc&) {
        ShowErrorBox(QStringLiteral("Out of memory"));
    } catch (const std::exception& e) {
        ShowErrorBox(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowErrorBox(QStringLiteral("Unknown error"));
    }
}
