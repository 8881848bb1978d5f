// The browser window's two hot paths, each against a floor measured in the same run.
//
// Filling: FillCatalogueTrees walks the catalogue query and fills the main tree and the viewer tree,
// against building one QTreeWidget that is not on screen from the same records held in memory (the
// plain way: one item after another, text and icon). Both trees together must stay within 2.0 times
// the one tree, and the cost must grow linearly from 10,000 to 100,000 records: per record, the
// 100,000 figure within 2.0 times the 10,000 one, each taken against the floor's at the same size
// (so that what both pay for memory, 100,000 records no longer fitting the caches, and the machine's
// drift between the two sizes cancel). Quadratic work would show as 10. Each side's figure is its
// median run.
//
// Showing: ShowCurrentRecord on a new drug (chime, stop, clear, picture load, the start of the
// transition, caption) against what it cannot avoid: loading the same picture and decoding its pixels.
// It must stay within 1.5 times that floor.
//
// Prints one line per measurement and a summary; exit status 1 when a limit is not met.
#include "app/startup.h"
#include "browser/frmmain.h"
#include "browser/treeicons.h"
#include "data/datamod.h"
#include "data/pictures.h"
#include "jpeg/jpegencoder.h"
#include "median.h"
#include "pewriter/picturelibraries.h"
#include "platform/controls/application.h"
#include "platform/controls/messagebox.h"
#include "platform/graphics/picture.h"
#include "platform/jet/ado.h"
#include "platform/mm/recordingfacility.h"
#include "platform/picshow/picshow.h"
#include "viewer/frmhtml.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
constexpr double FillLimit = 2.0, LinearLimit = 2.0, ShowLimit = 1.5;

const QStringList Columns = {"dl", "xl", "ym", "bh", "ld", "wm", "tm"};

// A catalogue of n records: 12 major categories, each in runs of minor categories of about 40 drugs.
std::vector<QStringList> Catalogue(int n) {
    std::vector<QStringList> rows;
    rows.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const int minor = i / 40;
        rows.push_back(
            {QStringLiteral("第%1大类").arg(minor / 25 % 12), QStringLiteral("第%1小类").arg(minor),
             QStringLiteral("药名%1").arg(i), QString::number(i % 30), QStringLiteral("Latin %1").arg(i),
             QStringLiteral("w%1").arg(i), QStringLiteral("%1T").arg(i % 2 + 1, 4, 10, QLatin1Char('0'))});
    }
    return rows;
}

// The floor: one tree, built item by item from records already in memory.
void BuildPlainTree(QTreeWidget* tree, const std::vector<QStringList>& rows) {
    const TImageList& images = TImageList::Instance();
    QTreeWidgetItem* root = nullptr;
    QTreeWidgetItem* minor = nullptr;
    for (const QStringList& r : rows) {
        if (!root || root->text(0) != r[0]) {
            root = new QTreeWidgetItem(tree, QStringList{r[0]});
            root->setIcon(0, images.NodeIcon(0));
            minor = nullptr;
        }
        if (!minor || minor->text(0) != r[1]) {
            minor = new QTreeWidgetItem(root, QStringList{r[1]});
            minor->setIcon(0, images.NodeIcon(1));
        }
        auto* leaf = new QTreeWidgetItem(minor, QStringList{r[2]});
        leaf->setIcon(0, images.NodeIcon(2));
    }
}

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Each iteration times the floor and the fill one after the other; clearing the trees is not timed.
void Fill(benchmark::State& state) {
    const int n = int(state.range(0));
    const std::vector<QStringList> rows = Catalogue(n);
    DataMod->qryYM->OpenRows(Columns, rows);
    QTreeWidget plain;
    std::vector<double> floorMs, fillMs;
    for (auto _ : state) {
        // Each side starts right after its own trees were emptied, as a search refill does.
        state.PauseTiming();
        plain.clear();
        state.ResumeTiming();
        const auto t0 = Clock::now();
        BuildPlainTree(&plain, rows);
        floorMs.push_back(Ms(t0, Clock::now()));
        state.PauseTiming();
        frmMain->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))->clear();
        frmhtml->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))->clear();
        state.ResumeTiming();
        const auto t1 = Clock::now();
        frmMain->FillCatalogueTrees();
        fillMs.push_back(Ms(t1, Clock::now()));
    }
    const double floor = Median(floorMs), fill = Median(fillMs);
    state.counters["floor_ms"] = floor;
    state.counters["fill_ms"] = fill;
    state.counters["ratio"] = fill / floor;
    state.counters["fill_ns_per_record"] = fill * 1e6 / n;
    state.counters["floor_ns_per_record"] = floor * 1e6 / n;
}

// Each iteration: the floor loads and decodes the photograph; then the window shows a new drug.
void Show(benchmark::State& state) {
    std::vector<QStringList> rows = {{"D", "M", "one", "1", "L", "w1", "0001T"},
                                     {"D", "M", "two", "2", "L", "w2", "0002T"}};
    DataMod->qryYM->OpenRows(Columns, rows);
    frmMain->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))->clear();
    frmhtml->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))->clear();
    frmMain->FillCatalogueTrees();
    frmMain->FMode = QStringLiteral("t");
    double floorMs = 0, showMs = 0;
    int i = 0;
    for (auto _ : state) {
        const QString name = i % 2 ? QStringLiteral("A0001T") : QStringLiteral("A0002T");
        TPicture picture;
        // Which of the two goes first alternates, so neither always finds the bytes warm.
        for (int turn = 0; turn < 2; ++turn) {
            const auto t0 = Clock::now();
            if ((turn + i / 2) % 2 == 0) {
                LoadResourcePicture(name, &picture);
                benchmark::DoNotOptimize(picture.Graphic()->Image().constBits());
                floorMs += Ms(t0, Clock::now());
            } else {
                if (i % 2)
                    frmMain->btnFirstClick();
                else
                    frmMain->btnNextClick();
                showMs += Ms(t0, Clock::now());
            }
        }
        ++i;
    }
    const double it = double(state.iterations());
    state.counters["floor_ms"] = floorMs / it;
    state.counters["show_ms"] = showMs / it;
    state.counters["ratio"] = showMs / floorMs;
}

// "fill/10000/min_time:1.000" -> "fill/10000".
std::string Key(const std::string& name) {
    return name.substr(0, name.find("/min_time"));
}

class TRecorder : public benchmark::ConsoleReporter {
public:
    std::map<std::string, std::map<std::string, double>> Results;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration)
                for (const auto& [k, v] : r.counters)
                    Results[Key(r.benchmark_name())][k] = v.value;
    }
};
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    // The disc has no catalogue database; its start-up message must not wait for a click.
    SetMessageBoxHandler([](const TMessageBoxCall&) { return TMsgResult::Ok; });
    TRecordingMediaFacility silent;
    SetMediaFacility(&silent);
    QTemporaryDir disc;
    QImage photo(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x & 255, y & 255, (x ^ y) & 255));
    WritePictureLibraries(disc.path(),
                          {{"A0001T", EncodeJpeg(photo, 85)}, {"A0002T", EncodeJpeg(photo.mirrored(), 85)}});
    QDir::setCurrent(disc.path());
    DataMod = new TDataMod();
    DataMod->DataModuleCreate();
    frmhtml = new Tfrmhtml();
    frmMain = new TfrmMain();
    ConnectWindows(frmMain, frmhtml);

    benchmark::RegisterBenchmark("fill", Fill)
        ->Arg(10000)
        ->Arg(100000)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(3.0);
    benchmark::RegisterBenchmark("show", Show)->Unit(benchmark::kMillisecond)->MinTime(1.0);
    TRecorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();

    bool ok = true;
    auto& r = recorder.Results;
    if (r.count("fill/10000") && r.count("fill/100000")) {
        const double small = r["fill/10000"]["fill_ns_per_record"],
                     large = r["fill/100000"]["fill_ns_per_record"];
        const double ratio = r["fill/100000"]["ratio"], growth = ratio / r["fill/10000"]["ratio"];
        const bool pass =
            ratio <= FillLimit && r["fill/10000"]["ratio"] <= FillLimit && growth <= LinearLimit;
        ok = ok && pass;
        std::printf(
            "SUMMARY fill: 100,000 records %.1f ms against %.1f ms for one plain tree, ratio %.2f "
            "(10,000: %.2f; limit %.1f); per record %.0f ns at 10,000, %.0f ns at 100,000, growth against "
            "the floor's %.2f (limit %.1f): %s\n",
            r["fill/100000"]["fill_ms"], r["fill/100000"]["floor_ms"], ratio, r["fill/10000"]["ratio"],
            FillLimit, small, large, growth, LinearLimit, pass ? "PASS" : "FAIL");
    }
    if (r.count("show")) {
        const double ratio = r["show"]["ratio"];
        const bool pass = ratio <= ShowLimit;
        ok = ok && pass;
        std::printf("SUMMARY show: %.2f ms against %.2f ms to load and decode the photograph, ratio %.2f "
                    "(limit %.1f): %s\n",
                    r["show"]["show_ms"], r["show"]["floor_ms"], ratio, ShowLimit, pass ? "PASS" : "FAIL");
    }
    delete frmMain;
    delete frmhtml;
    delete DataMod;
    SetMediaFacility(nullptr);
    return ok ? 0 : 1;
}
