// What the preface text costs the program before its first frame: the preface screen is made at
// start-up, before the intro is shown, and reads face.txt then. Each iteration makes the screen, runs
// its creation and draws it once (the text laid out), with
//   sample:  the few lines of a real preface,
//   cap:     a text of exactly the read cap, 64 KiB,
//   huge:    a 50 MB face.txt.
// "huge" must cost no more than 1.1 times "cap" (the rest of the file is never read; the two are
// timed in turn, pair by pair, as CapHugePair), and the delay it adds to start-up, huge - sample
// (Preface, each on its own), is printed against its goal of 100 ms; exit status 1 when either does
// not hold.
#include "median.h"
#include "platform/fs/textfile.h"
#include "screendisc.h"
#include "screens/frmsplash.h"

#include <QApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
constexpr double CapLimit = 1.1;
constexpr double DelayGoalMs = 100;

enum TText { Sample, Cap, Huge };
std::map<int, double> GMs;
double GPairRatio = 0;

void WriteFace(TText text, const QString& name = QStringLiteral("face.txt")) {
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write face.txt");
    QStringEncoder gbk("GB18030");
    const QByteArray line =
        gbk.encode(QStringLiteral("本书收载常用中药材，按功效分类，每味药附图一幅。\r\n"));
    if (text == Sample) {
        f.write(gbk.encode(FaceText));
    } else if (text == Cap) {
        QByteArray bytes = line.repeated(int(KMaxTextBytes / line.size()) + 1);
        bytes.truncate(KMaxTextBytes - 2);
        f.write(bytes + "\r\n");
    } else {
        const QByteArray block = line.repeated(int((1 << 20) / line.size()));
        for (int i = 0; i < 50; ++i)
            f.write(block);
    }
    // On the disk before any timing: the kernel's writing back 50 MB would otherwise run beside it.
    f.flush();
    ::fsync(f.handle());
}

// The preface screen made, created and drawn once, as at start-up.
void DrawPreface() {
    auto* splash = new TfrmSplash();
    splash->FormCreate();
    splash->resize(800, 600);
    benchmark::DoNotOptimize(splash->grab().cacheKey());
    delete splash;
}

void Preface(benchmark::State& state) {
    const auto text = TText(state.range(0));
    WriteFace(text);
    for (auto _ : state)
        DrawPreface();
}

// The read cap's text and the 50 MB one in turn, each renamed to face.txt for its run; the ratio of
// their median runs. Both read the same 64 KiB, so the ratio is the measure's own noise plus what
// the size costs: timed a second apart, the machine's drift alone moved it by 10 %.
void CapHugePair(benchmark::State& state) {
    using TClock = std::chrono::steady_clock;
    WriteFace(Cap, QStringLiteral("face-cap.txt"));
    WriteFace(Huge, QStringLiteral("face-huge.txt"));
    auto timed = [](const char* name) {
        std::rename(name, "face.txt");
        const auto t0 = TClock::now();
        DrawPreface();
        const double ms = std::chrono::duration<double, std::milli>(TClock::now() - t0).count();
        std::rename("face.txt", name);
        return ms;
    };
    timed("face-cap.txt");
    timed("face-huge.txt");
    std::vector<double> capMs, hugeMs;
    for (auto _ : state) {
        capMs.push_back(timed("face-cap.txt"));
        hugeMs.push_back(timed("face-huge.txt"));
    }
    const double cap = Median(capMs), huge = Median(hugeMs);
    state.counters["cap_ms"] = cap;
    state.counters["huge_ms"] = huge;
    state.counters["ratio"] = huge / cap;
    GPairRatio = huge / cap;
    QFile::remove(QStringLiteral("face-cap.txt"));
    QFile::remove(QStringLiteral("face-huge.txt"));
}

class TKeepTimes : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (r.run_type == Run::RT_Iteration && r.run_name.function_name == "Preface")
                GMs[std::stoi(r.run_name.args)] = r.GetAdjustedRealTime() *
                                                  benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                                                  benchmark::GetTimeUnitMultiplier(r.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
};
} // namespace

BENCHMARK(Preface)->Arg(Sample)->Arg(Huge)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(CapHugePair)->Iterations(300)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TScreenDisc disc;
    benchmark::Initialize(&argc, argv);
    TKeepTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (!GMs.count(Sample) || !GMs.count(Huge) || GPairRatio <= 0) return 0;
    const double ratio = GPairRatio;
    const double delay = GMs[Huge] - GMs[Sample];
    std::printf("preface with a 50 MB face.txt / with one at the read cap: %.3f (limit %.2f)\n", ratio,
                CapLimit);
    std::printf("delay a 50 MB face.txt adds before the first frame: %.1f ms (goal below %.0f ms)\n", delay,
                DelayGoalMs);
    return ratio <= CapLimit && delay < DelayGoalMs ? 0 : 1;
}
