// Kestrova: a reference work on Chinese medicinal materials. Takes no command line; the current
// directory is the disc.
#include "app/instance.h"
#include "app/startup.h"
#include "platform/controls/application.h"
#include "platform/controls/commandline.h"
#include "platform/controls/fonts.h"
#include "platform/ime/inputmethods.h"
#include "platform/mm/mmsystem.h"
#include "platform/web/webloader.h"

namespace {
const char KHelp[] =
    "Usage: kestrova\n"
    "       (run it in a disc folder: cd DISC && kestrova)\n"
    "A full-screen reference work on Chinese medicinal materials. It takes no command line:\n"
    "the current directory is the disc. To open another folder, use kestrova-open FOLDER.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "See kestrova(1).\n";
} // namespace

int main(int argc, char** argv) {
    if (const int status = commandline::AnswerHelpOrVersion(argc, argv, "kestrova", KHelp); status >= 0)
        return status;
    if (argc > 1) return commandline::WrongCall("kestrova", "takes no arguments, but was given", argv[1]);
    if (commandline::RefuseWithoutDisplay()) return 1;
    PrepareFontConfiguration();
    // The synthesiser's OpenMP workers wait asleep, not spinning: OpenMP's default spin would take
    // cores from the first frames while the instruments load (set before any thread exists).
    if (!qEnvironmentVariableIsSet("OMP_WAIT_POLICY")) qputenv("OMP_WAIT_POLICY", "passive");
    // FluidSynth names its stream's role to the sound server by setting PULSE_PROP_media.role, on
    // the thread that opens the output. A name added to the environment while other threads read it
    // can be freed under them (glibc moves the table: the intro's decoder crashed in getenv once in
    // a few hundred starts); set here first, it is only ever replaced.
    if (!qEnvironmentVariableIsSet("PULSE_PROP_media.role")) qputenv("PULSE_PROP_media.role", "music");
    PrepareWebEngine();
    TApplication app(argc, argv);
    PrepareWebEngineForDisplay();
    // A second start on the same display brings the running program to the front and ends. It
    // comes before any thread starts: a font list still being read when the application object
    // goes away aborts the program.
    if (!ClaimDisplay()) return 0;
    // What the intro's first frame does not show is made ready beside it: the font list (the
    // windows' controls measure their texts as they are made), the sound output with its
    // instruments, and the input methods the search boxes offer.
    ReadFontListInBackground();
    TInputMethods::LoadInBackground();
    // Last: it opens FluidSynth, and no thread can start while a library is being opened.
    PrepareMediaOutput();
    return RunKestrova();
}
