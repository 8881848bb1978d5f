// extract and build again: the sample disc and a disc with planted oddities come back reading the
// same in the program's own readers; what cannot be carried over is said and kept in extra/; the
// disc itself is never changed and a folder in use is never written into.
#include "disc/build.h"
#include "disc/check.h"
#include "disc/extract.h"
#include "discfixture.h"
#include "discview.h"
#include "jpeg/jpegencoder.h"
#include "mdbwriter/mdbwriter.h"
#include "pewriter/pewriter.h"
#include "platform/errors/exception.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {
// Only used when the build directory holds no finished disc to test with.
const QString kSource = QStringLiteral(KESTROVA_SOURCE_DIR "/content");

// Every file under `dir` with its digest, to see that nothing changed.
QMap<QString, QByteArray> Tree(const QString& dir) {
    // Keys are relative paths, so a renamed file shows as well as a changed one. Hidden files are
    // included; empty folders, times and permissions are not.
    QMap<QString, QByteArray> out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out.insert(QDir(dir).relativeFilePath(path),
                   QCryptographicHash::hash(discview::Bytes(path), QCryptographicHash::Sha256));
    }
    return out;
}

// Reads the library's jpeg pictures, appends the new ones and writes the file again. The module
// goes out of scope before the file is removed, and the names are not checked for duplicates.
void AddPictures(const QString& path, const QList<QPair<QString, QByteArray>>& more) {
    QList<QPair<QString, QByteArray>> pictures;
    {
        const auto module = TResourceModule::Load(path);
        QVERIFY2(module, qPrintable(path));
        for (const TResourceInfo& r : module->Resources(u"jpeg"))
            pictures.append({r.Name, r.Data.toByteArray()});
    }
    pictures += more;
    QFile::remove(path);
    WriteResourceModule(path, pictures);
}

// Returns an empty text when nothing is thrown, so comparing with the expected message also fails
// if the refusal does not come. Exceptions of other types pass through.
QString Message(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return {};
}
} // namespace

class TestDiscExtract : public QObject {
    Q_OBJECT
    QTemporaryDir FWork;

private Q_SLOTS:
    void sampleDiscRoundTrip() {
        QString disc = QStringLiteral(KESTROVA_BINARY_DIR "/disc");
        // Takes the disc the build has already made if there is one, since building the full
        // content again takes longer; otherwise builds it in the temporary folder.
        if (!QFile::exists(disc + "/db.mdb")) {
            disc = FWork.filePath("sample");
            BuildDisc(kSource, disc);
        }
        // Taken before the extraction, so that the last check of this test can show the disc was
        // left as it was.
        const auto before = Tree(disc);
        const QString source = FWork.filePath("sample-source");
        const TExtractReport r = ExtractDisc(disc, source);
        // A disc the kit built must go back without a remark. That is also why no extra folder may
        // exist below.
        QCOMPARE(r.Notes, QStringList());
        QVERIFY(r.Records > 50);
        QVERIFY(!QFileInfo::exists(source + "/extra"));
        const QString again = FWork.filePath("sample-again");
        const TBuildReport b = BuildDisc(source, again);
        QCOMPARE(b.Warnings, QStringList());
        // Pictures that were drawn for the first disc come back from the extraction as picture
        // files, so the second build has nothing left to draw.
        QCOMPARE(b.Drawn, 0);
        // Each view holds its own copies of the bytes, so it does not matter that the second read
        // opens the picture libraries of another folder.
        discview::Compare(discview::Read(again), discview::Read(disc));
        QCOMPARE(Tree(disc), before);
    }

    // Oddities: a picture no record uses, one in a library never looked in for its name, a page no
    // record names, a page in Big5 among GBK pages, a file the kit does not know; a library and a
    // folder named in other letter cases.
    void odditiesListedAndKept() {
        const QString src = FWork.filePath("odd-src"), disc = FWork.filePath("odd");
        fixture::WriteSource(src);
        BuildDisc(src, disc);
        // Size and colour differ between the two pictures, so a mix-up in extra/ would show in the
        // byte comparisons below.
        const QByteArray unused = EncodeJpeg(fixture::Plain(QSize(40, 30), Qt::red), 80);
        const QByteArray astray = EncodeJpeg(fixture::Plain(QSize(30, 40), Qt::blue), 80);
        // The first name belongs in Part2.DLL, like A0317T, but no record has the number 0400T.
        // The second lies in a library that its name does not lead to, so the program could not
        // find it even if a record named it.
        AddPictures(disc + "/Part2.DLL", {{"A0400T", unused}});
        AddPictures(disc + "/Part1.DLL", {{"A0700T", astray}});
        QVERIFY(QFile::rename(disc + "/Part3.DLL", disc + "/part3.dll"));
        QVERIFY(QFile::rename(disc + "/Property", disc + "/PROPERTY"));
        const QByteArray orphan = "<html><head><meta charset=gbk></head><body>orphan</body></html>";
        fixture::Write(disc + "/PROPERTY/w099.htm", orphan);
        // This takes the place of record 2's key-points page, so unlike the orphan page it is in
        // use and has to survive the round trip.
        const QByteArray big5 = QStringEncoder("Big5").encode(
            QStringLiteral("<html><head><meta charset=\"big5\"><title>三七</title></head><body>三七 "
                           "鑑別要點</body></html>"));
        fixture::Write(disc + "/cy/x002.htm", big5);
        fixture::Write(disc + "/readme.txt", "about this disc\n");
        const auto before = Tree(disc);
        // Read after all oddities are planted and before extracting: this is what the rebuilt disc
        // is measured against.
        const discview::TView original = discview::Read(disc);

        const QString source = FWork.filePath("odd-source");
        const TExtractReport r = ExtractDisc(disc, source);
        // The order counts: pictures come first, then pages, then the unknown file. Paths keep the
        // disc's own spelling, as in PROPERTY.
        const QStringList expected{
            "Part1.DLL: the picture A0700T lies in a library the program never looks in for that name; kept "
            "as extra/Part1.DLL/A0700T.jpg",
            "Part2.DLL: the picture A0400T is used by no record; kept as extra/Part2.DLL/A0400T.jpg",
            "PROPERTY/w099.htm is a page no record names; kept as extra/PROPERTY/w099.htm",
            "cy/x002.htm is in big5, the other pages in gbk: converted, and written in big5 again by the "
            "build; the original kept as extra/cy/x002.htm",
            "readme.txt is no part of a disc the kit builds; kept as extra/readme.txt"};
        QCOMPARE(r.Notes, expected);
        // What is kept aside must equal the original byte for byte, the Big5 page included,
        // although a converted copy of it also goes into the source.
        QCOMPARE(discview::Bytes(source + "/extra/Part1.DLL/A0700T.jpg"), astray);
        QCOMPARE(discview::Bytes(source + "/extra/Part2.DLL/A0400T.jpg"), unused);
        QCOMPARE(discview::Bytes(source + "/extra/PROPERTY/w099.htm"), orphan);
        QCOMPARE(discview::Bytes(source + "/extra/cy/x002.htm"), big5);
        QCOMPARE(discview::Bytes(source + "/extra/readme.txt"), QByteArray("about this disc\n"));
        // The source page is UTF-8 and says so.
        QVERIFY(discview::Bytes(source + "/cy/x002.htm").contains("charset=\"utf-8\""));
        // Finding the characters after decoding as UTF-8 shows that the text itself was converted,
        // not just the declaration.
        QVERIFY(QString::fromUtf8(discview::Bytes(source + "/cy/x002.htm")).contains("鑑別要點"));
        QCOMPARE(Tree(disc), before);

        const QString again = FWork.filePath("odd-again");
        BuildDisc(source, again);
        discview::TView expectedView = original;
        // Files in extra/ are not built back into the disc, so these two pictures are gone from
        // it. The orphan page and the readme need no such removal, because the view never looks
        // them up.
        expectedView.remove("Part1.DLL A0700T");
        expectedView.remove("Part2.DLL A0400T");
        discview::Compare(discview::Read(again), expectedView);
        // The source page says utf-8, so the build must have put the original encoding back; equal
        // text in the two views could not show that by itself.
        QCOMPARE(DeclaredCharsetAsWritten(discview::Bytes(again + "/cy/x002.htm")), QStringLiteral("big5"));
    }

    // Ids that are not distinct are numbered in the program's order (the database kept aside).
    void catalogueOddities() {
        const QString disc = FWork.filePath("cat");
        QVERIFY(QDir().mkpath(disc));
        WriteCatalogueMdb(disc + "/db.mdb", {{5, "植物", "根类", "人参", 10, "L", "w1", "0001T"},
                                             {5, "植物", "皮类", "肉桂", 10, "L", "w2", "0002T"},
                                             {7, "植物", "根类", "三七", 5, "L", "w3", "0003T"}});
        const QString source = FWork.filePath("cat-source");
        const TExtractReport r = ExtractDisc(disc, source);
        QCOMPARE(r.Notes.value(0),
                 QStringLiteral("db.mdb: the ids are not distinct whole numbers; the rows are "
                                "numbered 1 to 3 in the program's order, and the database is "
                                "kept as extra/db.mdb"));
        const QByteArray csv = discview::Bytes(source + "/catalogue.csv");
        QVERIFY2(csv.startsWith("id,dl,xl,ym,bh,ld,wm,tm\n1,植物,根类,人参,10,L,w1,0001T\n2,"),
                 csv.constData());
        QCOMPARE(discview::Bytes(source + "/extra/db.mdb"), discview::Bytes(disc + "/db.mdb"));
    }

    // A catalogue a new source would not have, which the program reads all the same: a record
    // without a picture key, a Latin name, a name or a page stem, a picture key no library can be
    // told from, a category whose run another splits, a name twice. Each comes back through disc.ini, and
    // check still reports them.
    void oddCatalogueRoundTrip() {
        const QString src = FWork.filePath("oddcat-src"), disc = FWork.filePath("oddcat");
        fixture::WriteSource(src);
        BuildDisc(src, disc);
        QFile::remove(disc + "/db.mdb");
        WriteCatalogueMdb(disc + "/db.mdb",
                          {{1, "植物药材", "根及根茎类", "人参", 10, "Ginseng Radix", "w001", "0007T"},
                           {2, "植物药材", "根及根茎类", "三七", 5, "", "w002", ""},
                           {3, "植物药材", "皮类", "肉桂", 16, "Cinnamomi Cortex", "w003", "0617T"},
                           {4, "植物药材", "根及根茎类", "人参", 10, "Ginseng Radix", "w001", "0007T"},
                           {5, "矿物药材", "矿物类", "", 0, "", "", "0918T"},
                           {6, "矿物药材", "矿物类", "雄黄", 0, "Realgar", "w005", "X12T"}});
        const discview::TView original = discview::Read(disc);
        QVERIFY(original.value("row 2").endsWith("|三七|5||w002|"));

        const QString source = FWork.filePath("oddcat-source");
        const TExtractReport r = ExtractDisc(disc, source);
        // The photograph of 三七 and the pages of 朱砂 are now used by no record; nothing else is left.
        QCOMPARE(
            r.Notes,
            QStringList(
                {"Part2.DLL: the picture A0317T is used by no record; kept as extra/Part2.DLL/A0317T.jpg",
                 "Property/W004.htm is a page no record names; kept as extra/Property/W004.htm",
                 "cy/x004.htm is a page no record names; kept as extra/cy/x004.htm"}));
        const QString ini = QString::fromUtf8(discview::Bytes(source + "/disc.ini"));
        for (const char* key :
             {"EmptyPictureKeys=yes", "EmptyNames=yes", "EmptyPageStems=yes", "SplitCategories=yes"})
            QVERIFY2(ini.contains(QLatin1String(key)), key);
        QVERIFY(!ini.contains("AllowMissing"));

        const QString again = FWork.filePath("oddcat-again");
        const TBuildReport b = BuildDisc(source, again);
        QVERIFY(!b.Warnings.isEmpty()); // the photograph and pages the records lack
        discview::TView expected = original;
        expected.remove("Part2.DLL A0317T");
        discview::Compare(discview::Read(again), expected);
        const QStringList findings = CheckDisc(again);
        QVERIFY2(findings.contains(
                     "record 4 (人参): minor category \"根及根茎类\" comes back after other records; "
                     "the tree shows it twice"),
                 qPrintable(findings.join('\n')));
        for (const char* finding :
             {"record 2 (三七): the picture key (tm) is empty", "record 5 (): the name (ym) is empty",
              "record 5 (): the annotation page Property/.htm is missing (the fallback page shows)"})
            QVERIFY2(findings.contains(QString::fromUtf8(finding)), finding);
        QCOMPARE(findings, CheckDisc(disc));

        // Without the keys the build refuses, naming the key that allows each.
        fixture::Write(source + "/disc.ini",
                       "[Build]\nEmptyPictureKeys=yes\nEmptyNames=yes\nEmptyPageStems=yes\n");
        QVERIFY(Message([&] {
                    BuildDisc(source, FWork.filePath("oddcat-refused"));
                }).endsWith("(or SplitCategories=yes in disc.ini)"));
    }

    // A damaged disc is carried over as far as it goes: what is damaged is said and kept aside.
    void damagedDiscs_data() {
        // Each row overwrites one file of a sound disc. The note is only the expected beginning,
        // so the database row can stop before the message that the program shows.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("note");
        QTest::newRow("database") << "db.mdb" << QByteArray("not a database")
                                  << "db.mdb cannot be opened as a database (the program shows";
        QTest::newRow("library") << "Part2.DLL" << QByteArray("MZ but nothing more")
                                 << "Part2.DLL is not a resource module; kept as extra/Part2.DLL";
        QTest::newRow("text")
            << "face.txt" << QByteArray("\x81\x20 broken\r\n")
            << "face.txt cannot be carried over (not valid GBK, line 1); kept as extra/face.txt";
        QTest::newRow("page") << "Property/w001.htm" << QByteArray("<meta charset=gbk><p>\xFF\xFF</p>")
                              << "Property/w001.htm cannot be read as gbk; kept as extra/Property/w001.htm";
        // The encoding name is unknown, so the note repeats it as the page declares it.
        QTest::newRow("charset") << "cy/x001.htm" << QByteArray("<meta charset=klingon><p>a</p>")
                                 << "cy/x001.htm cannot be read as klingon; kept as extra/cy/x001.htm";
        QTest::newRow("music") << "main.mid" << QByteArray("RIFF")
                               << "main.mid is not a MIDI file; kept as extra/main.mid";
        // The number is readable but out of range. Carrying it into the source would make the next
        // build fail, so the file goes to extra/ instead.
        QTest::newRow("colour")
            << "Color.ini" << QByteArray("[HTML BackgroundColor]\nR=300\n")
            << "Color.ini: R=300 is no colour value 0 to 255, which the build refuses; kept "
               "as extra/Color.ini";
    }
    void damagedDiscs() {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, note);
        const QString src = FWork.filePath("dmg-src"), disc = FWork.filePath("dmg");
        // The source is the same for all rows and written once, while disc and extracted source
        // are removed and made anew, so damage from one row cannot reach the next and extract
        // finds an empty place.
        if (!QFileInfo::exists(src)) fixture::WriteSource(src);
        QDir(disc).removeRecursively();
        BuildDisc(src, disc);
        fixture::Write(disc + "/" + file, bytes);
        const QString source = FWork.filePath("dmg-source");
        QDir(source).removeRecursively();
        const TExtractReport r = ExtractDisc(disc, source);
        // Without a catalogue every photograph and page is one no record uses.
        QVERIFY2(r.Notes.value(0).startsWith(note) && (r.Notes.size() == 1 || file == "db.mdb"),
                 qPrintable(r.Notes.join('\n')));
        // The damaged file must be kept exactly as it was, not in a repaired or shortened form.
        QCOMPARE(discview::Bytes(source + "/extra/" + file), bytes);
        // What is left builds.
        QDir(FWork.filePath("dmg-again")).removeRecursively();
        // The result is not inspected; the point is that the build accepts the source, as an
        // exception from it would fail the row.
        BuildDisc(source, FWork.filePath("dmg-again"));
    }

    void refusals() {
        const QString src = FWork.filePath("ref-src"), disc = FWork.filePath("ref");
        fixture::WriteSource(src);
        BuildDisc(src, disc);
        const auto before = Tree(disc);
        const QString busy = FWork.filePath("busy");
        fixture::Write(busy + "/notes.txt", "mine");
        QCOMPARE(Message([&] { ExtractDisc(disc, busy); }),
                 busy + " is not empty; extract writes only into a new or empty folder");
        QCOMPARE(discview::Bytes(busy + "/notes.txt"), QByteArray("mine"));
        QCOMPARE(Message([&] { ExtractDisc(disc, disc + "/src"); }),
                 QStringLiteral("the source folder must lie outside the disc"));
        QCOMPARE(Message([&] { ExtractDisc(src + "/catalogue.csv", FWork.filePath("x")); }),
                 src + "/catalogue.csv is not a folder");
        QCOMPARE(Tree(disc), before);
        // A pipe in a page's place is said and left out, not waited on.
        QCOMPARE(mkfifo(QFile::encodeName(disc + "/Property/w009.htm").constData(), 0600), 0);
        const TExtractReport piped = ExtractDisc(disc, FWork.filePath("piped"));
        QCOMPARE(piped.Notes, QStringList({"Property/w009.htm is left out: it is not a regular file"}));
        QFile::remove(disc + "/Property/w009.htm");
        // An empty folder is taken.
        QVERIFY(QDir().mkpath(FWork.filePath("empty")));
        QCOMPARE(ExtractDisc(disc, FWork.filePath("empty")).Records, 4);
        QVERIFY(QFileInfo::exists(FWork.filePath("empty/catalogue.csv")));
    }
};

QTEST_MAIN(TestDiscExtract)
#include "tst_disc_extract.moc"
