// A 50,000-record disc built from its sources (a photograph and two pages for every record) against
// `cp -r` writing the same bytes: the disc the build made, copied to another folder in the same run.
#include "disc/build.h"
#include "jpeg/jpegencoder.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

namespace {
constexpr int kRecords = 50000;
// Set by main before the benchmark runs: the source folder lies inside the work folder, beside the
// disc and its copy.
QString GSource, GWork;

// Stops the whole program when a file cannot be opened or takes fewer bytes than given, so no
// timing is taken from a source known to be incomplete.
void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) std::abort();
}

// A source as a publisher's: ten categories, a photograph of its own for every record (one picture
// made distinct by a comment segment), both pages, the texts and the music.
void MakeSource(const QString& dir) {
    // The folders must exist before the first Write, because QFile does not create them.
    QDir().mkpath(dir + "/pictures");
    QDir().mkpath(dir + "/Property");
    QDir().mkpath(dir + "/cy");
    QDir().mkpath(dir + "/music");
    QImage image(120, 140, QImage::Format_RGB32);
    image.fill(QColor(180, 150, 110));
    {
        // The inner block ends the painter before the image is encoded.
        QPainter p(&image);
        for (int i = 0; i < 12; ++i) {
            p.setBrush(QColor::fromHsv(i * 30, 120, 160));
            p.drawEllipse(i * 9, (i * 37) % 120, 30, 24);
        }
    }
    const QByteArray jpeg = EncodeJpeg(image, 75);
    QByteArray csv = "id,dl,xl,ym,bh,ld,wm,tm\n";
    const QByteArray midi = QByteArray::fromHex("4d546864000000060000000100604d54726b0000000400ff2f00");
    for (int i = 0; i < kRecords; ++i) {
        // Five digits are enough to keep all 50,000 names distinct and equally long: record 42 has
        // the picture A00042T.jpg and the pages w00042.htm and x00042.htm.
        const QString tm = QStringLiteral("%1T").arg(i, 5, 10, QChar(u'0'));
        const QString wm = QStringLiteral("w%1").arg(i, 5, 10, QChar(u'0'));
        const QString x = QStringLiteral("x%1").arg(i, 5, 10, QChar(u'0'));
        // Integer division cuts the records into even runs: 5,000 to a major category and 500 to a
        // minor one, so record 5000 opens major category 1 and minor category 10. A single
        // argument fills both places marked %4.
        csv += QStringLiteral("%1,类%2,小类%3,药材%4,9,Radix %4,%5,%6\n")
                   .arg(i + 1)
                   .arg(i * 10 / kRecords)
                   .arg(i * 100 / kRecords)
                   .arg(i)
                   .arg(wm, tm)
                   .toUtf8();
        const QByteArray comment = QStringLiteral("photo %1").arg(i).toLatin1();
        // The comment segment goes right after the two-byte start marker of the JPEG. Its length
        // is stored high byte first and counts its own two bytes: "photo 42" has 8 characters, so
        // the length is 10. The picture data that follows is the same in every file, while the
        // bytes as a whole differ.
        QByteArray photo = jpeg.left(2);
        photo += char(0xFF);
        photo += char(0xFE);
        photo += char((comment.size() + 2) >> 8);
        photo += char((comment.size() + 2) & 0xFF);
        photo += comment + jpeg.mid(2);
        Write(dir + "/pictures/A" + tm + ".jpg", photo);
        const QString page =
            QStringLiteral("<html><head><meta charset=\"utf-8\"><title>药材%1</title></head><body>"
                           "<h1>药材%1</h1><p>性味：甘、微苦，温。归脾、肺经。</p>"
                           "<p>功能与主治：大补元气，复脉固脱，补脾益肺。</p></body></html>\n")
                .arg(i);
        // Both folders get the same text under different names; the catalogue row carries the w
        // name but not the x one.
        Write(dir + "/Property/" + wm + ".htm", page.toUtf8());
        Write(dir + "/cy/" + x + ".htm", page.toUtf8());
    }
    Write(dir + "/catalogue.csv", csv);
    Write(dir + "/disc.ini", "[Build]\nDrawMissingPictures=yes\n"); // the screens' pictures only
    Write(dir + "/sx.htm", "<html><body>none</body></html>");
    Write(dir + "/xz.htm", "<html><body>none</body></html>");
    Write(dir + "/face.txt", "序言\n");
    Write(dir + "/author.txt", "编者\n");
    for (const char* m : {"first.mid", "Splash.mid", "main.mid", "end.mid"})
        Write(dir + "/music/" + m, midi);
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Builds the disc, then copies that very disc, so both sides write the same files. The copy has to
// come second because the build's output is its source.
void Build50000(benchmark::State& state) {
    double build = 0, copy = 0;
    const QString out = GWork + "/disc", again = GWork + "/copy";
    for (auto _ : state) {
        // Both folders are removed before the clock starts. The copy must be gone in any case:
        // given an existing target folder, cp -r would put the disc inside it instead of writing
        // it under that name.
        QDir(out).removeRecursively();
        QDir(again).removeRecursively();
        const auto t0 = std::chrono::steady_clock::now();
        const TBuildReport r = BuildDisc(GSource, out);
        const auto t1 = std::chrono::steady_clock::now();
        QProcess cp;
        cp.start("cp", {"-r", out, again});
        // No time limit, as a copy of this many files may outlast the default 30 seconds.
        cp.waitForFinished(-1);
        const auto t2 = std::chrono::steady_clock::now();
        // Both results are checked after the last clock reading. A build that reports a different
        // number of records makes the comparison void.
        if (r.Records != kRecords || cp.exitCode() != 0) state.SkipWithError("the build or the copy failed");
        build += Seconds(t0, t1);
        copy += Seconds(t1, t2);
    }
    const double n = double(state.iterations());
    state.counters["build_s"] = build / n;
    state.counters["cp_s"] = copy / n;
    state.counters["ratio"] = build / copy;
    std::printf("ratio build of %d records / cp -r of the disc: %.2f (%.2f s against %.2f s)\n", kRecords,
                build / copy, build / n, copy / n);
}
// The count is fixed at two, so the library does not call the function again to settle it. Real
// time is used because cp works in a process of its own.
BENCHMARK(Build50000)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();
} // namespace

int main(int argc, char** argv) {
    // Has to be set before the application object is made. A platform already chosen in the
    // environment is kept; otherwise no display is needed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Deleted with the source, the disc and the copy when main returns.
    QTemporaryDir work;
    GWork = work.path();
    GSource = GWork + "/source";
    // Made once before the benchmarks start, so writing the source is in no measurement.
    MakeSource(GSource);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
