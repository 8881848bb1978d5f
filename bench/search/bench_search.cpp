// The search on 100,000 records against the refill it cannot avoid, measured in the same run.
//
// Each iteration runs a search through "确定" (the filter applied to every record, both trees emptied
// and refilled from the records that pass, the image view and the first match) and, on the set that
// search selects, empties both trees and refills them alone. The search must stay within 1.10
// times the refill alone: the filter adds no more than 10 %.
//
// Two searches are measured: three clauses that every record passes (the whole catalogue back, the
// most clause tests per record and the largest refill), and three clauses that a third of the
// records pass (the same scan over 100,000 records for a refill a third as large).
//
// Prints one line per measurement and a summary; exit status 1 when a limit is not met.
#include "app/startup.h"
#include "browser/frmmain.h"
#include "data/datamod.h"
#include "jpeg/jpegencoder.h"
#include "pewriter/picturelibraries.h"
#include "platform/controls/application.h"
#include "platform/controls/edit.h"
#include "platform/controls/messagebox.h"
#include "platform/jet/ado.h"
#include "platform/mm/recordingfacility.h"
#include "viewer/frmhtml.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
constexpr double SearchLimit = 1.10;
constexpr int Records = 100000;

const QStringList Columns = {"dl", "xl", "ym", "bh", "ld", "wm", "tm"};

// 12 major categories in runs of minor categories of about 40 drugs. Every Latin name begins with
// "Radix", every drug name with "药"; one record in three has 12 strokes, the others 9.
std::vector<QStringList> Catalogue(int n) {
    std::vector<QStringList> rows;
    rows.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const int minor = i / 40;
        rows.push_back(
            {QStringLiteral("第%1大类").arg(minor / 25 % 12), QStringLiteral("第%1小类").arg(minor),
             QStringLiteral("药名%1").arg(i), i % 3 == 0 ? QStringLiteral("12") : QStringLiteral("9"),
             QStringLiteral("Radix %1").arg(i), QStringLiteral("w%1").arg(i), QStringLiteral("0001T")});
    }
    return rows;
}

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

TEdit* Box(const char* name) {
    return frmMain->findChild<TEdit*>(QString::fromLatin1(name));
}

// Two box contents that select the same records take turns, so that every search applies its
// filter anew (the query does nothing for the text it already holds).
void Search(benchmark::State& state, const QString& strokes) {
    DataMod->qryYM->OpenRows(Columns, Catalogue(Records));
    const QString ld[] = {QStringLiteral("Radix"), QStringLiteral("Radi")};
    const QString ym[] = {QStringLiteral("药名"), QStringLiteral("药")};
    double searchMs = 0, fillMs = 0;
    int turn = 0, passing = 0;
    // One untimed turn first: the first search finds the trees in a state no later turn does.
    Box("txtld")->setText(ld[1]);
    Box("txtbh")->setText(strokes);
    Box("txtym")->setText(ym[1]);
    frmMain->btnOKClick();
    for (auto _ : state) {
        Box("txtld")->setText(ld[turn % 2]);
        Box("txtbh")->setText(strokes);
        Box("txtym")->setText(ym[turn % 2]);
        // Which of the two goes first alternates, so neither always inherits the other's trees.
        for (int side = 0; side < 2; ++side) {
            const auto t0 = Clock::now();
            if ((side + turn / 2) % 2 == 0) {
                frmMain->btnOKClick();
                searchMs += Ms(t0, Clock::now());
            } else {
                frmMain->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))->clear();
                frmhtml->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))->clear();
                frmMain->FillCatalogueTrees();
                fillMs += Ms(t0, Clock::now());
            }
        }
        passing = DataMod->qryYM->RecordCount();
        ++turn;
    }
    const double it = double(state.iterations());
    state.counters["search_ms"] = searchMs / it;
    state.counters["fill_ms"] = fillMs / it;
    state.counters["ratio"] = searchMs / fillMs;
    state.counters["passing"] = passing;
}

// "all/min_time:6.000" -> "all".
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

QByteArray Jpeg(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::gray);
    return EncodeJpeg(image, 80);
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    // The disc has no catalogue database; its start-up message must not wait for a click.
    bool boxShown = false;
    SetMessageBoxHandler([&](const TMessageBoxCall&) {
        boxShown = true;
        return TMsgResult::Ok;
    });
    TRecordingMediaFacility silent;
    SetMediaFacility(&silent);
    QTemporaryDir disc;
    QMap<QString, QByteArray> pictures = {{"A0001T", Jpeg(320, 240)}};
    for (int i = 1; i <= 5; ++i)
        pictures[QStringLiteral("A%1").arg(i)] = Jpeg(3, 67);
    WritePictureLibraries(disc.path(), pictures);
    QDir::setCurrent(disc.path());
    DataMod = new TDataMod();
    DataMod->DataModuleCreate();
    frmhtml = new Tfrmhtml();
    frmMain = new TfrmMain();
    ConnectWindows(frmMain, frmhtml);
    boxShown = false;

    // Long enough for a few dozen turns: a single turn's two sides differ by several per cent.
    benchmark::RegisterBenchmark("all", Search, QString())->Unit(benchmark::kMillisecond)->MinTime(6.0);
    benchmark::RegisterBenchmark("third", Search, QStringLiteral("12"))
        ->Unit(benchmark::kMillisecond)
        ->MinTime(6.0);
    TRecorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();

    bool ok = !boxShown;
    if (boxShown) std::printf("FAIL: a search showed a message\n");
    for (const char* name : {"all", "third"}) {
        auto& r = recorder.Results;
        if (!r.count(name)) continue;
        const double ratio = r[name]["ratio"];
        const bool pass = ratio <= SearchLimit;
        ok = ok && pass;
        std::printf("SUMMARY search (%s): %d of %d records pass; %.1f ms against %.1f ms for emptying and "
                    "refilling both trees alone, ratio %.3f (limit %.2f): %s\n",
                    name, int(r[name]["passing"]), Records, r[name]["search_ms"], r[name]["fill_ms"], ratio,
                    SearchLimit, pass ? "PASS" : "FAIL");
    }
    delete frmMain;
    delete frmhtml;
    delete DataMod;
    SetMediaFacility(nullptr);
    return ok ? 0 : 1;
}
