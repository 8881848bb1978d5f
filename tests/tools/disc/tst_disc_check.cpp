// `check` on a disc built from a small source: nothing on the sound disc, and for each planted fault
// exactly the findings it should give.
#include "disc/build.h"
#include "disc/check.h"
#include "discfixture.h"
#include "jpeg/jpegencoder.h"
#include "mdbwriter/mdbwriter.h"
#include "pewriter/pewriter.h"
#include "platform/pe/resourcemodule.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace {
using TFault = std::function<void(const QString& dir)>;

// Copies files under their relative paths, creating folders as needed; a folder without files is
// not recreated. Each test row damages such a copy, so the disc built once at the start serves all
// rows.
void CopyTree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + "/" + QDir(from).relativeFilePath(path);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(path, target);
    }
}

// Rewrites a library with `change` applied to its pictures.
void EditLibrary(const QString& path, const std::function<void(QList<QPair<QString, QByteArray>>&)>& change) {
    // Only the jpeg resources are read back, so a resource of another type would be lost in the
    // rewrite. If the module does not load, the check returns before the file is touched.
    QList<QPair<QString, QByteArray>> pictures;
    {
        // The module lives only inside this block and the picture bytes are copied out of it, so
        // the file is no longer in use when it is removed and written anew.
        const auto module = TResourceModule::Load(path);
        QVERIFY2(module, qPrintable(path));
        for (const TResourceInfo& r : module->Resources(u"jpeg"))
            pictures.append({r.Name, r.Data.toByteArray()});
    }
    change(pictures);
    QFile::remove(path);
    WriteResourceModule(path, pictures);
}

// Matches the name without regard to letter case. A name that is not there removes nothing, and
// the row then fails for want of its finding.
TFault WithoutPicture(const QString& library, const QString& name) {
    return [=](const QString& dir) {
        EditLibrary(dir + "/" + library, [&](auto& pictures) {
            pictures.removeIf([&](const auto& p) { return p.first.compare(name, Qt::CaseInsensitive) == 0; });
        });
    };
}

// The name must be spelt as on the disc. A file that is not there fails the test instead of
// leaving a disc without its fault.
TFault Remove(const QString& file) {
    return [=](const QString& dir) { QVERIFY2(QFile::remove(dir + "/" + file), qPrintable(file)); };
}

// Replaces the whole file, or creates it along with its folder.
TFault Put(const QString& file, const QByteArray& bytes) {
    return [=](const QString& dir) { fixture::Write(dir + "/" + file, bytes); };
}

// Applies the faults in the order given. The list is captured by value because it must outlive the
// data function that builds it.
TFault All(const QList<TFault>& faults) {
    return [=](const QString& dir) {
        for (const auto& f : faults)
            f(dir);
    };
}

// Values follow the column order id, dl, xl, ym, bh, ld, wm, tm. No finding here depends on ld, so
// it is a fixed "L".
QList<QVariant> Row(int id, const char* dl, const char* xl, const char* ym, int bh, const char* wm,
                    const char* tm) {
    return {id, QString::fromUtf8(dl), QString::fromUtf8(xl), QString::fromUtf8(ym),
            bh, QStringLiteral("L"),   QString::fromUtf8(wm), QString::fromUtf8(tm)};
}
} // namespace

// Lets a fault travel as a column of the test table. The macro has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(TFault)

class TestDiscCheck : public QObject {
    Q_OBJECT
    QTemporaryDir FWork;
    // Built once in initTestCase and only copied from afterwards; changing it would spoil every
    // later row.
    QString FDisc;

private Q_SLOTS:
    // Runs once before the other slots. The counts are checked here so that a change in the
    // fixture shows up as such and not as odd findings further down.
    void initTestCase() {
        fixture::WriteSource(FWork.filePath("src"));
        FDisc = FWork.filePath("disc");
        const TBuildReport r = BuildDisc(FWork.filePath("src"), FDisc);
        QCOMPARE(r.Warnings, QStringList());
        QCOMPARE(r.Records, 4);
        // Fifteen fixed pictures and one photograph for each of the four records. Drawn pictures
        // are counted too: 0617T and 0918T have no file in the source, which gives the 2 below.
        QCOMPARE(r.Pictures, 15 + 4);
        QCOMPARE(r.Drawn, 2);
    }

    // Each row pairs a fault with the complete list of findings it must give, in order. An empty
    // list means the change must go unnoticed.
    void findings_data() {
        QTest::addColumn<TFault>("fault");
        QTest::addColumn<QStringList>("findings");
        QTest::newRow("sound disc") << TFault([](const QString&) {}) << QStringList();
        // A library, a folder and a text are renamed by letter case alone; the check must find
        // them all the same.
        QTest::newRow("names in other case")
            << All({[](const QString& d) { QFile::rename(d + "/Part2.DLL", d + "/PART2.DLL"); },
                    [](const QString& d) { QDir().rename(d + "/Property", d + "/property"); },
                    [](const QString& d) { QFile::rename(d + "/face.txt", d + "/FACE.TXT"); }})
            << QStringList();
        QTest::newRow("photograph missing")
            << WithoutPicture("Part2.DLL", "A0317T")
            << QStringList{"record 2 (三七): picture A0317T is missing from Part2.DLL"};
        const QByteArray jpeg = EncodeJpeg(fixture::Plain(QSize(80, 60), Qt::red), 80);
        QTest::newRow("photograph damaged")
            << TFault([=](const QString& d) {
                   // Half of a valid JPEG keeps its start but breaks off early, so the decoder
                   // reports a premature end and not a wrong file type.
                   EditLibrary(d + "/Part4.DLL", [&](auto& pictures) {
                       for (auto& p : pictures)
                           if (p.first == "A0918T") p.second = jpeg.left(jpeg.size() / 2);
                   });
               })
            << QStringList{"record 4 (朱砂): picture A0918T in Part4.DLL is not a valid JPEG image "
                           "(Premature end of JPEG file)"};
        QTest::newRow("photograph not a JPEG")
            << TFault([](const QString& d) {
                   // The reported bytes 0x47 and 0x49 are the "G" and "I" that open this text.
                   EditLibrary(d + "/Part1.DLL", [&](auto& pictures) {
                       for (auto& p : pictures)
                           if (p.first == "A0007T") p.second = "GIF89a, not what it should be";
                   });
               })
            << QStringList{"record 1 (人参): picture A0007T in Part1.DLL is not a valid JPEG image (Not a "
                           "JPEG file: starts with 0x47 0x49)"};
        // The library gives one finding as a whole; record 3, whose photograph is routed to it,
        // gets none of its own.
        QTest::newRow("library missing")
            << Remove("Part3.DLL")
            << QStringList{
                   "Part3.DLL is missing or not a resource module: the photographs routed to it cannot show"};
        QTest::newRow("library 1 garbage")
            << Put("Part1.DLL", "MZ but nothing more")
            << QStringList{"Part1.DLL is missing or not a resource module: the program shows no pictures"};
        // The faults remove aend first, yet splash2 is reported first and in lower case: order and
        // spelling come from the check, not from the fault.
        QTest::newRow("fixed pictures missing")
            << All({WithoutPicture("Part1.DLL", "aend"), WithoutPicture("Part1.DLL", "Splash2")})
            << QStringList{"fixed picture: picture splash2 is missing from Part1.DLL",
                           "fixed picture: picture aend is missing from Part1.DLL"};
        // Both names derive from wm: the annotation page uses it as it is, the key-points page has
        // x in place of its w, so W004 leads to x004.
        QTest::newRow("pages missing")
            << All({Remove("Property/w001.htm"), Remove("cy/x004.htm")})
            << QStringList{
                   "record 1 (人参): the annotation page Property/w001.htm is missing (the fallback page "
                   "shows)",
                   "record 4 (朱砂): the key-points page cy/x004.htm is missing (the fallback page shows)"};
        QTest::newRow("page not GBK")
            << Put("Property/w002.htm", "<html><head><meta charset=gbk></head>\n<p>\xFF\xFF</p>\n")
            << QStringList{
                   "record 2 (三七): the annotation page Property/w002.htm is not valid GBK (line 2)"};
        QTest::newRow("fallback missing")
            << Remove("xz.htm") << QStringList{"the fallback page xz.htm is missing"};
        QTest::newRow("texts") << All({Put("face.txt", "\xD0\xF2\xFF\xFF"), Remove("author.txt")})
                               << QStringList{"face.txt is not valid GBK (line 1)",
                                              "author.txt is missing: the preface shows the file error"};
        QTest::newRow("music") << All({Remove("main.mid"), Put("end.mid", "RIFF...."), Remove("chimes.wav")})
                               << QStringList{
                                      "the music main.mid is missing", "the music end.mid is not a MIDI file",
                                      "chimes.wav is missing: the program plays its default sound instead"};
        // The finding names the value the program really uses. Numbers out of range keep their low
        // byte: 300 - 256 = 44, and -1 becomes 255. Text that is no number falls back to the
        // default, here 169 for G.
        QTest::newRow("colour") << Put("Color.ini", "[HTML BackgroundColor]\nR=300\nG=abc\nB=-1\n")
                                << QStringList{"Color.ini: R=300 is outside 0 to 255 (the program uses 44)",
                                               "Color.ini: G=abc is not an integer (the program uses 169)",
                                               "Color.ini: B=-1 is outside 0 to 255 (the program uses 255)"};
        // Both notations are integers in range, 240 and 16, and the absent B gives no finding
        // either.
        QTest::newRow("colour in hexadecimal is fine")
            << Put("Color.ini", "[HTML BackgroundColor]\nR=$F0\nG=0x10\n") << QStringList();
        // Record 2 stands between records 1 and 3 of the same minor category, which splits that
        // category. Its bh is 9, while 肉桂 has 6 + 10 = 16 strokes; the other rows carry correct
        // counts, such as 2 + 8 = 10 for 人参.
        QTest::newRow("catalogue faults") << TFault([](const QString& d) {
            QFile::remove(d + "/db.mdb");
            WriteCatalogueMdb(d + "/db.mdb", {Row(1, "植物药材", "根及根茎类", "人参", 10, "w001", "0007T"),
                                              Row(2, "植物药材", "皮类", "肉桂", 9, "w003", "0617T"),
                                              Row(3, "植物药材", "根及根茎类", "三七", 5, "w002", "0317T"),
                                              Row(4, "矿物药材", "矿物类", "朱砂", 15, "W004", "0918T")});
        })
                                          << QStringList{
                                                 "record 3 (三七): minor category \"根及根茎类\" comes back "
                                                 "after other records; the tree shows it twice",
                                                 "record 2 (肉桂): bh is \"9\" but the name has 16 strokes; "
                                                 "the stroke search will not find it"};
        // The file exists but is no database, so the finding quotes the program's own message. A
        // missing file, in the next row, gives a different finding.
        QTest::newRow("database garbage")
            << Put("db.mdb", QByteArray(8192, 'x'))
            << QStringList{
                   QString::fromUtf8("db.mdb cannot be opened as a database: the program shows "
                                     "\"不能连接上《Kestrova》的数据库，请确定\"DB.MDB\"在当前目前中！\"")};
        QTest::newRow("database missing")
            << Remove("db.mdb")
            << QStringList{"db.mdb is missing: the program starts with an empty catalogue"};
    }
    // Works on a fresh copy for each row, so faults never add up across rows.
    void findings() {
        QFETCH(TFault, fault);
        QFETCH(QStringList, findings);
        QTemporaryDir dir;
        CopyTree(FDisc, dir.path());
        fault(dir.path());
        // A failed check inside a fault returns only from that fault, so the test has to stop here
        // itself; otherwise it would go on to compare findings for a disc that was not damaged as
        // planned.
        if (QTest::currentTestFailed()) return;
        QCOMPARE(CheckDisc(dir.path()), findings);
    }

    // A path that does not exist gives a single finding, not one for each file that would be
    // absent.
    void notAFolder() { QCOMPARE(CheckDisc(FWork.filePath("nothing")).size(), 1); }
};

QTEST_MAIN(TestDiscCheck)
#include "tst_disc_check.moc"
