// kestrova-disc: the authoring kit's command-line tool.
#include "common/terminal.h"
#include "kestrova-disc/command.h"
#include "platform/controls/exception.h"

#include <QGuiApplication>
#include <cstdio>

namespace {
struct TDiscCommand {
    const char* Name;
    const char* Usage;   // e.g. "catalogue DIR"
    const char* Summary; // one line
    int (*Run)(const QStringList& args);
};

const TDiscCommand Commands[] = {
    {"build", "build SOURCE OUT", "build a disc folder from its sources", BuildCommand},
    {"check", "check [--report FILE.html] DIR",
     "report what on a disc the program would trip over; --report: a proof sheet to look at", CheckCommand},
    {"extract", "extract DISC SOURCE", "turn a disc back into sources that build the same disc",
     ExtractCommand},
    {"catalogue", "catalogue DIR", "the catalogue of the disc in DIR as CSV (UTF-8, id order)",
     CatalogueCommand},
    {"filter", "filter DIR EXPRESSION", "the catalogue rows that pass a filter expression, as CSV",
     FilterCommand},
    {"pictures", "pictures DIR",
     "list the pictures of Part1.DLL to Part4.DLL (module, name, bytes, size, encoding)", PicturesCommand},
    {"picture", "picture DIR NAME", "write the JPEG bytes the program loads for NAME to standard output",
     PictureCommand},
    {"art", "art SOURCE OUTDIR", "draw the pictures of a source as PNG files", ArtCommand},
    {"banner", "banner FILE", "writes the document viewer's banner picture (JPEG)", BannerCommand},
    {"icon", "icon DIR", "draw the program's icon at every size of the hicolor theme", IconCommand},
    {"music", "music OUTDIR [SCOREDIR]", "the music (*.mid from content/music/*.score) and chimes.wav",
     MusicCommand},
    {"transitions", "transitions OUT.png",
     "draw all transition styles at 25, 50 and 75% into a contact sheet", TransitionsCommand},
};

void Usage() {
    std::fprintf(stderr, "usage: kestrova-disc COMMAND ...\n\ncommands:\n");
    for (const auto& c : Commands)
        std::fprintf(stderr, "  %-34s %s\n", c.Usage, c.Summary);
}
} // namespace

int main(int argc, char** argv) {
    // Drawing pictures and rendering text needs a GUI application, but never a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    if (args.isEmpty()) {
        Usage();
        return 2;
    }
    const QString name = args.takeFirst();
    for (const auto& c : Commands) {
        if (name == QLatin1String(c.Name)) {
            try {
                return c.Run(args);
            } catch (const Exception& e) {
                std::fprintf(stderr, "kestrova-disc: %s\n", TerminalBytes(e.Message()).constData());
                return 1;
            } catch (const std::exception& e) {
                std::fprintf(stderr, "kestrova-disc: %s\n", e.what());
                return 1;
            }
        }
    }
    std::fprintf(stderr, "kestrova-disc: unknown command '%s'\n", name.toUtf8().constData());
    Usage();
    return 2;
}
