// The web edition of a 50,000-record disc (a photograph and two pages for every record): `zim`
// writing it against `cp` writing the same bytes (the edition it made, copied in the same run); and
// kiwix-serve answering one drug's article to 50 clients at once against a plain HTTP server
// (busybox httpd) sending the same bytes as a static file, both on 127.0.0.1, measured by wrk.
#include "disc/build.h"
#include "median.h"
#include "publishersource.h"
#include "zim/zimedition.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {
constexpr int kRecords = 50000;
constexpr int kClients = 50;
// Both are filled in by main before the benchmarks run. The edition, its copy and the static
// folder all lie under GWork, a temporary folder that is removed when main returns.
QString GDisc, GWork;

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The two costs are timed by hand into separate lists because the loop does both jobs, so the
// library's own time per iteration covers the edition and its five copies together. Three
// iterations give 3 edition times and 15 copy times, and the ratio is taken between their medians.
// The last edition stays on disk for Serve50Clients.
void Zim50000(benchmark::State& state) {
    std::vector<double> zim, copy;
    const QString out = GWork + "/edition.zim", again = GWork + "/copy.zim";
    for (auto _ : state) {
        // Removed before the clock starts, so each pass writes a new file and the deletion is not
        // counted.
        QFile::remove(out);
        const auto t0 = std::chrono::steady_clock::now();
        const TZimReport r = WriteZimEdition(GDisc, out);
        zim.push_back(Seconds(t0, std::chrono::steady_clock::now()));
        if (r.Records != kRecords || !r.Notes.isEmpty()) state.SkipWithError("the edition failed");
        // One copy of a large file swings with the page cache's write-back: the median of five.
        for (int k = 0; k < 5; ++k) {
            QFile::remove(again);
            const auto t1 = std::chrono::steady_clock::now();
            QProcess cp;
            // The time includes starting the cp process. The -1 waits without a limit, where the
            // default would give up after 30 seconds and cut a slow copy short.
            cp.start("cp", {out, again});
            cp.waitForFinished(-1);
            copy.push_back(Seconds(t1, std::chrono::steady_clock::now()));
            if (cp.exitCode() != 0) state.SkipWithError("the copy failed");
        }
    }
    const double z = Median(zim), c = Median(copy);
    state.counters["zim_s"] = z;
    state.counters["cp_s"] = c;
    state.counters["ratio"] = z / c;
    state.counters["mb"] = double(QFile(out).size()) / 1e6;
    std::printf("ratio zim of %d records / cp of the edition: %.1f (%.2f s against %.3f s, %.0f MB)\n",
                kRecords, z / c, z, c, double(QFile(out).size()) / 1e6);
}
BENCHMARK(Zim50000)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();

// A server on 127.0.0.1 at a port found free just before (neither server says which it took, so
// another may take it first: a few tries), started and waited for until it answers.
struct TServer {
    QProcess Process;
    int Port = 0;
    // Waiting after the kill lets the process end before its QProcess is destroyed. The early
    // returns in Serve50Clients rely on this to stop a server already running.
    ~TServer() {
        Process.kill();
        Process.waitForFinished(5000);
    }
};

// Binding to port 0 makes the system choose a free port, which is released again when python3
// exits. If python3 prints nothing, the result is 0.
int FreePort() {
    QProcess p;
    p.start("python3",
            {"-c", "import socket; s=socket.socket(); s.bind(('127.0.0.1',0)); print(s.getsockname()[1])"});
    p.waitForFinished(10000);
    return p.readAllStandardOutput().trimmed().toInt();
}

// With -f, curl exits non-zero on an HTTP error such as 404, so true means that this path is
// served, not merely that the port is open.
bool Answers(int port, const QString& path) {
    QProcess curl;
    curl.start("curl",
               {"-sf", "-o", "/dev/null", QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)});
    return curl.waitForFinished(5000) && curl.exitCode() == 0;
}

bool StartKiwix(TServer& s, const QString& zim, const QString& path) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        s.Port = FreePort();
        s.Process.start("kiwix-serve", {"--address=127.0.0.1", QStringLiteral("--port=%1").arg(s.Port), zim});
        // A program that cannot be started at all ends the search, since another port would not
        // help.
        if (!s.Process.waitForStarted(10000)) return false;
        for (int i = 0; i < 100; ++i) {
            if (Answers(s.Port, path)) return true;
            // A server that has exited, for instance because its port was taken, is not polled for
            // the remaining tries; the next attempt asks for a new port.
            if (s.Process.state() != QProcess::Running) break;
            QThread::msleep(50);
        }
        // The old process must have ended before the next attempt, because QProcess refuses to
        // start while one is still running.
        s.Process.kill();
        s.Process.waitForFinished(5000);
    }
    return false;
}

bool StartStatic(TServer& s, const QString& dir, const QString& path) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        s.Port = FreePort();
        // The -f keeps httpd in the foreground. Otherwise it would detach, and neither the state
        // check nor the kill would reach the real server.
        s.Process.start("busybox",
                        {"httpd", "-f", "-p", QStringLiteral("127.0.0.1:%1").arg(s.Port), "-h", dir});
        if (!s.Process.waitForStarted(10000)) return false;
        for (int i = 0; i < 100; ++i) {
            if (Answers(s.Port, path)) return true;
            if (s.Process.state() != QProcess::Running) break;
            QThread::msleep(50);
        }
        s.Process.kill();
        s.Process.waitForFinished(5000);
    }
    return false;
}

struct TLoad {
    double Rps = 0, P99Ms = 0;
};

// wrk's requests per second and 99th percentile latency for `kClients` connections over 5 s.
TLoad Load(int port, const QString& path) {
    QProcess wrk;
    wrk.start("wrk", {"-t4", QStringLiteral("-c%1").arg(kClients), "-d5s", "--latency",
                      QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)});
    wrk.waitForFinished(60000);
    const QString out = QString::fromUtf8(wrk.readAllStandardOutput());
    TLoad load;
    // Without a match the captured text is empty and converts to 0, which the caller takes as a
    // failed run.
    load.Rps =
        QRegularExpression(QStringLiteral("Requests/sec:\\s+([0-9.]+)")).match(out).captured(1).toDouble();
    // The leading \s keeps the pattern from matching the tail of a longer figure such as 89.99%.
    const auto m = QRegularExpression(QStringLiteral("\\s99%\\s+([0-9.]+)(us|ms|s)")).match(out);
    // Brings wrk's units to milliseconds: 850us becomes 0.85, 12.5ms stays 12.5 and 1.2s becomes
    // 1200.
    const double scale = m.captured(2) == "us" ? 0.001 : m.captured(2) == "s" ? 1000 : 1;
    load.P99Ms = m.captured(1).toDouble() * scale;
    // wrk prints this line only when some responses were errors; zeroing the rate keeps fast error
    // pages from passing as throughput.
    if (QRegularExpression(QStringLiteral("Non-2xx")).match(out).hasMatch()) load.Rps = 0;
    return load;
}

void Serve50Clients(benchmark::State& state) {
    const QString zim = GWork + "/edition.zim";
    // Written here only when Zim50000 has not left one, as when a benchmark filter selects this
    // one alone.
    if (!QFile::exists(zim)) WriteZimEdition(GDisc, zim);
    // With 50,000 records this is /edition/drug/25000. The same path is the URL on both servers
    // and the file's place under the static root.
    const QString article = QStringLiteral("/edition/drug/%1").arg(kRecords / 2);
    TServer kiwix, plain;
    if (!StartKiwix(kiwix, zim, article)) {
        state.SkipWithError("kiwix-serve did not start");
        return;
    }
    // The same bytes kiwix-serve sends, as a file.
    const QString root = GWork + "/static";
    QDir().mkpath(root + "/edition/drug");
    QProcess curl;
    // This has to come while kiwix-serve is up and before StartStatic, which waits until the
    // static server answers for this very file.
    curl.start("curl", {"-sf", "-o", root + article,
                        QStringLiteral("http://127.0.0.1:%1%2").arg(kiwix.Port).arg(article)});
    curl.waitForFinished(10000);
    if (!StartStatic(plain, root, article)) {
        state.SkipWithError("the static server did not start");
        return;
    }
    TLoad k, s;
    for (auto _ : state) {
        // The loads run one after the other, so the two servers do not compete for the processor.
        // Only the last pass is kept, which suits the single iteration registered below.
        k = Load(kiwix.Port, article);
        s = Load(plain.Port, article);
        if (k.Rps <= 0 || s.Rps <= 0) state.SkipWithError("wrk got errors");
    }
    state.counters["kiwix_rps"] = k.Rps;
    state.counters["static_rps"] = s.Rps;
    state.counters["kiwix_p99_ms"] = k.P99Ms;
    state.counters["static_p99_ms"] = s.P99Ms;
    state.counters["rps_ratio"] = s.Rps > 0 ? k.Rps / s.Rps : 0;
    state.counters["p99_ratio"] = s.P99Ms > 0 ? k.P99Ms / s.P99Ms : 0;
    std::printf(
        "%d clients, one article: kiwix-serve %.0f requests/s, p99 %.2f ms; static file %.0f requests/s, "
        "p99 %.2f ms\n",
        kClients, k.Rps, k.P99Ms, s.Rps, s.P99Ms);
}
BENCHMARK(Serve50Clients)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
} // namespace

int main(int argc, char** argv) {
    // Has to be set before QGuiApplication is constructed, which reads it; a platform chosen by
    // the caller is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir work;
    GWork = work.path();
    // The source and the disc are built once, ahead of the benchmarks, so their cost is in none of
    // the timings.
    bench::MakePublisherSource(GWork + "/source", kRecords);
    GDisc = GWork + "/disc";
    BuildDisc(GWork + "/source", GDisc);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
