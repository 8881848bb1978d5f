// What the preface text costs the program before its first frame: the preface screen is made at
// start-up, before the intro is shown, and reads face.txt then. Each iteration makes the screen, runs
// its creation and draws it once (the text laid out), with
//   sample:  the few lines of a real preface,
//   cap:     a text of exactly the read cap, 64 KiB,
//   huge:    a 50 MB face.txt.
// "huge" must cost no more than 1.1 times "cap" (the rest of the file is never read), and the delay it
// adds to start-up, huge - sample, is printed against its goal of 100 ms; exit status 1 when either
// does not hold.
#include "platform/fs/textfile.h"
#include "screendisc.h"
#include "screens/frmsplash.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace {
constexpr double CapLimit = 1.1;
constexpr double DelayGoalMs = 100;

enum TText { Sample, Cap, Huge };
std::map<int, double> GMs;

void WriteFace(TText text) {
    QFile f(QStringLiteral("face.txt"));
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
}

void Preface(benchmark::State& state) {
    const auto text = TText(state.range(0));
    WriteFace(text);
    for (auto _ : state) {
        auto* splash = new TfrmSplash();
        splash->FormCreate();
        splash->resize(800, 600);
        benchmark::DoNotOptimize(splash->grab().cacheKey());
        delete splash;
    }
}

class TKeepTimes : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (r.run_type == Run::RT_Iteration)
                GMs[std::stoi(r.run_name.args)] = r.GetAdjustedRealTime() *
                                                  benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                                                  benchmark::GetTimeUnitMultiplier(r.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
};
} // namespace

BENCHMARK(Preface)->Arg(Sample)->Arg(Cap)->Arg(Huge)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TScreenDisc disc;
    benchmark::Initialize(&argc, argv);
    TKeepTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (!GMs.count(Sample) || !GMs.count(Cap) || !GMs.count(Huge)) return 0;
    const double ratio = GMs[Huge] / GMs[Cap];
    const double delay = GMs[Huge] - GMs[Sample];
    std::printf("preface with a 50 MB face.txt / with one at the read cap: %.3f (limit %.2f)\n", ratio,
                CapLimit);
    std::printf("delay a 50 MB face.txt adds before the first frame: %.1f ms (goal below %.0f ms)\n", delay,
                DelayGoalMs);
    return ratio <= CapLimit && delay < DelayGoalMs ? 0 : 1;
}
