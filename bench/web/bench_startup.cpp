// Start-up to the intro's first frame, with and without the two web browsers the program creates at
// start-up (the browser window's and the document viewer's), in the same run.
//
//   with:     the program's own start-up: the data module, the document viewer, the intro, preface
//             and credits screens and the browser window created in that order, then the intro shown
//             until its first transition frame is on the screen. Each of the two windows holds a web
//             browser, whose engine is started only at the first page.
//   without:  the same start-up less what the two web browsers cost in it, measured in each iteration
//             right after it by making the two browsers again in the same panels of the same windows.
//             Nothing else of theirs runs before the first page.
//   eager:    as "with", with the two browsers' engine views made at creation: what start-up would
//             cost without the lazy creation. For reference only.
//
// "with" must stay within 1.1 times "without"; exit status 1 when it does not, or when start-up
// started the engine.
#include "app/startup.h"
#include "browser/frmmain.h"
#include "data/datamod.h"
#include "jpeg/jpegencoder.h"
#include "mdbwriter/mdbwriter.h"
#include "music/mci.h"
#include "pewriter/picturelibraries.h"
#include "platform/controls/application.h"
#include "platform/controls/messagebox.h"
#include "platform/mm/recordingfacility.h"
#include "platform/picshow/picshow.h"
#include "platform/web/webbrowser.h"
#include "platform/web/webloader.h"
#include "screens/frmend.h"
#include "screens/frmfirst.h"
#include "screens/frmsplash.h"
#include "viewer/frmhtml.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QLayout>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr double Limit = 1.1;

QByteArray Jpeg(int w, int h, QColor c) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(c);
    for (int y = 0; y < h; y += 7) // some detail, so decoding costs what a real picture costs
        for (int x = (y * 3) % 11; x < w; x += 11)
            image.setPixel(x, y, qRgb(x & 255, y & 255, (x ^ y) & 255));
    return EncodeJpeg(image, 85);
}

void WriteDisc(const QString& dir) {
    QList<QList<QVariant>> rows;
    for (int i = 1; i <= 400; ++i)
        rows.append({i, QStringLiteral("类%1").arg(i / 40), QStringLiteral("小类%1").arg(i / 8),
                     QStringLiteral("药%1").arg(i), i % 30, QStringLiteral("Latin%1").arg(i),
                     QStringLiteral("w%1").arg(i), QStringLiteral("%1T").arg(i, 4, 10, QLatin1Char('0'))});
    WriteCatalogueMdb(dir + "/db.mdb", rows);
    QMap<QString, QByteArray> p;
    for (const char* name : {"firstbg", "firstkavru", "firsttop", "splash", "splash2", "aend"})
        p[QString::fromLatin1(name)] = Jpeg(800, 600, QColor(30, 40, 90));
    p["bgImage"] = Jpeg(798, 598, QColor(230, 220, 190));
    p["mainbg"] = Jpeg(304, 352, QColor(40, 40, 90));
    for (int i = 1; i <= 5; ++i)
        p[QStringLiteral("A%1").arg(i)] = Jpeg(3, 67, QColor(200, 200, 0));
    WritePictureLibraries(dir, p);
    for (const char* name : {"face.txt", "author.txt"}) {
        QFile f(dir + u'/' + QString::fromLatin1(name));
        if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", name);
        f.write("\xd6\xd0\xd2\xa9\r\n"); // 中药
    }
}

// Raised once the intro's first transition has put a frame on the screen.
class TFirstFrame : public QObject {
public:
    bool Seen = false;
    TPicShow* Pane = nullptr;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == Pane && event->type() == QEvent::Paint && Pane->Busy() && Pane->Progress() > 0)
            Seen = true;
        return false;
    }
};

enum class TVariant { With, Eager };

template <typename T> void Create(T*& reference, const char* name) {
    reference = new T();
    reference->setObjectName(QString::fromLatin1(name));
    if constexpr (std::is_same_v<T, TfrmMain>) ConnectWindows(frmMain, frmhtml);
    try {
        reference->FormCreate();
    } catch (...) {
        HandleException();
    }
}

struct TTimes {
    double StartUp = 0;  // to the first intro frame, milliseconds
    double Browsers = 0; // the two web browsers' share of it
};

// Makes a web browser in `panel` as the window's form does, and removes it again.
void MakeBrowser(QWidget* panel) {
    auto* b = new TWebBrowser(panel);
    b->setObjectName(QStringLiteral("WebBrowser1"));
    panel->layout()->addWidget(b);
    delete b;
}

// One start-up in the program's order, to the intro's first frame.
TTimes StartUp(TVariant variant) {
    TTimes t;
    QElapsedTimer clock;
    clock.start();
    DataMod = new TDataMod();
    DataMod->DataModuleCreate();
    frmhtml = new Tfrmhtml();
    frmhtml->setObjectName(QStringLiteral("frmhtml"));
    Create(frmFirst, "frmFirst");
    Create(frmSplash, "frmSplash");
    Create(frmEnd, "frmEnd");
    Create(frmMain, "frmMain");
    if (variant == TVariant::Eager) {
        frmhtml->findChild<TWebBrowser*>(QStringLiteral("WebBrowser1"))
            ->Navigate(QStringLiteral("about:blank"));
        frmMain->findChild<TWebBrowser*>(QStringLiteral("WebBrowser1"))
            ->Navigate(QStringLiteral("about:blank"));
    }
    TFirstFrame first;
    first.Pane = frmFirst->findChild<TPicShow*>(QStringLiteral("PicShow2"));
    if (!first.Pane) qFatal("the intro has no PicShow2");
    first.Pane->installEventFilter(&first);
    frmFirst->show();
    while (!first.Seen)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    t.StartUp = double(clock.nsecsElapsed()) / 1e6;
    if (variant == TVariant::With &&
        (frmhtml->findChild<TWebBrowser*>(QStringLiteral("WebBrowser1"))->View() ||
         frmMain->findChild<TWebBrowser*>(QStringLiteral("WebBrowser1"))->View()))
        qFatal("start-up created a web engine view");

    // The browsers' share, in the same windows while they are still warm.
    clock.restart();
    MakeBrowser(frmhtml->findChild<QFrame*>(QStringLiteral("Panelweb")));
    MakeBrowser(frmMain->findChild<QFrame*>(QStringLiteral("panelweb")));
    t.Browsers = double(clock.nsecsElapsed()) / 1e6;

    first.Pane->removeEventFilter(&first);
    frmFirst->hide();
    for (TPicShow* p : frmFirst->findChildren<TPicShow*>())
        p->Stop();
    delete frmMain;
    frmMain = nullptr;
    delete GMusic;
    GMusic = nullptr;
    delete frmEnd;
    frmEnd = nullptr;
    delete frmSplash;
    frmSplash = nullptr;
    delete frmFirst;
    frmFirst = nullptr;
    delete frmhtml;
    frmhtml = nullptr;
    delete DataMod;
    DataMod = nullptr;
    QCoreApplication::processEvents();
    return t;
}

double GWithout = 0, GWith = 0;

void StartupWithAndWithout(benchmark::State& state) {
    double with = 0, browsers = 0;
    for (auto _ : state) {
        const TTimes t = StartUp(TVariant::With);
        with += t.StartUp;
        browsers += t.Browsers;
    }
    const double n = double(state.iterations());
    GWith = with / n;
    GWithout = (with - browsers) / n;
    state.counters["with_ms"] = GWith;
    state.counters["without_ms"] = GWithout;
    state.counters["browsers_us"] = browsers / n * 1000;
    state.counters["ratio"] = GWith / GWithout;
}

// Runs last: once the engine is up it stays up for the rest of the process.
void StartupEager(benchmark::State& state) {
    double eager = 0;
    for (auto _ : state)
        eager += StartUp(TVariant::Eager).StartUp;
    const double ms = eager / double(state.iterations());
    state.counters["eager_ms"] = ms;
    if (GWithout > 0) state.counters["ratio"] = ms / GWithout;
}

} // namespace

BENCHMARK(StartupWithAndWithout)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(StartupEager)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    PrepareWebEngine();
    QApplication app(argc, argv);
    QTemporaryDir disc;
    WriteDisc(disc.path());
    QDir::setCurrent(disc.path());
    TRecordingMediaFacility facility;
    SetMediaFacility(&facility);
    SetMessageBoxHandler([](const TMessageBoxCall& c) {
        std::fprintf(stderr, "message box: %s\n", qPrintable(c.Text));
        return TMsgResult::Ok;
    });
    SetApplicationTitle(QStringLiteral("Kestrova"));
    StartUp(TVariant::With); // warm the caches of both

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SetMediaFacility(nullptr);

    const double ratio = GWith / GWithout;
    std::printf("start-up to the first intro frame: without web browsers %.1f ms, with %.1f ms, ratio %.3f "
                "(limit %.1f)\n",
                GWithout, GWith, ratio, Limit);
    return ratio <= Limit ? 0 : 1;
}
