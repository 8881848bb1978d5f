// Writes the seed inputs of the picture fuzzers into a folder: modules from our writer (32- and
// 64-bit, a zero-byte picture among them) and JPEGs in each colour space, baseline and progressive.
#include "jpeg/jpegencoder.h"
#include "pewriter/pewriter.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>

// Draws one small picture, a yellow box on blue, and stores it in many encodings: first inside two
// resource modules, then as separate JPEG files. Returns 2 for wrong arguments and 1 if any file
// could not be written.
int main(int argc, char** argv) {
    // Has to be set before QGuiApplication picks its platform; a value given by the caller is
    // kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) return 2;
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir + "/module");
    QDir().mkpath(dir + "/jpeg");
    QImage img(24, 17, QImage::Format_RGB32);
    img.fill(QColor(30, 120, 200));
    QPainter(&img).fillRect(3, 3, 9, 7, Qt::yellow);
    auto save = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        // A short write counts as a failure too.
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    // The number runs on through both loops: modules get seed0 and seed1, JPEGs seed2 to seed13
    // (six colour spaces, two modes each).
    int n = 0;
    bool ok = true;
    const QByteArray small = EncodeJpeg(img, 50);
    for (bool plus : {false, true}) {
        TResourceModuleOptions o;
        o.Pe32Plus = plus;
        // The &= does not short-circuit, so after one failure the remaining seeds are still
        // written.
        ok &= save(QString("%1/module/seed%2").arg(dir).arg(n++),
                   BuildResourceModule({{"A0309T", small}, {"splash2", "xyz"}, {"aend", ""}}, o));
    }
    for (auto space : {TJpegEncodeSpace::YCbCr, TJpegEncodeSpace::Grayscale, TJpegEncodeSpace::Rgb,
                       TJpegEncodeSpace::AdobeCmyk, TJpegEncodeSpace::AdobeYcck, TJpegEncodeSpace::PlainCmyk})
        for (bool progressive : {false, true}) {
            TJpegEncodeOptions o;
            o.Quality = 60;
            o.Space = space;
            o.Progressive = progressive;
            ok &= save(QString("%1/jpeg/seed%2").arg(dir).arg(n++), EncodeJpeg(img, o));
        }
    return ok ? 0 : 1;
}
