// Picture loading and decoding against floors measured in the same run:
//   load:   LoadResourcePicture of a 150 KB JPEG  vs  copying its bytes + jpeg_read_header    (<= 2)
//   decode: the first drawing's decode              vs  libjpeg-turbo's own decode to BGRX   (<= 1.05),
//           the two run in turn, pair by pair, so that a change in the machine's load meets both
//   qt:     the first drawing's decode              vs  QImage::loadFromData                 (reference)
//   scans:  loading and drawing an 8192 x 8192 progressive JPEG of 999 scans (refused)
//                                                   vs  libjpeg-turbo's decode of the same size, baseline (<=
//                                                   0.1)
#include "data/pictures.h"
#include "jpeg/jpegencoder.h"
#include "median.h"
#include "pewriter/picturelibraries.h"
#include "platform/errors/exception.h"
#include "platform/graphics/jpegimage.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <map>
#include <memory>
#include <vector>

namespace {
QByteArray GJpeg;
// The pictures decoded: [0] the 150 KB background above, [1] a drug photograph at the pane's size.
QByteArray GPictures[2];
// The same 8192 x 8192 picture, baseline, and progressive in 999 scans that carry next to nothing.
QByteArray GLarge, GManyScans;

QByteArray LargePictures() {
    QImage img(8192, 8192, QImage::Format_RGB32);
    QRandomGenerator g(7);
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int n = int(g.bounded(16)) - 8;
            row[x] =
                qRgb(qBound(0, (x >> 5) + n, 255), qBound(0, (y >> 5) + n, 255), qBound(0, 128 + n, 255));
        }
    }
    GLarge = EncodeJpeg(img, 85);
    TJpegEncodeOptions o;
    o.Quality = 85;
    o.Progressive = true;
    o.Scans = 999;
    GManyScans = EncodeJpeg(img, o);
    return GLarge;
}

// A photograph-like picture: soft shapes with grain; at 800 x 600 about 150 KB as JPEG.
QByteArray MakePhoto(int w, int h, int minBytes) {
    QImage img(w, h, QImage::Format_RGB32);
    QRandomGenerator g(42);
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int n = int(g.bounded(24)) - 12;
            row[x] = qRgb(qBound(0, x * 255 / w + n, 255), qBound(0, y * 255 / h + n, 255),
                          qBound(0, 128 + ((x / 40 + y / 30) % 2) * 60 + n, 255));
        }
    }
    QPainter p(&img);
    for (int i = 0; i < 40; ++i) {
        p.setBrush(QColor::fromHsv(int(g.bounded(360)), 160, 200));
        p.drawEllipse(int(g.bounded(w)), int(g.bounded(h)), 20 + int(g.bounded(w / 5)),
                      20 + int(g.bounded(h / 5)));
    }
    p.end();
    // The quality whose size comes nearest.
    QByteArray best;
    for (int q = 30; q <= 98; ++q) {
        QByteArray b = EncodeJpeg(img, q);
        if (best.isEmpty() || std::abs(b.size() - minBytes) < std::abs(best.size() - minBytes)) best = b;
        if (b.size() > minBytes) break;
    }
    return best;
}

struct TErr {
    jpeg_error_mgr Pub;
    std::jmp_buf Jump;
};
extern "C" void BenchErrorExit(j_common_ptr c) {
    std::longjmp(reinterpret_cast<TErr*>(c->err)->Jump, 1);
}

void FloorHeader(const QByteArray& bytes) {
    jpeg_decompress_struct cinfo;
    TErr err;
    cinfo.err = jpeg_std_error(&err.Pub);
    err.Pub.error_exit = BenchErrorExit;
    if (setjmp(err.Jump)) {
        jpeg_destroy_decompress(&cinfo);
        return;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    benchmark::DoNotOptimize(cinfo.image_width);
    jpeg_destroy_decompress(&cinfo);
}

// Into a fresh buffer left uninitialised, as a first drawing's image is.
void FloorDecode(const QByteArray& bytes, std::unique_ptr<unsigned char[]>& out) {
    jpeg_decompress_struct cinfo;
    TErr err;
    cinfo.err = jpeg_std_error(&err.Pub);
    err.Pub.error_exit = BenchErrorExit;
    if (setjmp(err.Jump)) {
        jpeg_destroy_decompress(&cinfo);
        return;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);
    const size_t stride = size_t(cinfo.output_width) * 4;
    out.reset(new unsigned char[stride * cinfo.output_height]);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[16];
        const int n = int(std::min<JDIMENSION>(16, cinfo.output_height - cinfo.output_scanline));
        for (int i = 0; i < n; ++i)
            rows[i] = out.get() + stride * (cinfo.output_scanline + JDIMENSION(i));
        jpeg_read_scanlines(&cinfo, rows, JDIMENSION(n));
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

void BM_LoadFloor(benchmark::State& state) {
    for (auto _ : state) {
        QByteArray copy(GJpeg.constData(), GJpeg.size());
        FloorHeader(copy);
        benchmark::DoNotOptimize(copy.data());
    }
}

void BM_LoadResourcePicture(benchmark::State& state) {
    TPicture picture;
    for (auto _ : state)
        LoadResourcePicture(QStringLiteral("A0150T"), &picture);
    if (picture.Width() != 800) state.SkipWithError("picture not loaded");
}

void BM_FirstDrawDecode(benchmark::State& state) {
    for (auto _ : state) {
        TJPEGImage jpeg;
        jpeg.LoadFromStream(GPictures[state.range(0)]);
        benchmark::DoNotOptimize(jpeg.Image().constBits());
    }
}

// The floor and the first drawing's decode in turn; the ratio of their median runs. A run's time
// moves by several per cent with the machine's load and with where its memory comes from; taken in
// turn, both sides meet the same, and the medians of a thousand runs hold still.
void BM_DecodePair(benchmark::State& state) {
    using TClock = std::chrono::steady_clock;
    const QByteArray& bytes = GPictures[state.range(0)];
    std::unique_ptr<unsigned char[]> out;
    std::vector<double> floorUs, oursUs;
    for (auto _ : state) {
        const auto t0 = TClock::now();
        FloorDecode(bytes, out);
        benchmark::DoNotOptimize(out.get());
        out.reset();
        const auto t1 = TClock::now();
        {
            TJPEGImage jpeg;
            jpeg.LoadFromStream(bytes);
            benchmark::DoNotOptimize(jpeg.Image().constBits());
        }
        const auto t2 = TClock::now();
        floorUs.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        oursUs.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
    const double floorMedian = Median(floorUs), oursMedian = Median(oursUs);
    state.counters["floor_us"] = floorMedian;
    state.counters["ours_us"] = oursMedian;
    state.counters["ratio"] = oursMedian / floorMedian;
}

void BM_QtLoadFromData(benchmark::State& state) {
    for (auto _ : state) {
        QImage img;
        img.loadFromData(GPictures[state.range(0)], "JPEG");
        benchmark::DoNotOptimize(img.constBits());
    }
}

void BM_LargeDecodeFloor(benchmark::State& state) {
    std::unique_ptr<unsigned char[]> out;
    for (auto _ : state) {
        FloorDecode(GLarge, out);
        benchmark::DoNotOptimize(out.get());
        out.reset();
    }
}

// As the program shows a photograph: load, then the first drawing; a refusal ends it at the load.
void BM_ManyScans(benchmark::State& state) {
    for (auto _ : state) {
        try {
            TJPEGImage jpeg;
            jpeg.LoadFromStream(GManyScans);
            benchmark::DoNotOptimize(jpeg.Image().constBits());
        } catch (const Exception&) {
        }
    }
}

BENCHMARK(BM_LoadFloor);
BENCHMARK(BM_LoadResourcePicture);
BENCHMARK(BM_FirstDrawDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodePair)->Arg(0)->Arg(1)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QtLoadFromData)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LargeDecodeFloor)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ManyScans)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Keeps each benchmark's time per iteration (the median when repeated) for the ratios.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> Times;
    std::map<std::string, double> PairRatios; // first-draw decode / libjpeg-turbo, run in turn
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            if (r.run_name.function_name == "BM_DecodePair" && r.counters.count("ratio"))
                PairRatios["first-draw decode / libjpeg-turbo to BGRX, " +
                           std::string(r.run_name.args == "0" ? "background" : "photograph")] =
                    r.counters.at("ratio");
            const std::string name =
                r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
            if (r.run_type == Run::RT_Iteration && Times.count(name) && r.repetitions > 1) continue;
            Times[name] = r.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                          benchmark::GetTimeUnitMultiplier(r.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};
} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    GJpeg = GPictures[0] = MakePhoto(800, 600, 150 * 1024);
    GPictures[1] = MakePhoto(304, 352, 40 * 1024);
    LargePictures();
    std::printf("pictures: background 800 x 600 %lld bytes; photograph 304 x 352 %lld bytes; 8192 x 8192 "
                "%lld bytes, in 999 scans %lld bytes\n",
                static_cast<long long>(GPictures[0].size()), static_cast<long long>(GPictures[1].size()),
                static_cast<long long>(GLarge.size()), static_cast<long long>(GManyScans.size()));
    // A library the size of a disc's: the picture among a few hundred others.
    QTemporaryDir disc;
    QMap<QString, QByteArray> pictures;
    pictures.insert(QStringLiteral("A0150T"), GJpeg);
    const QByteArray small = EncodeJpeg(QImage(QSize(8, 8), QImage::Format_RGB32), 50);
    for (int i = 0; i < 300; ++i)
        pictures.insert(QStringLiteral("A%1T").arg(i, 4, 10, QChar(u'0')), small);
    pictures.insert(QStringLiteral("A0150T"), GJpeg);
    WritePictureLibraries(disc.path(), pictures);
    OpenPictureLibraries(disc.path());

    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    struct TRatio {
        const char* Label;
        const char* Ours;
        const char* Floor;
        double Limit;
    };
    const TRatio ratios[] = {
        {"LoadResourcePicture / (copy + jpeg_read_header)", "BM_LoadResourcePicture", "BM_LoadFloor", 2.0},
        {"first-draw decode / QImage::loadFromData, background", "BM_FirstDrawDecode/0",
         "BM_QtLoadFromData/0", 0},
        {"first-draw decode / QImage::loadFromData, photograph", "BM_FirstDrawDecode/1",
         "BM_QtLoadFromData/1", 0},
        {"8192 x 8192 in 999 scans, load and draw / baseline decode", "BM_ManyScans", "BM_LargeDecodeFloor",
         0.1}};
    bool ok = true;
    for (const auto& r : ratios) {
        if (!reporter.Times.count(r.Ours) || !reporter.Times.count(r.Floor)) continue;
        const double ratio = reporter.Times[r.Ours] / reporter.Times[r.Floor];
        if (r.Limit == 0) {
            std::printf("ratio %-52s %.3f (reference)\n", r.Label, ratio);
            continue;
        }
        const bool pass = ratio <= r.Limit;
        ok &= pass;
        std::printf("ratio %-52s %.3f (limit %.2f) %s\n", r.Label, ratio, r.Limit, pass ? "ok" : "OVER");
    }
    for (const auto& [label, ratio] : reporter.PairRatios) {
        const bool pass = ratio <= 1.05;
        ok &= pass;
        std::printf("ratio %-52s %.3f (limit 1.05) %s\n", label.c_str(), ratio, pass ? "ok" : "OVER");
    }
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
