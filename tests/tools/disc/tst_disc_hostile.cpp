// Hostile discs and sources against the kit: links that lead out of DISC or SOURCE, pipes and a file
// of gigabytes in a file's place, resource names that are no file names, names holding %1 and
// terminal escapes, and pictures at the edge of the program's scan budget. Nothing from outside
// reaches SOURCE or the disc, nothing blocks, nothing is lost, and the kit refuses exactly the
// pictures the program refuses.
#include "common/terminal.h"
#include "disc/build.h"
#include "disc/cataloguecsv.h"
#include "disc/check.h"
#include "disc/extract.h"
#include "disc/proofsheet.h"
#include "discfixture.h"
#include "pewriter/pewriter.h"
#include "platform/errors/exception.h"
#include "platform/graphics/jpegimage.h"
#include "platform/pe/resourcemodule.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <functional>
#include <jpeglib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
const QString kTool = QStringLiteral(KESTROVA_BINARY_DIR "/bin/kestrova-disc");
const QByteArray kSecret = "SECRET-OUTSIDE-7f3a";

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString Message(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return {};
}

// Whether any file under `dir` holds `bytes`, and which.
QString Holding(const QString& dir, const QByteArray& bytes) {
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(bytes)) return path;
    }
    return {};
}

QStringList Leftovers(const QString& dir, const QString& stem) {
    return QDir(dir).entryList({stem + ".*"}, QDir::AllEntries | QDir::NoDotAndDotDot);
}

struct TRun {
    bool Finished = false;
    int Status = -1;
    QByteArray Out, Err;
};

// The tool in a child of its own, ended if it takes longer than `ms`.
TRun Tool(const QStringList& args, int ms = 60000) {
    QProcess p;
    p.start(kTool, args);
    TRun r;
    r.Finished = p.waitForStarted() && p.waitForFinished(ms);
    if (!r.Finished) {
        p.kill();
        p.waitForFinished();
    }
    r.Status = p.exitCode();
    r.Out = p.readAllStandardOutput();
    r.Err = p.readAllStandardError();
    return r;
}

void Link(const QString& target, const QString& link) {
    QFile::remove(link);
    QVERIFY2(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0,
             qPrintable(link));
}

void Fifo(const QString& path) {
    QFile::remove(path);
    QVERIFY2(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0, qPrintable(path));
}

// A sparse file of `size` bytes: it takes no room on the disk, but reads as that many zeros.
void Sparse(const QString& path, qint64 size) {
    QFile::remove(path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QVERIFY(f.resize(size));
}

// A grey progressive JPEG of side x side pixels in `scans` scans (64 or more): the DC coefficient in
// successive approximation, one bit a scan, then each of the 63 AC coefficients in a scan of its own.
QByteArray ManyScans(int side, int scans) {
    const int dcScans = scans - 63;
    std::vector<jpeg_scan_info> script;
    for (int i = 0; i < dcScans; ++i) {
        const int al = dcScans - 1 - i;
        script.push_back({1, {0, 0, 0, 0}, 0, 0, i == 0 ? 0 : al + 1, al});
    }
    for (int k = 1; k <= 63; ++k)
        script.push_back({1, {0, 0, 0, 0}, k, k, 0, 0});
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(side);
    c.image_height = JDIMENSION(side);
    c.input_components = 1;
    c.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 85, TRUE);
    c.scan_info = script.data();
    c.num_scans = int(script.size());
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(side));
    while (c.next_scanline < c.image_height) {
        for (int x = 0; x < side; ++x)
            row[size_t(x)] = static_cast<unsigned char>((x / 64 + int(c.next_scanline) / 64) * 37);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    const QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    std::free(out);
    return bytes;
}

// The resources of a library with some replaced or added.
void SetPictures(const QString& path, const QList<QPair<QString, QByteArray>>& set) {
    QList<QPair<QString, QByteArray>> pictures;
    {
        const auto module = TResourceModule::Load(path);
        QVERIFY2(module, qPrintable(path));
        for (const TResourceInfo& r : module->Resources(u"jpeg")) {
            const bool replaced =
                std::any_of(set.begin(), set.end(), [&](const auto& p) { return p.first == r.Name; });
            if (!replaced) pictures.append({r.Name, r.Data.toByteArray()});
        }
    }
    pictures += set;
    QFile::remove(path);
    WriteResourceModule(path, pictures);
}
} // namespace

class TestDiscHostile : public QObject {
    Q_OBJECT
    QTemporaryDir FWork;
    QString FDisc;    // a sound disc, built once
    QString FOutside; // files that are no part of any disc or source

    QString Fresh(const QString& name) {
        const QString dir = FWork.filePath(name);
        QDir(dir).removeRecursively();
        return dir;
    }
    // A copy of the sound disc to spoil.
    QString DiscCopy(const QString& name) {
        const QString dir = Fresh(name);
        QDirIterator it(FDisc, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            const QString to = dir + "/" + QDir(FDisc).relativeFilePath(from);
            QDir().mkpath(QFileInfo(to).absolutePath());
            if (!QFile::copy(from, to)) return {};
        }
        return dir;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(FWork.isValid());
        FOutside = FWork.filePath("outside");
        fixture::Write(FOutside + "/secret.txt", kSecret + "\n");
        fixture::Write(FOutside + "/page.htm", "<html><body>" + kSecret + "</body></html>");
        fixture::Write(FOutside + "/folder/inner.htm", "<html><body>" + kSecret + "</body></html>");
        fixture::Write(FOutside + "/secret.mid", fixture::TinyMidi() + kSecret);
        fixture::Write(FOutside + "/secret.jpg",
                       EncodeJpeg(fixture::Plain(QSize(40, 40), Qt::red), 80) + kSecret);
        const QString src = FWork.filePath("src");
        fixture::WriteSource(src);
        FDisc = FWork.filePath("disc");
        BuildDisc(src, FDisc);
    }

    // extract and check never read through a link that leads out of the disc: each is said, by
    // name, and nothing of what it points at reaches SOURCE.
    void linksOutOfTheDisc() {
        const QString disc = DiscCopy("linked-disc");
        Link(FOutside + "/secret.txt", disc + "/face.txt");
        Link(FOutside + "/page.htm", disc + "/Property/w001.htm");
        Link(QStringLiteral("/proc/self/environ"), disc + "/environ.txt");
        Link(QStringLiteral("/etc/passwd"), disc + "/passwd");
        Link(FOutside + "/folder", disc + "/linked");
        Link(FOutside + "/folder", disc + "/cy/more");
        Link(disc + "/nothing", disc + "/dangling");
        Link(disc + "/loop", disc + "/loop");
        // A link that stays inside the disc is a file of it like any other.
        Link(disc + "/author.txt", disc + "/author-again.txt");

        const QString source = Fresh("linked-source");
        const TExtractReport r = ExtractDisc(disc, source);
        const QString joined = r.Notes.join(u'\n');
        for (const char* name : {"face.txt", "Property/w001.htm", "environ.txt", "passwd"})
            QVERIFY2(joined.contains(QStringLiteral("%1 is left out: it leads outside").arg(name)),
                     qPrintable(joined));
        QVERIFY2(joined.contains(u"linked is left out: it is a link to the folder"), qPrintable(joined));
        QVERIFY2(joined.contains(u"dangling is left out: it is a link that leads nowhere"),
                 qPrintable(joined));
        QVERIFY2(joined.contains(u"loop is left out: it is a link that leads nowhere"), qPrintable(joined));
        QVERIFY2(joined.contains(u"cy/more is left out: it is a link to the folder"), qPrintable(joined));
        QVERIFY2(joined.contains(u"author-again.txt is no part of a disc the kit builds; kept as "
                                 "extra/author-again.txt"),
                 qPrintable(joined));
        QCOMPARE(Holding(source, kSecret), QString());
        QVERIFY(!QFileInfo::exists(source + "/extra/environ.txt"));
        QVERIFY(!QFileInfo::exists(source + "/extra/passwd"));
        QVERIFY(!QFileInfo::exists(source + "/face.txt"));

        const QStringList findings = CheckDisc(disc);
        const QString all = findings.join(u'\n');
        QVERIFY2(all.contains(u"face.txt cannot be read: it leads outside"), qPrintable(all));
        QVERIFY2(
            all.contains(u"(人参): the annotation page Property/w001.htm cannot be read: it leads outside"),
            qPrintable(all));
    }

    // build never copies from outside the source into the disc: what leads out is said and left out.
    void linksOutOfTheSource() {
        const QString src = Fresh("linked-src");
        fixture::WriteSource(src);
        // A preface text or a song left out would stop the build as missing; here the warnings count.
        fixture::Write(src + "/disc.ini", "[Build]\nDrawMissingPictures=yes\nAllowMissing=yes\n");
        Link(FOutside + "/secret.txt", src + "/face.txt");
        Link(FOutside + "/page.htm", src + "/Property/w002.htm");
        Link(FOutside + "/secret.jpg", src + "/pictures/A0317T.jpg");
        Link(FOutside + "/secret.mid", src + "/music/main.mid");
        Link(FOutside + "/folder", src + "/Property/more");
        QVERIFY(QDir(src + "/cy").removeRecursively());
        Link(FOutside + "/folder", src + "/cy");
        const QString out = Fresh("linked-out");
        const TBuildReport r = BuildDisc(src, out);
        const QString joined = r.Warnings.join(u'\n');
        for (const char* name : {"face.txt", "Property/w002.htm", "Property/more", "pictures/A0317T.jpg",
                                 "music/main.mid", "cy"})
            QVERIFY2(joined.contains(QStringLiteral("%1 is left out: it leads outside the source").arg(name)),
                     qPrintable(joined));
        QCOMPARE(Holding(out, kSecret), QString());
        QVERIFY(!QFileInfo::exists(out + "/face.txt"));
        QVERIFY(!QFileInfo::exists(out + "/Property/more/inner.htm"));

        // The catalogue itself cannot be left out: the build stops, and leaves nothing behind.
        Link(FOutside + "/secret.txt", src + "/catalogue.csv");
        const QString failed = Fresh("linked-out-2");
        QVERIFY(Message([&] { BuildDisc(src, failed); }).contains(u"catalogue.csv: it leads outside"));
        QVERIFY(!QFileInfo::exists(failed));
        QCOMPARE(Leftovers(FWork.path(), "linked-out-2"), QStringList());
    }

    // A pipe in a file's place never makes the kit wait: each command ends, in a child that would be
    // ended after a minute, and says what it found.
    void pipesNeverBlock_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("said");
        QTest::newRow("build, catalogue.csv") << "build"
                                              << "catalogue.csv"
                                              << "catalogue.csv: it is not a regular file";
        QTest::newRow("build, specimens") << "build"
                                          << "art/specimens.csv"
                                          << "specimens.csv: it is not a regular file";
        QTest::newRow("build, disc.ini") << "build"
                                         << "disc.ini"
                                         << "disc.ini: it is not a regular file";
        QTest::newRow("build, a page") << "build"
                                       << "Property/w001.htm"
                                       << "Property/w001.htm is left out: it is not a regular file";
        QTest::newRow("build, a picture") << "build"
                                          << "pictures/A0317T.jpg"
                                          << "pictures/A0317T.jpg is left out: it is not a regular file";
        QTest::newRow("check, face.txt") << "check"
                                         << "face.txt"
                                         << "face.txt cannot be read: it is not a regular file";
        QTest::newRow("check, Color.ini") << "check"
                                          << "Color.ini"
                                          << "Color.ini cannot be read: it is not a regular file";
        QTest::newRow("extract, face.txt") << "extract"
                                           << "face.txt"
                                           << "face.txt is left out: it is not a regular file";
        QTest::newRow("extract, db.mdb") << "extract"
                                         << "db.mdb"
                                         << "db.mdb is left out: it is not a regular file";
    }
    void pipesNeverBlock() {
        QFETCH(QString, command);
        QFETCH(QString, file);
        QFETCH(QString, said);
        QString dir;
        if (command == "build") {
            dir = Fresh("pipe-src");
            fixture::WriteSource(dir);
        } else {
            dir = DiscCopy("pipe-disc");
        }
        Fifo(dir + "/" + file);
        const QString out = Fresh("pipe-out");
        const TRun r = Tool(command == "check" ? QStringList{command, dir} : QStringList{command, dir, out});
        QVERIFY2(r.Finished, "the kit waited on a pipe");
        const QString text = QString::fromUtf8(r.Err + r.Out);
        QVERIFY2(text.contains(said), qPrintable(text));
        QCOMPARE(Leftovers(FWork.path(), "pipe-out"), QStringList());
    }

    // A file of 3 GB is refused by its size, not read into memory; the command that needs it fails
    // cleanly, and extract keeps everything else.
    void hugeFilesAreRefused() {
        const qint64 huge = qint64(3) * 1024 * 1024 * 1024;
        const QString src = Fresh("huge-src");
        fixture::WriteSource(src);
        Sparse(src + "/catalogue.csv", huge);
        const QString out = Fresh("huge-out");
        const QString message = Message([&] { BuildDisc(src, out); });
        QVERIFY2(
            message.contains(u"catalogue.csv: it holds 3221225472 bytes, more than the 512 MiB the kit reads "
                             "of one file"),
            qPrintable(message));
        QCOMPARE(Leftovers(FWork.path(), "huge-out"), QStringList());

        const QString disc = DiscCopy("huge-disc");
        Sparse(disc + "/face.txt", huge);
        Sparse(disc + "/cy/x001.htm", huge);
        const QString source = Fresh("huge-source");
        const TExtractReport r = ExtractDisc(disc, source);
        const QString joined = r.Notes.join(u'\n');
        QVERIFY2(joined.contains(u"face.txt is left out: it holds 3221225472 bytes"), qPrintable(joined));
        QVERIFY2(joined.contains(u"cy/x001.htm is left out: it holds 3221225472 bytes"), qPrintable(joined));
        QCOMPARE(r.Records, 4);
        QVERIFY(QFileInfo::exists(source + "/author.txt"));
        QCOMPARE(Leftovers(FWork.path(), "huge-source"), QStringList());
    }

    // Resource names that are no file names as they stand (separators, one of 300 characters, names
    // that differ only there) each get a file of their own under extra/, mapped back to the name.
    void resourceNamesStayDistinct() {
        const QString disc = DiscCopy("names-disc");
        const QString longName = QStringLiteral("A") + QString(299, u'长');
        const QStringList names{"X/Y", "X\\Y", "X_Y", "X%2FY", longName, longName + "2", "..", "A~B"};
        QList<QPair<QString, QByteArray>> added;
        for (int i = 0; i < names.size(); ++i)
            added.append({names[i], EncodeJpeg(fixture::Plain(QSize(20 + i, 20), Qt::blue), 80)});
        SetPictures(disc + "/Part1.DLL", added);

        const QString source = Fresh("names-source");
        const TExtractReport r = ExtractDisc(disc, source);
        const QString map = source + "/extra/resource-names.csv";
        QVERIFY2(
            r.Notes.join(u'\n').contains(u"extra/resource-names.csv gives each file kept under extra/ its "
                                         "resource's name"),
            qPrintable(r.Notes.join(u'\n')));
        const QList<TCsvRow> rows = ParseCsv(QString::fromUtf8(Bytes(map)), "resource-names.csv");
        QHash<QString, QString> files; // resource name -> file
        for (const TCsvRow& row : rows.mid(1))
            files.insert(row.Fields[1], row.Fields[0]);
        QSet<QString> distinct;
        for (const auto& [name, bytes] : added) {
            QVERIFY2(files.contains(name), qPrintable(name));
            const QString file = files[name];
            distinct.insert(file);
            QCOMPARE(Bytes(source + "/" + file), bytes);
            for (const QString& part : file.split(u'/'))
                QVERIFY2(part.toUtf8().size() <= 255, qPrintable(part));
        }
        QCOMPARE(distinct.size(), names.size());
        QCOMPARE(files["X_Y"], QStringLiteral("extra/Part1.DLL/X_Y.jpg"));
        QCOMPARE(files["X/Y"], QStringLiteral("extra/Part1.DLL/X%2FY.jpg"));
        // The same disc gives the same names.
        const QString again = Fresh("names-source-2");
        ExtractDisc(disc, again);
        QCOMPARE(Bytes(again + "/extra/resource-names.csv"), Bytes(map));
    }

    // Names holding %1, %2, %4 and terminal escapes: the proof sheet's columns and check's findings
    // keep them as they are, and the terminal gets the escapes spelt out.
    void outsideTextStaysText() {
        const QString src = Fresh("percent-src");
        fixture::WriteSource(src);
        const QString name = QStringLiteral("甲%1%2%4乙\x1b]0;owned\x07");
        QString csv = QString::fromUtf8(Bytes(src + "/catalogue.csv"));
        csv.replace(QStringLiteral("人参,,"), QStringLiteral("\"%1\",5,").arg(name));
        fixture::Write(src + "/catalogue.csv", csv.toUtf8());
        QFile::remove(src + "/Property/w001.htm");
        const QString disc = Fresh("percent-disc");
        {
            const TRun r = Tool({"build", src, disc});
            QVERIFY2(r.Finished && r.Status == 0, r.Err.constData());
            QVERIFY2(!r.Err.contains('\x1b') && !r.Err.contains('\x07'), r.Err.constData());
            QVERIFY2(
                r.Err.contains("no annotation page Property/w001.htm for 甲%1%2%4乙\\x1b]0;owned\\x07 (the "
                               "fallback page will show)"),
                r.Err.constData());
        }
        fixture::Write(disc + "/Color.ini", "[HTML BackgroundColor]\nR=%1x\n");
        const TRun r = Tool({"check", disc});
        QVERIFY(r.Finished);
        QVERIFY2(!r.Out.contains('\x1b') && !r.Out.contains('\x07'), r.Out.constData());
        QVERIFY2(r.Out.contains(
                     "(甲%1%2%4乙\\x1b]0;owned\\x07): the annotation page Property/w001.htm is missing"),
                 r.Out.constData());
        QVERIFY2(r.Out.contains("Color.ini: R=%1x is not an integer (the program uses 224)"),
                 r.Out.constData());

        // The proof sheet: the name in its column, the category in its own.
        const QString sheet = FWork.filePath("percent.html");
        WriteProofSheet(disc, CheckDiscInDetail(disc), sheet);
        const QString html = QString::fromUtf8(Bytes(sheet));
        const QString shown = name.toHtmlEscaped();
        QVERIFY2(html.contains(QStringLiteral("<span class=\"name\">%1</span>").arg(shown)),
                 qPrintable(html));
        QVERIFY2(html.contains(QStringLiteral("alt=\"%1\"").arg(shown)), qPrintable(html));
        QVERIFY2(html.contains(u"<td>植物药材<br>根及根茎类</td>"), qPrintable(html));
    }

    // What reaches a terminal: every control that could move the cursor, retitle the window or turn
    // the text around is spelt out; everything else stays as it is.
    void terminalText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QStringLiteral("人参 Ginseng %1 \\ ~")
                               << QStringLiteral("人参 Ginseng %1 \\ ~");
        QTest::newRow("title") << QStringLiteral("\x1b]0;owned\x07") << QStringLiteral("\\x1b]0;owned\\x07");
        QTest::newRow("lines") << QStringLiteral("a\nb\rc\td") << QStringLiteral("a\\x0ab\\x0dc\\x09d");
        QTest::newRow("8-bit CSI and DEL")
            << QStringLiteral("\u009b2J\x7f") << QStringLiteral("\\x9b2J\\x7f");
        QTest::newRow("direction") << QStringLiteral("a\u202eb\u2066c")
                                   << QStringLiteral("a\\u{202e}b\\u{2066}c");
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QStringLiteral("\\u{d800}");
    }
    void terminalText() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(TerminalText(text), shown);
    }

    // A picture at the scan budget's edge: every scan costs a pass over its 4096 x 4096 pixels, and
    // the budget is 16 passes over 8192 x 8192, 64 of them. 64 scans pass build, check and the
    // program's load; 65 are refused by all three, in the same words.
    void scanBudgetEdge() {
        const int side = 4096;
        QCOMPARE(TJPEGImage::PixelBudget() * TJPEGImage::KPassesPerPixel / (qint64(side) * side), qint64(64));
        const QByteArray within = ManyScans(side, 64), beyond = ManyScans(side, 65);
        const QString refusal =
            QStringLiteral("JPEG image too large to decode (4096 x 4096 pixels in 65 scans)");

        // The program.
        QCOMPARE(TJPEGImage::Refusal(within), QString());
        TJPEGImage loaded;
        loaded.LoadFromStream(within);
        QVERIFY(loaded.ProgressiveEncoding());
        QCOMPARE(loaded.Image().size(), QSize(side, side));
        QCOMPARE(loaded.DecodeWarning(), QString());
        QCOMPARE(Message([&] { TJPEGImage().LoadFromStream(beyond); }), refusal);
        QCOMPARE(TJPEGImage::Refusal(beyond), refusal);

        // build.
        const QString src = Fresh("scans-src");
        fixture::WriteSource(src);
        QFile::remove(src + "/pictures/A0317T.jpg");
        fixture::Write(src + "/pictures/A0317T.jpg", within);
        const QString disc = Fresh("scans-disc");
        BuildDisc(src, disc);
        fixture::Write(src + "/pictures/A0317T.jpg", beyond);
        QCOMPARE(Message([&] { BuildDisc(src, Fresh("scans-disc-2")); }),
                 QStringLiteral("pictures/A0317T.jpg is not a sound JPEG image: ") + refusal);

        // check.
        QVERIFY2(CheckDisc(disc).filter(u"A0317T").isEmpty(), qPrintable(CheckDisc(disc).join(u'\n')));
        QString library;
        for (int i = 1; i <= 4 && library.isEmpty(); ++i) {
            const auto m = TResourceModule::Load(disc + QStringLiteral("/Part%1.DLL").arg(i));
            if (m && m->FindResource(u"jpeg", u"A0317T")) library = QStringLiteral("Part%1.DLL").arg(i);
        }
        QVERIFY(!library.isEmpty());
        SetPictures(disc + "/" + library, {{"A0317T", beyond}});
        const QStringList findings = CheckDisc(disc).filter(u"A0317T");
        QCOMPARE(findings.size(), 1);
        QVERIFY2(
            findings[0].endsWith(QStringLiteral("(三七): picture A0317T in %1 is not a valid JPEG image (%2)")
                                     .arg(library, refusal)),
            qPrintable(findings[0]));
    }
};

QTEST_MAIN(TestDiscHostile)
#include "tst_disc_hostile.moc"
