// The sample disc as the build made it (or as this test builds it when there is none): check finds
// nothing, every record's photograph and pages are there, and independent tools (mdb-export,
// wrestool) read the same catalogue and pictures that the sources hold.
#include "art/scenes.h"
#include "art/specimen.h"
#include "data/pictures.h"
#include "data/textpages.h"
#include "disc/build.h"
#include "disc/cataloguecsv.h"
#include "disc/check.h"
#include "disc/gbk.h"
#include "disc/unihan.h"
#include "platform/fs/contentpath.h"
#include "platform/pe/resourcemodule.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kSource = QStringLiteral(KESTROVA_SOURCE_DIR "/content");
const QString kTool = QStringLiteral(KESTROVA_BINARY_DIR "/bin/kestrova-disc");

// Returns what the program wrote to standard output; its standard error is not returned. If it
// cannot start or runs longer than two minutes, the text is "timed out" and exitCode stays
// untouched, which is why callers set it to -1 first.
QByteArray Run(const QString& program, const QStringList& args, int* exitCode = nullptr) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000)) return "timed out";
    if (exitCode) *exitCode = p.exitCode();
    return p.readAllStandardOutput();
}

QString Gbk(const QByteArray& bytes) {
    return QStringDecoder("GBK").decode(bytes);
}

// A file that is missing and one that is empty both give an empty array, so callers that need the
// file must check for content.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// The tests share the disc, the source rows and the stroke table, all set up in initTestCase. They
// only read the disc; whatever they write goes to temporary folders.
class TestSampleDisc : public QObject {
    Q_OBJECT
    QTemporaryDir FWork;
    // Either the disc folder of the build tree or a folder inside FWork, which is deleted together
    // with the test object.
    QString FDisc;
    QList<TCatalogueRow> FRows;
    TStrokeTable FStrokes;

private Q_SLOTS:
    // Qt Test runs this before the other slots and skips them if a check in it fails, so they can
    // rely on the shared members.
    void initTestCase() {
        FDisc = QStringLiteral(KESTROVA_BINARY_DIR "/disc");
        // The database file stands for a finished disc. When it exists the disc is used as it is,
        // so sources edited since then show up as differences in the tests below.
        if (!QFile::exists(FDisc + "/db.mdb")) {
            FDisc = FWork.filePath("disc");
            const TBuildReport r = BuildDisc(kSource, FDisc);
            QCOMPARE(r.Warnings, QStringList());
        }
        FRows = ReadCatalogueCsv(kSource + "/catalogue.csv");
        FStrokes = TStrokeTable::Load();
    }

    void checkFindsNothing() {
        QCOMPARE(CheckDisc(FDisc), QStringList());
        int code = -1;
        // The command must agree with the library call: nothing on standard output and exit code
        // 0.
        QCOMPARE(Run(kTool, {"check", FDisc}, &code), QByteArray());
        QCOMPARE(code, 0);
    }

    void checkCommandReportsAndFails() {
        QTemporaryDir dir;
        // Copies three files only, leaving a disc that lacks pages, libraries and music.
        for (const char* f : {"db.mdb", "Part1.DLL", "face.txt"})
            QFile::copy(FDisc + "/" + f, dir.filePath(QString::fromLatin1(f)));
        int code = -1;
        const QByteArray out = Run(kTool, {"check", dir.path()}, &code);
        QCOMPARE(code, 1);
        // The three messages concern different kinds of files, which shows that the check carries
        // on after its first finding.
        QVERIFY(out.contains("the annotation page Property/w001.htm is missing"));
        QVERIFY(out.contains("Part2.DLL is missing"));
        QVERIFY(out.contains("the music first.mid is missing\n"));
    }

    void catalogueCoversTheTextbook() {
        QVERIFY(FRows.size() >= 60 && FRows.size() <= 100);
        QSet<QString> minor, major, modules;
        for (const auto& r : FRows) {
            major.insert(r.Dl);
            minor.insert(r.Xl);
            // The picture's name is "A" plus the key, so key 0317T means A0317T; the library's
            // number is worked out from that name.
            modules.insert(PictureLibraryFileName(PictureLibraryIndex("A" + r.Tm)));
            QVERIFY2(QRegularExpression("^\\d{4}T$").match(r.Tm).hasMatch(), qPrintable(r.Tm));
            QVERIFY2(!r.Ld.isEmpty(), qPrintable(r.Ym));
        }
        for (const char* c : {"根及根茎类", "茎木类", "皮类", "叶类", "花类", "果实及种子类", "全草类",
                              "藻菌地衣类", "树脂类", "动物类", "矿物类"})
            QVERIFY2(minor.contains(QString::fromUtf8(c)), c);
        QCOMPARE(major.size(), 3);
        QCOMPARE(modules.size(), 4); // every library holds photographs
    }

    // Our reader and mdb-export both give back the source rows, with bh counted from Unihan.
    void catalogueReadBack() {
        // Holds the fields in the database's column order. The stroke count is computed from the
        // name rather than taken from the row, whose bh may be empty.
        QList<QStringList> expected;
        for (const auto& r : FRows)
            expected.append({QString::number(r.Id), r.Dl, r.Xl, r.Ym,
                             QString::number(FStrokes.NameStrokes(r.Ym)), r.Ld, r.Wm, r.Tm});

        const auto ours = ParseCsv(QString::fromUtf8(Run(kTool, {"catalogue", FDisc})), "catalogue");
        QCOMPARE(ours.size(), expected.size() + 1);
        QCOMPARE(ours[0].Fields, QStringList({"dl", "xl", "ym", "bh", "ld", "wm", "tm"}));
        // The kit's own listing has no id column, so the first expected field is dropped. Rows are
        // compared by position, in the order by id that ReadCatalogueCsv gives.
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(ours[i + 1].Fields, expected[i].mid(1));

        // A reader that shares no code with the kit, so a mistake made alike in its writer and its
        // reader would still show. This one lists the id too.
        const auto theirs =
            ParseCsv(QString::fromUtf8(Run("mdb-export", {FDisc + "/db.mdb", QStringLiteral("中药库")})),
                     "mdb-export");
        QCOMPARE(theirs.size(), expected.size() + 1);
        QCOMPARE(theirs[0].Fields, QStringList({"id", "dl", "xl", "ym", "bh", "ld", "wm", "tm"}));
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(theirs[i + 1].Fields, expected[i]);
        QCOMPARE(expected[0][4], QStringLiteral("10")); // 人参: 人 2 + 参 8
    }

    // wrestool finds each picture, byte for byte, in the library the program looks in, and nothing
    // else there.
    void librariesHoldWhatTheProgramLooksFor() {
        // Libraries are numbered 1 to 4 and this list from 0, hence the -1 below. The fixed
        // pictures all belong to the first library. Names are put in capitals to match those in
        // the extracted file names.
        QList<QSet<QString>> expected(4);
        for (const QString& n : art::FixedPictureNames())
            expected[0].insert(n.toUpper());
        for (const auto& r : FRows)
            expected[PictureLibraryIndex("A" + r.Tm) - 1].insert(("A" + r.Tm).toUpper());
        for (int i = 1; i <= 4; ++i) {
            const QString file = PictureLibraryFileName(i);
            const QString out = FWork.filePath("wrestool-" + file);
            QDir().mkpath(out);
            int code = -1;
            Run("wrestool", {"-x", "--raw", "-o", out, FDisc + "/" + file}, &code);
            QCOMPARE(code, 0);
            const auto module = TResourceModule::Load(FDisc + "/" + file);
            QSet<QString> found;
            for (const QString& f : QDir(out).entryList(QDir::Files)) {
                const QString prefix = file + "_JPEG_";
                // wrestool names its output after the library, the resource type, the name and the
                // language, here 0.
                QVERIFY2(f.startsWith(prefix) && f.endsWith("_0"), qPrintable(f));
                // Cuts off the prefix and the two characters of "_0". For Part1.DLL_JPEG_NAME_0
                // that is 21 - 15 - 2 = 4 characters: NAME.
                const QString name = f.mid(prefix.size(), f.size() - prefix.size() - 2);
                found.insert(name);
                QCOMPARE(ReadFile(out + "/" + f), module->FindResource(u"jpeg", name)->toByteArray());
            }
            // Comparing whole sets catches a picture that is missing as well as one that does not
            // belong in this library.
            QCOMPARE(found, expected[i - 1]);
        }
    }

    void picturesHaveTheirSizes() {
        const auto part1 = TResourceModule::Load(FDisc + "/Part1.DLL");
        QVERIFY(part1);
        for (const QString& n : art::FixedPictureNames()) {
            const auto bytes = part1->FindResource(u"jpeg", n);
            QVERIFY2(bytes, qPrintable(n));
            // Decodes the whole picture; if that fails the image is null and its size 0 x 0, so
            // broken data fails here too.
            QCOMPARE(QImage::fromData(*bytes, "JPEG").size(), art::FixedPictureSize(n));
        }
        for (const auto& r : FRows) {
            const QString name = "A" + r.Tm;
            // Goes the way from record to library by the picture's name, so a photograph stored in
            // the wrong library is not found.
            const auto lib =
                TResourceModule::Load(FDisc + "/" + PictureLibraryFileName(PictureLibraryIndex(name)));
            const auto bytes = lib->FindResource(u"jpeg", name);
            QVERIFY2(bytes, qPrintable(name));
            QCOMPARE(QImage::fromData(*bytes, "JPEG").size(), QSize(art::KPhotoWidth, art::KPhotoHeight));
        }
    }

    // Each record's two pages are its own, declared and written in GBK.
    void everyRecordHasItsPages() {
        for (const auto& r : FRows) {
            for (const QString& page : {"Property/" + r.Wm + ".htm", "cy/" + KeyPointsName(r.Wm) + ".htm"}) {
                const QByteArray bytes = ReadFile(FDisc + "/" + page);
                QVERIFY2(!bytes.isEmpty(), qPrintable(page));
                QCOMPARE(DeclaredCharset(bytes), QStringLiteral("gbk"));
                QVERIFY(IsValidGbk(bytes));
                // The heading must carry the record's own name, which catches pages that were
                // swapped or shared between records.
                QVERIFY2(Gbk(bytes).contains("<h1>" + r.Ym + "</h1>"), qPrintable(page));
            }
        }
        // These two pages belong to no record and must say that nothing is available yet.
        for (const char* fallback : {"sx.htm", "xz.htm"})
            QVERIFY(Gbk(ReadFile(FDisc + "/" + fallback)).contains(QStringLiteral("暂无")));
    }

    void textsAreGbkWithWindowsLineEnds() {
        for (const char* name : {"face.txt", "author.txt"}) {
            const QByteArray gbk = ReadFile(FDisc + "/" + name);
            QVERIFY(IsValidGbk(gbk));
            QString source = QString::fromUtf8(ReadFile(kSource + "/" + name));
            // Assumes sources with plain \n line ends: a \r\n already in them would turn into
            // \r\r\n here and the comparison would fail.
            source.replace("\n", "\r\n");
            QCOMPARE(Gbk(gbk), source);
        }
        QVERIFY(Gbk(ReadFile(FDisc + "/author.txt")).contains(QStringLiteral("Kestrova 团队")));
    }
};

QTEST_MAIN(TestSampleDisc)
#include "tst_sample_disc.moc"
