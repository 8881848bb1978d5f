// kestrova-disc pictures DIR / picture DIR NAME: what a disc's picture libraries hold, and the bytes
// the program would load for one name.
#include "common/terminal.h"
#include "data/pictures.h"
#include "kestrova-disc/command.h"
#include "platform/errors/exception.h"
#include "platform/fs/contentpath.h"
#include "platform/graphics/jpegimage.h"
#include "platform/pe/resourcemodule.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace {
// Tests only that the folder exists, not that it holds a disc. Both commands call it before they
// open the libraries, so a mistyped path gets its own message.
void RequireDisc(const QString& dir) {
    if (!QFileInfo(dir).isDir()) throw Exception(QStringLiteral("%1 is not a folder").arg(dir));
}

} // namespace

int PicturesCommand(const QStringList& args) {
    if (args.size() != 1) throw Exception(QStringLiteral("usage: pictures DIR"));
    RequireDisc(args[0]);
    OpenPictureLibraries(QDir(args[0]).absolutePath());
    for (int i = 1; i <= 4; ++i) {
        const QString file = PictureLibraryFileName(i);
        const TResourceModule* library = PictureLibrary(i);
        if (!library) {
            // A library that is not there is reported on standard error, which keeps the table on
            // standard output clean to parse. The loop goes on, and the exit status stays 0.
            std::fprintf(stderr, "kestrova-disc: %s is missing or not a module\n", qPrintable(file));
            continue;
        }
        for (const TResourceInfo& r : library->Resources(u"jpeg")) {
            QString shape;
            // The try encloses a single picture, so one that fails to load becomes a line with the
            // reason and the listing continues.
            try {
                TJPEGImage jpeg;
                jpeg.LoadFromStream(r.Data);
                shape = QStringLiteral("%1 x %2\t%3")
                            .arg(jpeg.Width())
                            .arg(jpeg.Height())
                            .arg(jpeg.ProgressiveEncoding() ? "progressive" : "baseline");
            } catch (const Exception& e) {
                shape = QStringLiteral("not a JPEG picture: %1").arg(TerminalText(e.Message()));
            }
            // All four values go into one arg call, which replaces them in a single pass; a "%1"
            // inside a resource name is therefore left alone.
            const QByteArray line =
                QStringLiteral("%1\t%2\t%3\t%4\n")
                    .arg(file, TerminalText(r.Name), QString::number(r.Data.size()), shape)
                    .toUtf8();
            std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        }
    }
    return 0;
}

int PictureCommand(const QStringList& args) {
    if (args.size() != 2) throw Exception(QStringLiteral("usage: picture DIR NAME"));
    RequireDisc(args[0]);
    const QString& name = args[1];
    OpenPictureLibraries(QDir(args[0]).absolutePath());
    const auto bytes = FindPictureResource(name);
    if (!bytes)
        throw Exception(QStringLiteral("%1 is not loaded: the picture %2 would be left as it was")
                            .arg(PictureLibraryFileName(PictureLibraryIndex(name)), name));
    // The header check of the load itself, so that the same bytes fail here as in the program.
    TJPEGImage().LoadFromStream(*bytes);
    // The check above throws before anything is written, so a rejected picture leaves standard
    // output empty. The flush is tested as well, because a buffered write may only fail there.
    if (std::fwrite(bytes->data(), 1, size_t(bytes->size()), stdout) != size_t(bytes->size()) ||
        std::fflush(stdout))
        throw Exception(QStringLiteral("Cannot write to standard output"));
    return 0;
}
