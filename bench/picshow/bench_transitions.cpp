// Every transition style against copying one full frame of the same size, in the same run. A
// style's cost is its average frame over a whole reveal at Step 4 (frames 0, 4, ..., 100), drawn as
// the picture control draws them: one renderer, the level map already built. The map's one-off
// build time is shown beside it.
//
// Prints one line per style and size, and a summary: the slowest style must stay within 3.0 and
// the median within 1.5 times the copy. Exit status 1 when it does not.
#include "platform/picshow/transitions.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int Step = 4;
constexpr double SlowestLimit = 3.0, MedianLimit = 1.5;

QImage Picture(int w, int h, int seed) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgb((x * 3 + seed * 70) & 255, (y * 5 + seed * 30) & 255, ((x ^ y) + seed * 11) & 255);
    }
    return img;
}

struct TSize {
    int W, H;
};
const TSize kSizes[] = {{800, 600}, {304, 352}};

std::string Key(const char* what, const TSize& s) {
    return std::string(what) + "/" + std::to_string(s.W) + "x" + std::to_string(s.H);
}

// One benchmark per style and size. Each iteration copies a full frame as many times as the reveal
// has frames, then draws the reveal; both are timed apart, so the ratio compares them under the same
// load and cache conditions.
void StyleFrames(benchmark::State& state, int style, TSize s) {
    const QImage from = Picture(s.W, s.H, 0), to = Picture(s.W, s.H, 1);
    QImage copy(s.W, s.H, QImage::Format_ARGB32_Premultiplied);
    const std::size_t bytes = std::size_t(to.sizeInBytes());
    picshow::TTransitionRenderer renderer;
    renderer.Render(style, 50, from, to); // builds the style's map
    constexpr int Frames = 100 / Step + 1;
    double copyNs = 0, styleNs = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < Frames; ++i) {
            std::memcpy(copy.bits(), (i & 1 ? from : to).constBits(), bytes);
            benchmark::DoNotOptimize(copy.constBits());
            benchmark::ClobberMemory();
        }
        const auto t1 = Clock::now();
        for (int p = 0; p <= 100; p += Step) {
            const QImage& f = renderer.Render(style, p, from, to);
            benchmark::DoNotOptimize(f.constBits());
            benchmark::ClobberMemory();
        }
        const auto t2 = Clock::now();
        copyNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        styleNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    const double n = double(state.iterations()) * Frames;
    state.counters["copy_us"] = copyNs / n / 1000;
    state.counters["frame_us"] = styleNs / n / 1000;
    state.counters["ratio"] = copyNs > 0 ? styleNs / copyNs : 0;
}

struct TResult {
    double CopyUs, FrameUs, Ratio;
};

// Keeps each run's counters; the lines of Google Benchmark's own go to the console.
class TRecorder : public benchmark::ConsoleReporter {
public:
    std::map<std::string, TResult> Results;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || !r.counters.count("ratio")) continue;
            Results[r.run_name.function_name] = {r.counters.at("copy_us").value,
                                                 r.counters.at("frame_us").value,
                                                 r.counters.at("ratio").value};
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // QImage wants an application for nothing here, but cheaply
    benchmark::Initialize(&argc, argv);

    for (const TSize& s : kSizes)
        for (int style = 1; style <= picshow::KMaxStyle; ++style)
            benchmark::RegisterBenchmark(Key(("style" + std::to_string(style)).c_str(), s).c_str(),
                                         StyleFrames, style, s)
                ->MinTime(0.05);
    TRecorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();

    bool ok = true;
    std::printf("\n%-6s %-40s %10s %9s %9s %7s %9s\n", "style", "name", "size", "copy us", "frame us",
                "ratio", "map ms");
    for (const TSize& s : kSizes) {
        std::vector<std::pair<double, int>> ratios;
        double copySum = 0;
        for (int style = 1; style <= picshow::KMaxStyle; ++style) {
            const auto it = recorder.Results.find(Key(("style" + std::to_string(style)).c_str(), s));
            if (it == recorder.Results.end()) continue; // filtered out
            const TResult& r = it->second;
            ratios.emplace_back(r.Ratio, style);
            copySum += r.CopyUs;
            // The one-off cost of a mask style's map, paid at its first frame.
            double mapMs = 0;
            if (picshow::IsMaskFamily(picshow::StyleDef(style).Family)) {
                const auto t0 = std::chrono::steady_clock::now();
                benchmark::DoNotOptimize(picshow::MaskLevels(style, s.W, s.H).data());
                mapMs =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            }
            std::printf("%-6d %-40s %4dx%-5d %9.1f %9.1f %6.2fx %9.2f\n", style,
                        picshow::StyleDef(style).Name, s.W, s.H, r.CopyUs, r.FrameUs, r.Ratio, mapMs);
        }
        if (ratios.empty()) continue;
        std::sort(ratios.begin(), ratios.end());
        const std::size_t n = ratios.size();
        const double median =
            n % 2 ? ratios[n / 2].first : (ratios[n / 2 - 1].first + ratios[n / 2].first) / 2;
        const auto slowest = ratios.back();
        const bool pass = slowest.first <= SlowestLimit && median <= MedianLimit;
        ok = ok && pass;
        std::printf(
            "SUMMARY %dx%d: %zu styles, copy %.1f us; slowest style %d %.2fx (limit %.1fx), median %.2fx "
            "(limit %.1fx): %s\n",
            s.W, s.H, n, copySum / double(n), slowest.second, slowest.first, SlowestLimit, median,
            MedianLimit, pass ? "PASS" : "FAIL");
    }
    return ok ? 0 : 1;
}
