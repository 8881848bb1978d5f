// kestrova-disc: the authoring kit's command-line tool.
#include "kestrova-disc/command.h"
#include "platform/controls/exception.h"

#include <QGuiApplication>
#include <cstdio>

static void Usage() {
    std::fprintf(stderr, "usage: kestrova-disc COMMAND ...\n\ncommands:\n");
    for (const auto& c : DiscCommands()) std::fprintf(stderr, "  %-34s %s\n", c.Usage, c.Summary);
}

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
    for (const auto& c : DiscCommands()) {
        if (name == QLatin1String(c.Name)) {
            try {
                return c.Run(args);
            } catch (const Exception& e) {
                std::fprintf(stderr, "kestrova-disc: %s\n", e.Message().toUtf8().constData());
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
