// Hundreds of damaged copies of a writer-made database: cut short, bytes flipped, pages zeroed,
// overwritten or repeated, and plain noise. Each gives a failed connection, a query error or a
// well-formed result, in good time; the program itself never crashes or hangs, whatever the reader
// process does.
#include "mdbwriter/mdbwriter.h"
#include "platform/errors/exception.h"
#include "platform/jet/ado.h"
#include "platform/jet/readerclient.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <map>

namespace {
// Sends damaged database files through connecting and querying, and checks that each ends in rows
// or in an exception with a message. Original writes a sound file, DamagedCopies derives the
// damaged versions from its bytes in memory, and the test writes them one after another to the
// same path, queries both tables and tallies the outcomes. The random choices come from one
// generator with a fixed seed, so an added or moved draw changes the random copies after it.
constexpr int kPage = 4096;

QByteArray Original(const QString& path) {
    QList<QList<QVariant>> rows;
    for (int id = 1; id <= 400; ++id)
        rows << QList<QVariant>{id,
                                QString::fromUtf8("根及根茎类"),
                                QString::fromUtf8("小类%1").arg(id / 40),
                                QString::fromUtf8("药名%1").arg(id),
                                id % 25,
                                QStringLiteral("Radix %1").arg(id),
                                QStringLiteral("w%1").arg(id),
                                QStringLiteral("%1").arg(id, 4, 10, QChar(u'0'))};
    TMdbTable notes;
    notes.Name = "notes";
    notes.Columns = {{"id", TMdbType::Long, 0}, {"body", TMdbType::Memo, 0}};
    // Two characters repeated 2000 to 12000 times give memos of 4000 to 24000 characters, too long
    // for one page, so damage can also hit the links between their pieces.
    for (int id = 1; id <= 6; ++id)
        notes.Rows << QList<QVariant>{id, QString::fromUtf8("备注").repeated(id * 2000)};
    WriteMdb(path, {CatalogueTable(rows), notes});
    QFile f(path);
    // No bytes are returned if the file cannot be opened; the test's size check then stops before
    // any copy is made.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

struct TCopy {
    QString Name;
    QByteArray Bytes;
};

std::vector<TCopy> DamagedCopies(const QByteArray& good) {
    QRandomGenerator rng(20240611);
    std::vector<TCopy> copies;
    const int pages = int(good.size() / kPage);
    const auto add = [&](QString name, QByteArray b) { copies.push_back({std::move(name), std::move(b)}); };
    add("empty", {});
    for (int i = 0; i < 60; ++i) {
        // The first ten cuts fall on half pages, 0, 2048, 4096 and so on to 18432, so page
        // boundaries are hit exactly.
        const int at = i < 10 ? i * kPage / 2 : int(rng.bounded(good.size()));
        add(QStringLiteral("cut at %1").arg(at), good.left(at));
    }
    for (int i = 0; i < 180; ++i) {
        QByteArray b = good;
        // Count and range both follow from i: 1 and 32 flips come with even i and stay in the
        // first eight pages, 4 and 256 come with odd i and can land anywhere.
        const int flips = QList<int>{1, 4, 32, 256}[i % 4];
        // Half the flips land in the first pages, where the header, catalogue and definitions are.
        const int range = i % 2 ? int(b.size()) : std::min<int>(int(b.size()), 8 * kPage);
        // The same bit can be drawn twice and so restored, which makes the number in the name an
        // upper limit.
        for (int k = 0; k < flips; ++k)
            b[int(rng.bounded(range))] ^= char(1 << rng.bounded(8));
        add(QStringLiteral("%1 flips #%2").arg(flips).arg(i), b);
    }
    for (int p = 0; p < pages; ++p) {
        QByteArray b = good;
        b.replace(p * kPage, kPage, QByteArray(kPage, '\0'));
        // The test looks for one of these copies by its exact name, page 1 zeroed, so the wording
        // and the count from zero must stay.
        add(QStringLiteral("page %1 zeroed").arg(p), b);
    }
    for (int i = 0; i < 40; ++i) {
        QByteArray b = good;
        const int p = int(rng.bounded(pages));
        for (int k = 0; k < kPage; ++k)
            b[p * kPage + k] = char(rng.bounded(256));
        add(QStringLiteral("page %1 noise #%2").arg(p).arg(i), b);
    }
    for (int i = 0; i < 30; ++i) {
        QByteArray b = good;
        const int from = int(rng.bounded(pages)), to = int(rng.bounded(pages));
        // Both numbers can be equal, which leaves the file sound; the test accepts a full read as
        // well as an error.
        b.replace(to * kPage, kPage, good.mid(from * kPage, kPage));
        add(QStringLiteral("page %1 over page %2").arg(from).arg(to), b);
    }
    for (int i = 0; i < 10; ++i) {
        QByteArray b(int(rng.bounded(1, 20 * kPage)), '\0');
        for (char& c : b)
            c = char(rng.bounded(256));
        // Noise shorter than the header is replaced whole, leaving a copy of exactly one page.
        if (i % 2) b.replace(0, 4096, good.left(4096)); // a real header over noise
        add(QStringLiteral("noise #%1").arg(i), b);
    }
    return copies;
}
} // namespace

class TestDamaged : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void damagedCopies() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray good = Original(dir.filePath("good.mdb"));
        QVERIFY(good.size() > 10 * kPage);
        const std::vector<TCopy> copies = DamagedCopies(good);
        // The fixed groups alone give 321 copies (1 + 60 + 180 + 40 + 30 + 10); each page adds one
        // more.
        QVERIFY(copies.size() >= 300);
        SetReaderTimeLimit(2000);

        std::map<QString, int> outcomes;
        QElapsedTimer total;
        total.start();
        const QString path = dir.filePath("db.mdb");
        for (const TCopy& copy : copies) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(copy.Bytes);
            f.close();

            QElapsedTimer clock;
            clock.start();
            TADOConnection c;
            c.SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path +
                                  ";Persist Security Info=true");
            QString outcome;
            try {
                c.Open();
                for (const char* sql : {"select dl,xl,ym,bh,ld,wm,tm from 中药库 order by id",
                                        "select body from notes order by id"}) {
                    TADOQuery q;
                    q.SetConnection(&c);
                    q.SetSQL(QString::fromUtf8(sql));
                    // Each query has its own handler, so a failure in the first does not keep the
                    // second from running; a failed connection skips both.
                    try {
                        q.Open();
                        // What passes the checks is a well-formed set the cursor can walk.
                        int n = 0;
                        for (q.First(); !q.Eof(); q.Next()) {
                            for (int i = 0; i < q.FieldNames().size(); ++i)
                                q.Fields(i);
                            ++n;
                        }
                        QCOMPARE(n, q.RecordCount());
                        outcome += QStringLiteral("read; ");
                    } catch (const Exception& e) {
                        QVERIFY(!e.Message().isEmpty());
                        outcome += e.Message().left(160) + "; ";
                    }
                }
            } catch (const Exception& e) {
                QVERIFY(!e.Message().isEmpty());
                outcome = "no connection: " + e.Message();
            }
            // Two helper runs at most, each stopped at its time limit.
            QVERIFY2(clock.elapsed() < 6000, qPrintable(copy.Name));
            // libmdb itself dies on a zeroed global usage map: the isolation is needed for real.
            if (copy.Name == u"page 1 zeroed")
                QCOMPARE(outcome, "no connection: The database '" + path +
                                      "' cannot be read: its reader stopped unexpectedly.");
            // This changes outcome itself, so the comparison with the full path has to come before
            // it. The temporary folder's name differs between runs, and without it the tallies can
            // be compared.
            ++outcomes[outcome.replace(path, "FILE")];
        }
        for (const auto& [what, count] : outcomes)
            qInfo("%4d  %s", count, qPrintable(what));
        qInfo("%zu copies in %lld ms", copies.size(), total.elapsed());
    }
};

QTEST_GUILESS_MAIN(TestDamaged)
#include "tst_jet_damaged.moc"
