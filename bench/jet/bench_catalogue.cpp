// The catalogue's speed against floors measured in the same run:
// - opening the query and reading every row (the reader process included) against mdb-export of the
//   same table of the same writer-made file, at 5,000 and 100,000 rows; and how the time grows;
// - applying a three-clause filter to 100,000 rows against SQLite's in-memory LIKE over the same rows.
#include "data/datamod.h"
#include "mdbwriter/mdbwriter.h"
#include "platform/jet/ado.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <sqlite3.h>

namespace {
using Clock = std::chrono::steady_clock;

// Points at main's local directory. main sets it before the benchmarks run, because Database
// builds its paths from it.
QTemporaryDir* GDir = nullptr;

// Each id from 1 to count comes up exactly once but out of order: 7919 is prime and shares no
// factor with 5,000 or 100,000. With 5,000 rows, i = 0, 1, 2 give ids 1, 2920 and 839.
QList<QList<QVariant>> Rows(int count) {
    QList<QList<QVariant>> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int id = int((qint64(i) * 7919) % count) + 1;
        // With 100,000 rows, id 12345 gets major number 1 (148140 / 100000), minor number 246, bh
        // 15 and tm "2345T". The major number reaches 12 only for id == count, and the tm values
        // repeat after 10,000 ids.
        rows << QList<QVariant>{id,
                                QString::fromUtf8("根及根茎类%1").arg(id * 12 / count),
                                QString::fromUtf8("小类%1").arg(id / 50),
                                QString::fromUtf8("药%1号").arg(id),
                                id % 30,
                                QStringLiteral("Radix %1 Sinensis").arg(id),
                                QStringLiteral("w%1").arg(id),
                                QStringLiteral("%1T").arg(id % 10000, 4, 10, QChar(u'0'))};
    }
    return rows;
}

// Writes the file for a given row count on first request and afterwards returns the remembered
// path. The library may call a benchmark function several times while it settles the iteration
// count, and both benchmarks use 100,000 rows, so the slow write happens once per size.
QString Database(int count) {
    static std::map<int, QString> made;
    auto it = made.find(count);
    if (it != made.end()) return it->second;
    const QString path = GDir->filePath(QStringLiteral("db%1.mdb").arg(count));
    WriteCatalogueMdb(path, Rows(count));
    return made[count] = path;
}

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

struct TResult {
    double OursMs = 0, FloorMs = 0;
};
// Keyed by "open 5000" and the like. Every call of a benchmark function overwrites its entry, so
// the figures of the last call are the ones main prints.
std::map<std::string, TResult> GResults;

// Times the export and the query back to back in each iteration, with its own clock readings, so
// both meet the same machine load. The connection is opened once, outside the timing.
void OpenAndRead(benchmark::State& state) {
    const int count = int(state.range(0));
    const QString file = Database(count);
    TADOConnection connection;
    connection.SetConnectionString(CatalogueConnectionString(file));
    connection.Open();
    double ours = 0, floor = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        QProcess exporter;
        exporter.start(QStringLiteral("mdb-export"), {file, QString::fromUtf8("中药库")});
        exporter.waitForFinished(-1);
        const QByteArray csv = exporter.readAllStandardOutput();
        benchmark::DoNotOptimize(csv.size());
        const auto t1 = Clock::now();
        // A new query object each time, so that every iteration pays for opening as well as
        // reading. Summing the field lengths makes the loop touch all seven columns of every row.
        TADOQuery q;
        q.SetConnection(&connection);
        q.SetSQL(QString::fromUtf8(KCatalogueQueryText));
        q.Open();
        qsizetype chars = 0;
        for (q.First(); !q.Eof(); q.Next())
            for (int i = 0; i < 7; ++i)
                chars += q.Fields(i).size();
        benchmark::DoNotOptimize(chars);
        const auto t2 = Clock::now();
        // Checked after t2, so the check counts for neither side.
        if (q.RecordCount() != count) state.SkipWithError("wrong record count");
        floor += Seconds(t0, t1);
        ours += Seconds(t1, t2);
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = ours / n * 1000;
    state.counters["mdb_export_ms"] = floor / n * 1000;
    state.counters["ratio"] = ours / floor;
    GResults["open " + std::to_string(count)] = {ours / n * 1000, floor / n * 1000};
}

// Loads the query's own rows into SQLite, then runs the same expressions through both engines and
// compares the match counts.
void FilterRows(benchmark::State& state) {
    const int count = int(state.range(0));
    TADOConnection connection;
    connection.SetConnectionString(CatalogueConnectionString(Database(count)));
    connection.Open();
    TADOQuery q;
    q.SetConnection(&connection);
    q.SetSQL(QString::fromUtf8(KCatalogueQueryText));
    q.Open();
    q.SetFiltered(true);

    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "create table t(dl text, xl text, ym text, bh integer, ld text, wm text, tm text)",
                 nullptr, nullptr, nullptr);
    // One transaction around all the inserts spares a commit per row.
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "insert into t values(?,?,?,?,?,?,?)", -1, &insert, nullptr);
    // No filter text has been set yet, so this copies every row.
    for (q.First(); !q.Eof(); q.Next()) {
        for (int i = 0; i < 7; ++i) {
            const QByteArray v = q.Fields(i).toUtf8();
            // Fields count from 0 and SQLite parameters from 1; field 3 is bh, bound as a number.
            // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because v is gone
            // before sqlite3_step runs.
            if (i == 3)
                sqlite3_bind_int(insert, i + 1, v.toInt());
            else
                sqlite3_bind_text(insert, i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        }
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);

    // Id 12 matches the first expression (12 % 30 = 12) and id 217 the second (217 % 30 = 7). The
    // lower-case 'radix' still matches "Radix" because SQLite's LIKE ignores ASCII case, so the
    // query's filter must do so too or the counts differ.
    const char* expressions[2] = {"ld like 'radix 1%' and bh = 12 and ym like '药1%'",
                                  "ld like 'Radix 2%' and bh = 7 and ym like '药2%'"};
    sqlite3_stmt* select[2] = {};
    for (int k = 0; k < 2; ++k) {
        const QByteArray sql = QByteArray("select rowid from t where ") + expressions[k];
        sqlite3_prepare_v2(db, sql.constData(), -1, &select[k], nullptr);
    }
    double ours = 0, floor = 0;
    int k = 0, oursCount = 0, theirCount = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        theirCount = 0;
        while (sqlite3_step(select[k]) == SQLITE_ROW)
            ++theirCount;
        sqlite3_reset(select[k]);
        const auto t1 = Clock::now();
        // Asking for the count inside the timed span includes any work put off until then.
        // SQLite's statements were prepared before the loop, while the filter text is handed over
        // here each time.
        q.SetFilter(QString::fromUtf8(expressions[k]));
        oursCount = q.RecordCount();
        const auto t2 = Clock::now();
        if (oursCount != theirCount) state.SkipWithError("the filters disagree");
        floor += Seconds(t0, t1);
        ours += Seconds(t1, t2);
        // Alternates the two expressions, so each SetFilter call gets a different text from the
        // one before.
        k ^= 1;
    }
    // Statements must be finalized first, as sqlite3_close refuses to close a connection that
    // still has some.
    for (sqlite3_stmt* s : select)
        sqlite3_finalize(s);
    sqlite3_close(db);
    const double n = double(state.iterations());
    state.counters["ours_ms"] = ours / n * 1000;
    state.counters["sqlite_ms"] = floor / n * 1000;
    state.counters["ratio"] = ours / floor;
    GResults["filter " + std::to_string(count)] = {ours / n * 1000, floor / n * 1000};
}

// Real time, because CPU time of this process would leave out the work done in mdb-export.
BENCHMARK(OpenAndRead)->Arg(5000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(FilterRows)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    GDir = &dir;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\n%-16s %10s %10s %8s\n", "", "ours ms", "floor ms", "ratio");
    // The map sorts names as text, so "open 100000" prints before "open 5000".
    for (const auto& [name, r] : GResults)
        std::printf("%-16s %10.2f %10.2f %8.3f\n", name.c_str(), r.OursMs, r.FloorMs, r.OursMs / r.FloorMs);
    // A --benchmark_filter argument can leave either size out, and then no growth line is printed.
    // Linear growth would show as about x20.
    const auto small = GResults.find("open 5000"), large = GResults.find("open 100000");
    if (small != GResults.end() && large != GResults.end())
        std::printf("growth from 5,000 to 100,000 rows: x%.1f for x20 the rows (mdb-export: x%.1f)\n",
                    large->second.OursMs / small->second.OursMs,
                    large->second.FloorMs / small->second.FloorMs);
    // The targets are only printed; the exit status does not depend on them.
    std::printf("targets: open ratio <= 1.0, filter ratio <= 0.15\n");
    return 0;
}
