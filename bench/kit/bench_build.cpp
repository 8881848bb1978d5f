// A 50,000-record disc built from its sources (a photograph and two pages for every record) against
// `cp -r` writing the same bytes: the disc the build made, copied to another folder in the same run.
#include "disc/build.h"
#include "publishersource.h"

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
// Set by main before the benchmark runs; the source, the built disc and its copy all sit under
// GWork.
QString GSource, GWork;

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

void Build50000(benchmark::State& state) {
    double build = 0, copy = 0;
    const QString out = GWork + "/disc", again = GWork + "/copy";
    for (auto _ : state) {
        // Both folders go before the clock starts. If the copy's folder were still there, `cp -r`
        // would put the disc inside it as copy/disc instead of writing copy afresh.
        QDir(out).removeRecursively();
        QDir(again).removeRecursively();
        const auto t0 = std::chrono::steady_clock::now();
        const TBuildReport r = BuildDisc(GSource, out);
        const auto t1 = std::chrono::steady_clock::now();
        QProcess cp;
        cp.start("cp", {"-r", out, again});
        // -1 waits without a time limit, so t2 is taken only after cp has ended.
        cp.waitForFinished(-1);
        const auto t2 = std::chrono::steady_clock::now();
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
// A fixed iteration count keeps the library from making trial calls, each of which would build the
// whole disc and print another ratio line.
BENCHMARK(Build50000)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();
} // namespace

int main(int argc, char** argv) {
    // Keeps a platform chosen in the environment, and otherwise needs no display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir work;
    GWork = work.path();
    GSource = GWork + "/source";
    // Made once, before any timing; both iterations build from this same source.
    bench::MakePublisherSource(GSource, kRecords);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
