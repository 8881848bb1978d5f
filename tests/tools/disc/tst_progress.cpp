// Progress of the kit's long commands: a 50,000-record build recorded through a pseudo-terminal
// (script) draws its bar over itself with growing counts; with its output in a file the same build,
// and extract and check, write plain lines; a small catalogue shows nothing.
#include "discfixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kTool = QStringLiteral(KESTROVA_BINARY_DIR "/bin/kestrova-disc");
constexpr int kRecords = 50000;

QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs the kit with its standard error going to `errFile`; returns the exit code.
int Kit(const QStringList& args, const QString& errFile) {
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(errFile);
    p.start(kTool, args);
    if (!p.waitForFinished(240000)) return -1;
    return p.exitCode();
}

QString Quote(const QString& s) {
    return "'" + QString(s).replace("'", "'\\''") + "'";
}
} // namespace

class TestProgress : public QObject {
    Q_OBJECT
    QTemporaryDir FWork;
    QString FSource;

private Q_SLOTS:
    void initTestCase() {
        // The small source's four records, repeated: one category, the same four photographs and pages.
        FSource = FWork.filePath("src");
        fixture::WriteSource(FSource);
        QByteArray csv = "id,dl,xl,ym,bh,ld,wm,tm\n";
        const auto& records = fixture::Records();
        for (int i = 0; i < kRecords; ++i) {
            const auto& r = records[i % records.size()];
            csv += QStringLiteral("%1,植物药材,根及根茎类,%2,,\"%3\",%4,%5\n")
                       .arg(i + 1)
                       .arg(QString::fromUtf8(r.Ym), QString::fromUtf8(r.Ld), QString::fromUtf8(r.Wm),
                            QString::fromUtf8(r.Tm))
                       .toUtf8();
        }
        fixture::Write(FSource + "/catalogue.csv", csv);
    }

    void barOnATerminal() {
        const QString typescript = FWork.filePath("build.typescript");
        QProcess script;
        script.start("script",
                     {"-qefc", Quote(kTool) + " build " + Quote(FSource) + " " + Quote(FWork.filePath("tty")),
                      typescript});
        QVERIFY(script.waitForFinished(240000));
        QCOMPARE(script.exitCode(), 0);
        const QString out = QString::fromUtf8(Read(typescript));
        // Each frame starts at the line's start and erases it: the bar is drawn over itself.
        static const QRegularExpression frame(
            QStringLiteral("\r\033\\[Kbuild \\[([#-]{30})\\] (\\d+)/50000 records  writing the pictures"));
        QList<int> counts;
        auto it = frame.globalMatch(out);
        while (it.hasNext()) {
            const auto m = it.next();
            const int done = m.captured(2).toInt();
            QCOMPARE(m.captured(1).count('#'), int(qint64(done) * 30 / kRecords));
            counts.append(done);
        }
        QVERIFY2(counts.size() >= 50, qPrintable(out.left(300)));
        QVERIFY(std::is_sorted(counts.begin(), counts.end()));
        QCOMPARE(counts.first(), 0);
        QCOMPARE(counts.last(), kRecords);
        QVERIFY(out.contains("records, ")); // and the summary after it
    }

    void plainLinesInAFile() {
        const QString log = FWork.filePath("build.log");
        QCOMPARE(Kit({"build", FSource, FWork.filePath("file")}, log), 0);
        const QString text = QString::fromUtf8(Read(log));
        QVERIFY(!text.contains('\r') && !text.contains('\033'));
        // Every step opens at 0 and closes at the whole catalogue; the pictures, done record by
        // record, get a line for each tenth.
        const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
        static const QRegularExpression line(
            QStringLiteral("^kestrova-disc: build: ([a-z ]+): (\\d+) of 50000 records$"));
        QStringList steps, pictures;
        for (const QString& l : lines) {
            const auto m = line.match(l);
            QVERIFY2(m.hasMatch(), qPrintable(l));
            if (m.captured(2) == "0") steps << m.captured(1);
            if (m.captured(1) == "writing the pictures") pictures << m.captured(2);
        }
        QCOMPARE(steps, QStringList({"writing the catalogue", "writing the pictures", "converting the pages",
                                     "writing the texts and music"}));
        QStringList tenths;
        for (int tenth = 0; tenth <= 10; ++tenth)
            tenths << QString::number(tenth * kRecords / 10);
        QCOMPARE(pictures, tenths);
        QCOMPARE(lines.last(),
                 QStringLiteral("kestrova-disc: build: writing the texts and music: 50000 of 50000 records"));

        // extract and check of the same disc report their steps the same way.
        const QString extractLog = FWork.filePath("extract.log");
        QCOMPARE(Kit({"extract", FWork.filePath("file"), FWork.filePath("back")}, extractLog), 0);
        QVERIFY(Read(extractLog).contains("extract: converting the pages: 25000 of 50000 records\n"));
        const QString checkLog = FWork.filePath("check.log");
        QCOMPARE(Kit({"check", FWork.filePath("file")}, checkLog), 0);
        QVERIFY(Read(checkLog).contains("check: checking pictures and pages: 50000 of 50000 records\n"));
    }

    void nothingForASmallCatalogue() {
        const QString small = FWork.filePath("small-src");
        fixture::WriteSource(small);
        const QString log = FWork.filePath("small.log");
        QCOMPARE(Kit({"build", small, FWork.filePath("small")}, log), 0);
        QCOMPARE(Read(log), QByteArray());
    }
};

QTEST_MAIN(TestProgress)
#include "tst_progress.moc"
