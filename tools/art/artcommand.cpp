// `kestrova-disc art SOURCE OUTDIR`: every picture the kit would draw for SOURCE, as PNG files to
// look at while working on the art.
#include "art/scenes.h"
#include "banner/viewerbanner.h"
#include "disc/drawn.h"
#include "kestrova-disc/command.h"
#include "platform/errors/exception.h"

#include <QDir>
#include <cstdio>

namespace {
void Save(const QImage& image, const QString& path) {
    if (!image.save(path, "PNG")) throw Exception(QStringLiteral("cannot write %1").arg(path));
}

} // namespace

int ArtCommand(const QStringList& args) {
    if (args.size() != 2) throw Exception(QStringLiteral("usage: kestrova-disc art SOURCE OUTDIR"));
    const TDiscSource source = ReadDiscSource(args[0]);
    const QString& out = args[1];
    if (!QDir().mkpath(out)) throw Exception(QStringLiteral("cannot create %1").arg(out));
    for (const QString& name : art::FixedPictureNames())
        Save(art::DrawFixedPicture(name), out + "/" + name + ".png");
    Save(DrawViewerBanner(), out + "/viewer-banner.png"); // the viewer keeps it, not the disc
    for (const auto& row : source.Catalogue)
        Save(DrawRecordPhoto(source, row), out + "/A" + row.Tm + ".png");
    std::printf("%d pictures in %s\n", int(art::FixedPictureNames().size() + 1 + source.Catalogue.size()),
                out.toUtf8().constData());
    return 0;
}
