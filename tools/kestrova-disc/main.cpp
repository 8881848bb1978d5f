// kestrova-disc: the authoring kit's command-line tool. The table below is the whole list of
// subcommands; each entry's usage line is also its syntax (see ParseSyntax), so a new command needs
// nothing but its entry.
#include "common/terminal.h"
#include "kestrova-disc/command.h"
#include "platform/controls/commandline.h"
#include "platform/errors/exception.h"

#include <QGuiApplication>
#include <cctype>
#include <cstdio>
#include <optional>

namespace {
// One entry drives the dispatch in main, the help texts and the argument check. Usage is parsed by
// ParseSyntax, so its spelling and spacing decide what a command accepts.
struct TDiscCommand {
    const char* Name;
    const char* Usage; // "check [--report FILE] DIR": [--NAME VALUE] options, [--NAME] flags, [ARG] optional
    const char* Summary; // one line
    int (*Run)(const QStringList& args);
};

const TDiscCommand KCommands[] = {
    {"build", "build SOURCE OUT", "build a disc folder from its sources", BuildCommand},
    {"check", "check [--report FILE] DIR",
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
    {"music", "music OUTDIR [SCOREDIR]",
     "the music (*.mid from SCOREDIR/*.score, else the sample's) and chimes.wav", MusicCommand},
    {"transitions", "transitions OUT.png",
     "draw all transition styles at 25, 50 and 75% into a contact sheet", TransitionsCommand},
    {"zim", "zim DISC OUT.zim", "a web edition of the disc for the Kiwix readers", ZimCommand},
};

// More to say in a command's --help than its summary, for the commands that need it.
const struct {
    // Must equal the Name of an entry in KCommands; PrintCommandHelp compares the two, and a text
    // whose name matches nothing is not shown.
    const char* Name;
    const char* Text;
} Details[] = {
    {"build", "SOURCE is a folder in the layout of kestrova-disc(5). OUT is replaced only when the new disc\n"
              "is complete, and only if it is empty or a disc. Exit status 1, and no disc, when the disc\n"
              "could not run (no catalogue, a bad catalogue, no picture libraries, a file that is not what\n"
              "its name says); what the program makes up for (a missing page shows its fallback, a missing\n"
              "photograph its message) is a warning on standard error, with exit status 0.\n"},
    {"check",
     "Each finding is a line on standard output. Exit status 0 for a disc with nothing to report, 1\n"
     "for a disc with findings, 2 for a wrong call or a DIR that is no readable folder.\n"
     "  --report FILE, --report=FILE   also write a proof sheet, one HTML file to look at\n"},
    {"extract",
     "SOURCE must be new or an empty folder. What cannot be carried over is said on standard\n"
     "error and kept under SOURCE/extra/; disc.ini records each choice the disc made that a new\n"
     "source would not (see kestrova-disc(5)), so that `build` gives a disc that reads the same.\n"},
    {"music", "Without SCOREDIR, the scores of the sample disc's installed sources.\n"},
};

// The stream is a parameter; main passes standard output, since the overview is shown on request.
void PrintOverview(std::FILE* out) {
    std::fprintf(
        out, "Usage: kestrova-disc COMMAND [OPTION]... ARGUMENT...\n"
             "The Kestrova authoring kit: builds disc folders from their sources, checks and inspects them.\n"
             "\nCommands:\n");
    // Usages are padded to 34 columns; a longer one is printed whole and pushes its summary to the
    // right.
    for (const auto& c : KCommands)
        std::fprintf(out, "  %-34s %s\n", c.Usage, c.Summary);
    std::fprintf(
        out,
        "\nOptions:\n"
        "  -h, --help     show this help, or after a COMMAND that command's, and exit\n"
        "      --version  show the version and exit\n"
        "\nExit status: 0 done; 1 failed (check: the disc has findings); 2 a wrong call (check: also\n"
        "a folder it cannot read). The sample disc's sources: %s\n"
        "See kestrova-disc(1) and, for the source layout, kestrova-disc(5).\n",
        SampleSourceDir().toUtf8().constData());
}

void PrintCommandHelp(const TDiscCommand& c) {
    // Summaries are stored in lower case without a full stop, for the overview. Here the first
    // letter is raised and a full stop added. The cast matters because toupper is undefined for
    // negative char values.
    std::printf("Usage: kestrova-disc %s\n%c%s.\n", c.Usage,
                std::toupper(static_cast<unsigned char>(c.Summary[0])), c.Summary + 1);
    for (const auto& d : Details)
        if (qstrcmp(d.Name, c.Name) == 0) std::printf("\n%s", d.Text);
    std::printf("\nSee kestrova-disc(1).\n");
}

// A command's syntax, read from its usage line.
struct TSyntax {
    // Kept in the form "--report", the same form in which ParseArguments looks up what the user
    // typed.
    QStringList Options;            // names with their dashes, each taking a value
    QStringList Flags;              // names with their dashes, taking none
    QStringList Required, Optional; // positional arguments
};

// Splits the usage at spaces and sorts the words by their opening bracket. "check [--report FILE]
// DIR" gives the option "--report" and the required argument "DIR"; "music OUTDIR [SCOREDIR]"
// gives the required "OUTDIR" and the optional "SCOREDIR".
TSyntax ParseSyntax(const TDiscCommand& c) {
    TSyntax s;
    QStringList words = QString::fromUtf8(c.Usage).split(u' ', Qt::SkipEmptyParts);
    // The first word is the command's own name.
    words.removeFirst();
    for (qsizetype i = 0; i < words.size(); ++i) {
        QString w = words[i];
        // Must be tested before the plain "[" below, which would take an option for an optional
        // argument.
        if (w.startsWith(QLatin1String("[--"))) {
            w = w.mid(1);
            const qsizetype eq = w.indexOf(u'=');
            if (eq >= 0) {
                w.truncate(eq);
            } else if (w.endsWith(u']')) { // a flag
                // A closing bracket on the same word means that no value follows, so "[--NAME]" is
                // a flag.
                s.Flags.append(w.chopped(1));
                continue;
            } else {
                // The split has cut "[--report FILE]" into "[--report" and "FILE]". Skipping the
                // second word keeps it from being counted as a required argument.
                ++i; // its value
            }
            if (w.endsWith(u']')) w.chop(1);
            s.Options.append(w);
        } else if (w.startsWith(u'[')) {
            s.Optional.append(w.mid(1).chopped(1));
        } else {
            s.Required.append(w);
        }
    }
    return s;
}

// Throws with status 2, which main turns into the exit status. Since it does not return, the
// checks in ParseArguments need no else branch after it.
[[noreturn]] void WrongCall(const TDiscCommand& c, const QString& what) {
    throw ECommandError(2, QStringLiteral("%1: %2 (see kestrova-disc %1 --help)").arg(c.Name, what));
}

// The arguments as the command reads them: its options first, each as --NAME VALUE (a flag as
// --NAME), then the positional arguments. std::nullopt when --help was asked for.
std::optional<QStringList> ParseArguments(const TDiscCommand& c, const QStringList& args) {
    // For check, the arguments "DIR --report=out.html" come back as "--report", "out.html", "DIR",
    // so a command sees one order and one spelling however the user typed them.
    const TSyntax syntax = ParseSyntax(c);
    QStringList options, positional;
    bool onlyPositional = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // A lone "-" counts as a positional argument. After "--" everything does, even a word such
        // as "--help".
        if (onlyPositional || a == u"-" || !a.startsWith(u'-')) {
            positional.append(a);
            continue;
        }
        if (a == QLatin1String("--")) {
            onlyPositional = true;
            continue;
        }
        // Ends the parsing at once, so help is shown even when required arguments are missing. A
        // wrong option further left is still reported first.
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) return std::nullopt;
        const qsizetype eq = a.indexOf(u'=');
        const QString name = eq >= 0 ? a.left(eq) : a;
        if (a.startsWith(QLatin1String("--")) && syntax.Flags.contains(name)) {
            if (eq >= 0) WrongCall(c, QStringLiteral("option '%1' takes no value").arg(name));
            // A repeated flag is passed on once, whereas a repeated option with a value is an
            // error.
            if (!options.contains(name)) options << name;
            continue;
        }
        // "-h" has been handled above, so any other word with a single dash is unknown.
        if (!a.startsWith(QLatin1String("--")) || !syntax.Options.contains(name))
            WrongCall(c, QStringLiteral("unknown option '%1'").arg(name));
        QString value;
        if (eq >= 0) {
            value = a.mid(eq + 1);
        } else if (i + 1 < args.size()) {
            // Takes the next word whatever it starts with, so "--report --help" asks for a report
            // file named "--help".
            value = args[++i];
        } else {
            WrongCall(c, QStringLiteral("option '%1' needs a value").arg(name));
        }
        // Covers both spellings: "--report=" and an empty word after "--report".
        if (value.isEmpty()) WrongCall(c, QStringLiteral("option '%1' needs a value").arg(name));
        if (options.contains(name)) WrongCall(c, QStringLiteral("option '%1' is given twice").arg(name));
        options << name << value;
    }
    // Names only what is still lacking: "picture DIR" is answered with "missing NAME".
    if (positional.size() < syntax.Required.size())
        WrongCall(c, QStringLiteral("missing %1").arg(syntax.Required.mid(positional.size()).join(u' ')));
    const qsizetype most = syntax.Required.size() + syntax.Optional.size();
    // positional[most] is the first argument too many, which is the one the message quotes.
    if (positional.size() > most)
        WrongCall(c, QStringLiteral("unexpected argument '%1'").arg(positional[most]));
    return options + positional;
}

// Each line of the message with the tool's name in front.
int Fail(int status, const QString& message) {
    // An empty message prints nothing, but the status is still returned.
    for (const QString& line : message.split(u'\n', Qt::SkipEmptyParts))
        std::fprintf(stderr, "kestrova-disc: %s\n", TerminalBytes(line).constData());
    return status;
}

// The toolkit's own messages go to standard error with the tool's name too.
void ToolkitMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
    // Running without a session (XDG_RUNTIME_DIR unset) is normal for a command-line tool.
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR"))) return;
    // Written with "%s" so that a percent sign in the message is not read as a format.
    std::fprintf(stderr, "kestrova-disc: %s\n", message.toUtf8().constData());
}
} // namespace

int main(int argc, char** argv) {
    // The tool's own options come first.
    if (argc < 2) return commandline::WrongCall("kestrova-disc", "no COMMAND given");
    if (commandline::IsVersion(argv[1])) {
        commandline::PrintVersion("kestrova-disc");
        // Output is buffered, so a full disk or a closed pipe may only show at the flush; it then
        // gives status 1.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    const bool overview = commandline::IsHelp(argv[1]) || (qstrcmp(argv[1], "help") == 0 && argc < 3);
    // argv holds pointers to writable char, which a string literal does not provide. Being static,
    // the array stays valid as long as argv may be read.
    static char help[] = "--help";
    // "help check" is rewritten to "check --help" and takes the ordinary path from here. The new
    // argv[1] is still looked up below, so an unknown name gets the usual error.
    if (qstrcmp(argv[1], "help") == 0 && argc >= 3) { // help COMMAND: COMMAND --help
        argv[1] = argv[2];
        argv[2] = help;
    }
    if (!overview && argv[1][0] == '-')
        return commandline::WrongCall("kestrova-disc", "unknown option", argv[1]);
    // Stays null only for the overview, which returns before command is used.
    const TDiscCommand* command = nullptr;
    for (const auto& c : KCommands)
        if (qstrcmp(argv[1], c.Name) == 0) command = &c;
    if (!overview && !command) return commandline::WrongCall("kestrova-disc", "unknown command", argv[1]);

    // Drawing pictures and rendering text needs a GUI application, but never a display. The
    // toolkit sees no arguments, so that none of them is taken for one of its own options.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Installed before the application object exists, so that messages from its construction are
    // caught too.
    qInstallMessageHandler(ToolkitMessage);
    // QGuiApplication keeps a reference to this variable, so it must live as long as app.
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    if (overview) {
        PrintOverview(stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    QStringList args;
    for (int i = 2; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    try {
        // Parsing happens inside the try because WrongCall reports through an exception.
        const std::optional<QStringList> parsed = ParseArguments(*command, args);
        if (!parsed) {
            PrintCommandHelp(*command);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        return command->Run(*parsed);
    } catch (const ECommandError& e) {
        return Fail(e.Status(), e.Message());
    } catch (const Exception& e) {
        return Fail(1, e.Message());
    } catch (const std::exception& e) {
        return Fail(1, QString::fromUtf8(e.what()));
    }
}
