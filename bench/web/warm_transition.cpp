// The browser window's first transition with the web engine's warm-up running: the program's own
// windows on a disc (the current directory), the browser window shown on the stage, the engine
// not started yet. The warm-up is asked for as the program asks for it, and the moment it has
// started (its main-thread share released), the first drug is shown, as a reader who clicks a
// drug that very moment would. Each frame of the transition (a paint of the picture pane while
// it runs) and each step of the warm-up (started; the engine's layer made, its view and the warm
// page's load begun; that page loaded) is timed from the transition's start, so the log shows
// which steps fell inside the transition. Once the engine has settled, the next drug's
// transition is timed the same way, for reference.
//
// Run under a display of its own (scripts/measure-process.sh, one start per trial: the engine
// starts once a process). Prints "name value" lines:
//   first_*: the transition with the warm-up running, warm_*: the one after, on a warm engine;
//   *_frames, *_span_ms (start to last frame), *_maxgap_ms, *_mediangap_ms (between frames);
//   warmup_started_ms, warmup_mapped_ms, warmup_layer_ms, warmup_loaded_ms: the warm-up's steps
//   (released; the engine's library mapped by its thread; the layer made and the warm page asked
//   for, on the main thread; a first page loaded), from the first transition's start;
//   warmup_running 1 when the warm-up had started by the transition's start and was not done by
//   its first frame; warmup_overlap 1 when a main-thread step came between the transition's start
//   and its last frame.
// The timeline goes to standard error.
#include "app/frmmdi.h"
#include "app/startup.h"
#include "app/warmup.h"
#include "browser/frmmain.h"
#include "data/datamod.h"
#include "platform/controls/fonts.h"
#include "platform/controls/messagebox.h"
#include "platform/jet/ado.h"
#include "platform/mm/recordingfacility.h"
#include "platform/picshow/picshow.h"
#include "platform/web/webloader.h"
#include "viewer/frmhtml.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
QElapsedTimer GClock;
double Now() {
    return double(GClock.nsecsElapsed()) / 1e6;
}

// The frames of the picture pane's transitions: the time of each paint while one runs.
class TFrames : public QObject {
public:
    explicit TFrames(TPicShow* pane) : FPane(pane) { pane->installEventFilter(this); }
    std::vector<double> Times;
    bool Recording = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == FPane && event->type() == QEvent::Paint && Recording) Times.push_back(Now());
        return false;
    }

private:
    TPicShow* FPane;
};

// The web engine's views, wherever the engine made them: the time the first one finished a load.
class TLoads : public QObject {
    Q_OBJECT
public:
    double First = -1;
    void Watch() {
        for (QWidget* w : QApplication::allWidgets())
            if (w->inherits("QWebEngineView") && !FSeen.contains(w)) {
                FSeen.append(w);
                connect(w, SIGNAL(loadFinished(bool)), this, SLOT(Finished()));
            }
    }

public slots:
    void Finished() {
        if (First < 0) First = Now();
    }

private:
    QList<QObject*> FSeen;
};

void Report(const char* name, double start, const std::vector<double>& frames) {
    std::vector<double> gaps;
    for (size_t i = 1; i < frames.size(); ++i)
        gaps.push_back(frames[i] - frames[i - 1]);
    std::sort(gaps.begin(), gaps.end());
    std::printf("%s_frames %zu\n", name, frames.size());
    if (frames.empty()) return;
    std::printf("%s_span_ms %.1f\n", name, frames.back() - start);
    if (gaps.empty()) return;
    std::printf("%s_maxgap_ms %.1f\n", name, gaps.back());
    std::printf("%s_mediangap_ms %.1f\n", name, gaps[gaps.size() / 2]);
}
} // namespace

int main(int argc, char** argv) {
    PrepareFontConfiguration();
    PrepareWebEngine();
    QApplication app(argc, argv);
    GClock.start();
    TRecordingMediaFacility facility;
    SetMediaFacility(&facility);
    SetMessageBoxHandler([](const TMessageBoxCall& c) {
        std::fprintf(stderr, "message box: %s\n", qPrintable(c.Text));
        return TMsgResult::Ok;
    });
    SetApplicationTitle(QStringLiteral("Kestrova"));

    DataMod = new TDataMod();
    DataMod->DataModuleCreate();
    frmhtml = new Tfrmhtml();
    frmhtml->setObjectName(QStringLiteral("frmhtml"));
    frmmdi = new Tfrmmdi();
    frmmdi->ShowFilled();
    frmMain = new TfrmMain();
    frmMain->setObjectName(QStringLiteral("frmMain"));
    ConnectWindows(frmMain, frmhtml);
    frmMain->FormCreate();
    auto* pane = frmMain->findChild<TPicShow*>(QStringLiteral("PicShow"));
    if (!pane) qFatal("the browser window has no PicShow");
    TFrames frames(pane);

    double start = -1, started = -1, mapped = -1, layer = -1, loaded = -1, warmStart = -1, lastFirst = -1;
    std::vector<double> first;
    TLoads loads;
    QTimer look;
    look.setInterval(1);
    int phase = 0;
    QObject::connect(&look, &QTimer::timeout, [&] {
        const double t = Now();
        // The warm-up's steps, as they come.
        if (started < 0 && WebEngineStarted()) started = t;
        if (layer < 0 && WebLayerLoaded()) layer = t;
        // The engine's views come with its layer; looked for now and then until one has loaded.
        if (layer >= 0 && loaded < 0 && int(t - layer) % 100 == 0) loads.Watch();
        if (loaded < 0 && loads.First >= 0) loaded = loads.First;
        switch (phase) {
        case 0: // the browser window up and settled: the warm-up is asked for
            if (t < 1500) return;
            // As start-up hands it over.
            WarmUpNow({frmmdi, WarmUpPage(DataMod->AppDir), [] { frmMain->PrepareFirstDrug(); }});
            std::fprintf(stderr, "%9.1f warm-up asked for\n", t);
            phase = 1;
            return;
        case 1: // its main-thread share released: the first drug, now
            if (started < 0) return;
            frames.Recording = true;
            start = Now();
            frmMain->ShowCurrentRecord();
            phase = 2;
            return;
        case 2: // the first transition has ended
            if (pane->Busy()) return;
            first = frames.Times;
            frames.Times.clear();
            frames.Recording = false;
            lastFirst = first.empty() ? start : first.back();
            phase = 3;
            return;
        case 3: // the engine settled (its page loaded, or 15 s): the next drug on a warm engine
            if (loaded < 0 && t - start < 15000) return;
            if (t - std::max(loaded, start) < 2000) return;
            DataMod->qryYM->Next();
            frames.Recording = true;
            warmStart = Now();
            frmMain->ShowCurrentRecord();
            phase = 4;
            return;
        case 4:
            if (pane->Busy()) return;
            frames.Recording = false;
            frmMain->Close();
            phase = 5;
            return;
        default:
            return;
        }
    });
    look.start();
    // The engine's library being opened on its thread: mapped into the process.
    QTimer maps;
    maps.setInterval(10);
    QObject::connect(&maps, &QTimer::timeout, [&] {
        if (started < 0) return;
        QFile f(QStringLiteral("/proc/self/maps"));
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains("libkestrova_webengine.so")) {
            mapped = Now();
            maps.stop();
        }
    });
    maps.start();
    frmMain->ShowModal();
    look.stop();

    Report("first", start, first);
    Report("warm", warmStart, frames.Times);
    const auto rel = [&](const char* name, double at) {
        if (at >= 0) std::printf("%s %.1f\n", name, at - start);
    };
    rel("warmup_started_ms", started);
    rel("warmup_mapped_ms", mapped);
    rel("warmup_layer_ms", layer);
    rel("warmup_loaded_ms", loaded);
    // Running: started by the transition's start and not done (a page loaded) by its first frame.
    const double firstFrame = first.empty() ? start : first.front();
    const bool running = started >= 0 && started <= start && (loaded < 0 || loaded > firstFrame);
    std::printf("warmup_running %d\n", running ? 1 : 0);
    const bool overlap = (layer > start && layer < lastFirst) || (loaded > start && loaded < lastFirst);
    std::printf("warmup_overlap %d\n", overlap ? 1 : 0);
    // One timeline, in order.
    std::vector<std::pair<double, QString>> events;
    const auto event = [&](double at, const QString& what) {
        if (at >= 0) events.emplace_back(at, what);
    };
    event(start, QStringLiteral("first transition starts"));
    for (double f : first)
        event(f, QStringLiteral("  frame (+%1 ms)").arg(f - start, 0, 'f', 1));
    event(started, QStringLiteral("warm-up started (its main-thread share released)"));
    event(mapped, QStringLiteral("warm-up: the engine's library mapped (opening on its thread)"));
    event(layer, QStringLiteral("warm-up: the engine's layer made, the warm page asked for (main thread)"));
    event(loaded, QStringLiteral("warm-up: a first page loaded"));
    event(warmStart, QStringLiteral("next transition starts (warm engine)"));
    std::stable_sort(events.begin(), events.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [at, what] : events)
        std::fprintf(stderr, "%9.1f %s\n", at, qPrintable(what));
    SetMediaFacility(nullptr);
    return first.empty() ? 1 : 0;
}

#include "warm_transition.moc"
