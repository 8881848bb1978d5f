// The command lines of the programs the package installs, as a script sees them: --help on
// standard output with exit status 0, --version, wrong calls with status 2 and one line on standard
// error starting with the program's name, check's 0/1/2, results on standard output only.
#include "../disc/discfixture.h"
#include "disc/build.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Run appends the program's name straight to this path, so it has to end with the slash. The
// programs under test are thus the ones in the build's own folder, not whatever PATH would find.
const QString kBin = QStringLiteral(KESTROVA_BINARY_DIR "/bin/");

struct TRun {
    // Stays -1 when the program did not start, did not finish in time or crashed. The tests expect
    // 0, 1 or 2, so such a run fails at its status check.
    int Status = -1;
    QByteArray Out, Err;
};

// Runs a program without a display, so that nothing it answers can need one.
TRun Run(const QString& program, const QStringList& args) {
    QProcess p;
    // The rest of the environment is kept, PATH and library paths included; only the two display
    // variables are taken out.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    p.setProcessEnvironment(env);
    p.start(kBin + program, args);
    TRun r;
    // waitForFinished also returns false when the program could not be started. These cases return
    // the untouched result: status -1 and no output.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit) return r;
    r.Status = p.exitCode();
    r.Out = p.readAllStandardOutput();
    r.Err = p.readAllStandardError();
    return r;
}

// Skipping empty parts drops the piece after the final line break, so "a\n" gives one line, not
// two. Blank lines are not counted either.
QStringList Lines(const QByteArray& bytes) {
    return QString::fromUtf8(bytes).split(u'\n', Qt::SkipEmptyParts);
}

// The kit's command names, as its own help lists them.
QStringList KitCommands() {
    QStringList names;
    // Exactly two blanks, a lower-case word and a blank: a line indented further, or one beginning
    // with a capital, does not match.
    static const QRegularExpression entry(QStringLiteral("^  ([a-z]+) "));
    // The names come from the running program, so a command added to its help gets its --help and
    // --bogus rows in calls_data without a change here.
    for (const QString& line : Lines(Run("kestrova-disc", {"--help"}).Out))
        if (const auto m = entry.match(line); m.hasMatch()) names << m.captured(1);
    return names;
}
} // namespace

// Both discs are built once in initTestCase and shared: FDisc has no findings, FBroken lacks one
// page. The tests only read them and write their own files under other names in FWork, which is
// deleted with the object.
class TestCommandLine : public QObject {
    Q_OBJECT
    QTemporaryDir FWork;
    QString FSource, FDisc, FBroken;

private Q_SLOTS:
    // QtTest runs this before calls_data, and that order matters: the rows copy FDisc and FBroken,
    // which would still be empty strings otherwise.
    void initTestCase() {
        FSource = FWork.filePath("src");
        FDisc = FWork.filePath("disc");
        fixture::WriteSource(FSource);
        // No warnings here means the fixture itself is complete, so a finding on the other disc
        // can only come from what is removed from it below.
        QCOMPARE(BuildDisc(FSource, FDisc).Warnings, QStringList());
        // A disc with findings: a page gone.
        FBroken = FWork.filePath("broken");
        // Built through the program, which also covers a successful build call.
        QCOMPARE(Run("kestrova-disc", {"build", FSource, FBroken}).Status, 0);
        // This is the page of record 2, 三七; the row "check, a disc with findings" expects that
        // record to be named.
        QVERIFY(QFile::remove(FBroken + "/cy/x002.htm"));
    }

    // What every call answers: its status, and a pattern its standard output matches ("" for none).
    // Standard error holds one line for a wrong call, the pattern's text where one is given, and
    // nothing where none is; every line of it starts with the program's name.
    void calls_data() {
        // Names and types must agree with the QFETCH lines in calls. A plain literal streamed into
        // a row is stored as a QString, so it fits the text columns.
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // The parentheses are escaped because out is used as a regular expression. Only the start
        // is fixed: "kestrova-disc (Kestrova) 1.2" and anything after it would match.
        const QString version = QStringLiteral("^%1 \\(Kestrova\\) \\d+\\.\\d+");
        for (const QString p : {"kestrova", "kestrova-open", "kestrova-disc"}) {
            QTest::addRow("%s --help", qPrintable(p))
                << p << QStringList{"--help"} << 0 << "^Usage: " + p << "";
            QTest::addRow("%s -h", qPrintable(p)) << p << QStringList{"-h"} << 0 << "^Usage: " + p << "";
            QTest::addRow("%s --version", qPrintable(p))
                << p << QStringList{"--version"} << 0 << version.arg(p) << "";
            // err is searched for as plain text, unlike out, so nothing in it needs escaping.
            QTest::addRow("%s --bogus", qPrintable(p)) << p << QStringList{"--bogus"} << 2 << ""
                                                       << "'--bogus'";
        }
        QTest::newRow("kestrova with an argument") << "kestrova" << QStringList{"somewhere"} << 2 << ""
                                                   << "takes no arguments";
        QTest::newRow("kestrova-open, no folder") << "kestrova-open" << QStringList{} << 2 << ""
                                                  << "missing";
        // The message has to name the second folder, the one too many.
        QTest::newRow("kestrova-open, two folders")
            << "kestrova-open" << QStringList{"/tmp", "/etc"} << 2 << ""
            << "'/etc'";
        // Status 1, not 2: the call is well formed and only the folder is at fault.
        QTest::newRow("kestrova-open, no disc") << "kestrova-open" << QStringList{"/nonexistent"} << 1 << ""
                                                << "“/nonexistent”不是文件夹";
        QTest::newRow("kit, no command") << "kestrova-disc" << QStringList{} << 2 << ""
                                         << "no COMMAND";
        QTest::newRow("kit, unknown command") << "kestrova-disc" << QStringList{"bake"} << 2 << ""
                                              << "'bake'";
        // --help wins over the argument after it and shows the general help; the next row's "help
        // check" shows the command's own.
        QTest::newRow("kit, --help and more")
            << "kestrova-disc" << QStringList{"--help", "check"} << 0 << "^Usage: kestrova-disc COMMAND"
            << "";
        QTest::newRow("kit, help COMMAND")
            << "kestrova-disc" << QStringList{"help", "check"} << 0 << "^Usage: kestrova-disc check"
            << "";
        for (const QString& c : KitCommands()) {
            QTest::addRow("%s --help", qPrintable(c))
                << "kestrova-disc" << QStringList{c, "--help"} << 0 << "^Usage: kestrova-disc " + c << "";
            // The text has to carry the command's name as well, as in "check: unknown option
            // '--bogus'".
            QTest::addRow("%s --bogus", qPrintable(c)) << "kestrova-disc" << QStringList{c, "--bogus", "x"}
                                                       << 2 << "" << c + ": unknown option '--bogus'";
        }
        QTest::newRow("build, OUT missing") << "kestrova-disc" << QStringList{"build", "src"} << 2 << ""
                                            << "build: missing OUT";
        QTest::newRow("build, one too many")
            << "kestrova-disc" << QStringList{"build", "a", "b", "c"} << 2 << ""
            << "unexpected argument 'c'";
        // FDisc is a good disc, so the missing value is the only thing wrong with this call.
        QTest::newRow("check, no value")
            << "kestrova-disc" << QStringList{"check", FDisc, "--report"} << 2 << ""
            << "'--report' needs a value";
        QTest::newRow("check, a clean disc") << "kestrova-disc" << QStringList{"check", FDisc} << 0 << ""
                                             << "";
        // Without a multiline option, ^ matches only at the very start of the output, so this
        // finding has to come first.
        QTest::newRow("check, a disc with findings") << "kestrova-disc" << QStringList{"check", FBroken} << 1
                                                     << "^record 2 \\(三七\\): the key-points page"
                                                     << "";
        // check answers 2 for a folder it cannot read, since 1 means that it found something on a
        // disc.
        QTest::newRow("check, no such folder")
            << "kestrova-disc" << QStringList{"check", "/nonexistent"} << 2 << ""
            << "/nonexistent does not exist";
        QTest::newRow("check, a file")
            << "kestrova-disc" << QStringList{"check", FSource + "/catalogue.csv"} << 2 << ""
            << "is not a folder";
        QTest::newRow("check, a report it cannot write")
            << "kestrova-disc" << QStringList{"check", "--report=/nonexistent/sheet.html", FDisc} << 2 << ""
            << "sheet.html";
        // After -- the argument is a folder name even with a dash in front. The path is relative,
        // so no folder -x may exist where the test runs.
        QTest::newRow("check, a dash folder after --")
            << "kestrova-disc" << QStringList{"check", "--", "-x"} << 2 << ""
            << "-x does not exist";
        // The \n is a real line break in the pattern: the header must end right after tm, and the
        // first record must follow at once.
        QTest::newRow("catalogue") << "kestrova-disc" << QStringList{"catalogue", FDisc} << 0
                                   << "^dl,xl,ym,bh,ld,wm,tm\n植物药材,根及根茎类,人参,"
                                   << "";
        // Unlike check, catalogue has no findings to report and answers 1 here.
        QTest::newRow("catalogue, no such folder")
            << "kestrova-disc" << QStringList{"catalogue", "/nonexistent"} << 1 << ""
            << "not a folder";
    }
    void calls() {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const TRun r = Run(program, args);
        QVERIFY2(r.Status == status,
                 qPrintable(QStringLiteral("status %1: %2").arg(r.Status).arg(QString::fromUtf8(r.Err))));
        // An empty pattern would match any output, so "" is compared as exactly nothing instead.
        if (out.isEmpty())
            QCOMPARE(r.Out, QByteArray());
        else
            QVERIFY2(QString::fromUtf8(r.Out).contains(QRegularExpression(out)), r.Out.left(300).constData());
        const QStringList errLines = Lines(r.Err);
        for (const QString& line : errLines)
            QVERIFY2(line.startsWith(program + ": "), qPrintable(line));
        // Only wrong calls are held to a single line; a refused build, for example, prints a line
        // for each lack.
        if (status == 2) QCOMPARE(errLines.size(), 1);
        if (err.isEmpty())
            QCOMPARE(errLines, QStringList());
        else
            QVERIFY2(r.Err.contains(err.toUtf8()), r.Err.constData());
    }

    // --report FILE and --report=FILE write the same proof sheet; findings stay on standard output.
    void reportBothWays() {
        // The option stands before the folder in one call and after it in the other, so its
        // position is covered too.
        const QString a = FWork.filePath("a.html"), b = FWork.filePath("b.html");
        const TRun first = Run("kestrova-disc", {"check", "--report", a, FBroken});
        const TRun second = Run("kestrova-disc", {"check", FBroken, "--report=" + b});
        QCOMPARE(first.Status, 1);
        QCOMPARE(second.Status, 1);
        QCOMPARE(first.Out, second.Out);
        // QFileInfo gives size 0 for a file that is not there, so without this bound two missing
        // sheets would count as equal.
        QVERIFY(QFileInfo(a).size() > 1000);
        QCOMPARE(QFileInfo(a).size(), QFileInfo(b).size());
    }

    // A source that cannot make a disc that runs is refused, each lack a line, and no disc is
    // written; a lack the program makes up for is a warning only.
    void buildRefusesWhatCannotRun() {
        // This source holds a catalogue of one record and nothing else.
        const QString only = FWork.filePath("only-catalogue");
        fixture::Write(only + "/catalogue.csv", "id,dl,xl,ym,bh,ld,wm,tm\n1,a,b,人参,,L,w001,0007T\n");
        const TRun refused = Run("kestrova-disc", {"build", only, FWork.filePath("none")});
        QCOMPARE(refused.Status, 1);
        QCOMPARE(refused.Out, QByteArray());
        QVERIFY(!QFileInfo::exists(FWork.filePath("none")));
        const QStringList lines = Lines(refused.Err);
        // Exactly one line for each lack: 0 would mean that it went unreported, 2 that it was
        // reported twice.
        for (const char* lack :
             {"the screens' pictures bgImage", "the fallback page sx.htm", "the preface text face.txt",
              "the music main.mid", "the disc could not run, so none was written"})
            QVERIFY2(lines.filter(QString::fromUtf8(lack)).size() == 1, lack);
        for (const QString& line : lines)
            QVERIFY2(line.startsWith("kestrova-disc: "), qPrintable(line));

        // The same folder is built again; only the two settings differ from the refused call.
        fixture::Write(only + "/disc.ini", "[Build]\nAllowMissing=yes\nDrawMissingPictures=yes\n");
        const TRun allowed = Run("kestrova-disc", {"build", only, FWork.filePath("allowed")});
        QCOMPARE(allowed.Status, 0);
        QVERIFY(Lines(allowed.Err)
                    .filter("kestrova-disc: warning: the preface text face.txt is missing")
                    .size() == 1);

        // Here the source is complete but for one page, and no disc.ini setting is added to allow
        // that.
        const QString pageless = FWork.filePath("pageless");
        fixture::WriteSource(pageless);
        QVERIFY(QFile::remove(pageless + "/cy/x002.htm"));
        const TRun warned = Run("kestrova-disc", {"build", pageless, FWork.filePath("pageless-disc")});
        QCOMPARE(warned.Status, 0);
        QVERIFY(warned.Out.contains("4 records"));
        QCOMPARE(
            Lines(warned.Err),
            QStringList({"kestrova-disc: warning: catalogue.csv, line 3: no key-points page cy/x002.htm for "
                         "三七 (the fallback page will show)"}));
    }
};

QTEST_MAIN(TestCommandLine)
#include "tst_command_line.moc"
