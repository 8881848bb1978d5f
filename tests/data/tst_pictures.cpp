// The picture libraries of the data module: the routing rule, LoadResourcePicture's effects and
// errors, and the start-up messages about missing libraries.
#include "data/datamod.h"
#include "data/pictures.h"
#include "jpeg/jpegencoder.h"
#include "pewriter/pewriter.h"
#include "pewriter/picturelibraries.h"
#include "platform/errors/boxes.h"
#include "platform/errors/exception.h"
#include "platform/graphics/jpegimage.h"
#include "platform/pe/resourcemodule.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Compared as a whole in libraryOneMissing; its lower-case "dll" is also what LibraryBoxes looks
// for.
const QString CannotOpen = QStringLiteral("不能打开《Kestrova》的支持文件“Part*.dll”!");

QByteArray Jpeg(int w, int h) {
    // Size and colour depend only on the arguments, so tests call this again with the same numbers
    // to get the expected bytes.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(w % 256, h % 256, 99));
    return EncodeJpeg(img, 80);
}

// The picture's width tells which fixture it holds.
int HeldWidth(const TPicture& p) {
    // Zero stands for an empty picture and cannot be mistaken for a picture made here, as they are
    // all wider.
    return p.Empty() ? 0 : p.Width();
}
} // namespace

// The loaded libraries are reached through free functions and outlive a single test, so each test
// that loads pictures first opens its own disc, either directly or through DataModuleCreate. The
// message boxes are collected in one list that is emptied between tests.
class TestPictures : public QObject {
    Q_OBJECT
    QList<TMessageBoxCall> boxes;

    // The boxes about the libraries, leaving out the database's.
    QList<TMessageBoxCall> LibraryBoxes() const {
        QList<TMessageBoxCall> mine = boxes;
        mine.removeIf([](const TMessageBoxCall& c) { return !c.Text.contains(u"dll"); });
        return mine;
    }

    // A disc whose every picture has a width of its own.
    QString MakeDisc(QTemporaryDir& dir, const QMap<QString, QByteArray>& pictures) {
        // The writer sorts the pictures into modules by the routing rule and creates a module even
        // when no picture goes there: discCommands can delete Part2.DLL although its disc has
        // nothing for it. The folder disappears with the caller's QTemporaryDir.
        WritePictureLibraries(dir.path(), pictures);
        return dir.path();
    }

private Q_SLOTS:
    void initTestCase() {
        // Answering Ok here keeps a message from waiting for a user and records it for the checks.
        SetMessageBoxHandler([this](const TMessageBoxCall& c) {
            boxes << c;
            return TMsgResult::Ok;
        });
    }
    // Qt Test calls this before each test function and again before each data row, so boxes.last()
    // cannot pick up a message from an earlier row.
    void init() { boxes.clear(); }

    void routing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("library"); // 0: the conversion error
        QTest::addColumn<QString>("error");
        // A number counts only between a capital A and a capital T; other names go to library 1.
        // The rows sit on both sides of each limit: 309 and 310, 609 and 610, 910 and 911. In
        // A$3E8T the text $3E8 is 1000, hence library 4, and 0x1F is 31, hence library 1.
        const QList<std::pair<const char*, int>> rows = {
            {"A0309T", 1},
            {"A0310T", 2},
            {"A0609T", 2},
            {"A0610T", 3},
            {"A0910T", 3},
            {"A0911T", 4},
            {"A1234T", 4},
            {"A12345T", 4},
            {"a0500t", 1},
            {"A0500t", 1},
            {"a0500T", 1},
            {"A1", 1},
            {"A5", 1},
            {"aend", 1},
            {"author", 1},
            {"A", 1},
            {"splash2", 1},
            // The integer rules of the INI reader: blanks, signs and hexadecimal count.
            {"A-700T", 1},
            {"A$3E8T", 4},
            {"A0x1FT", 1},
            {"A 700T", 3}};
        for (const auto& [name, library] : rows)
            QTest::newRow(name) << QString(name) << library << QString();
        // The quoted texts show which characters are read as the number: up to four after the A.
        // A12T is too short, so its final T falls into the number, whereas A12.5T gives exactly
        // 12.5.
        QTest::newRow("AT") << "AT" << 0 << "'T' is not a valid integer value";
        QTest::newRow("A12T") << "A12T" << 0 << "'12T' is not a valid integer value";
        QTest::newRow("A12.5T") << "A12.5T" << 0 << "'12.5' is not a valid integer value";
    }
    void routing() {
        QFETCH(QString, name);
        QFETCH(int, library);
        QFETCH(QString, error);
        if (library) {
            QCOMPARE(PictureLibraryIndex(name), library);
            return;
        }
        try {
            PictureLibraryIndex(name);
            // Reached only if the name was accepted; the row then fails instead of passing without
            // a comparison.
            QFAIL("no error");
        } catch (const Exception& e) {
            QCOMPARE(e.Message(), error);
        }
    }

    void loadsFromTheRoutedLibrary() {
        QTemporaryDir dir;
        // Each picture sits only in the library the rule picks, with a width of its own.
        MakeDisc(dir, {{"splash2", Jpeg(11, 5)},
                       {"A0309T", Jpeg(12, 5)},
                       {"A0310T", Jpeg(13, 5)},
                       {"A0700T", Jpeg(14, 5)},
                       {"A0911T", Jpeg(15, 5)},
                       {"A12345T", Jpeg(16, 5)},
                       {"A", Jpeg(17, 5)},
                       {"a0500t", Jpeg(18, 5)}});
        QVERIFY(OpenPictureLibraries(dir.path()));
        for (int i = 1; i <= 4; ++i)
            QVERIFY(PictureLibrary(i));
        // A0911T and A12345T are the two pictures routed to library 4.
        QCOMPARE(PictureLibrary(4)->Resources(u"jpeg").size(), 2);
        // Case matters for the routing but not for the search inside a library. A0500t ends in a
        // lower-case t, goes to library 1 and there finds the picture stored as a0500t.
        const QList<std::pair<QString, int>> loads = {
            {"splash2", 11}, {"Splash2", 11}, {"SPLASH2", 11}, {"A0309T", 12}, {"A0310T", 13}, {"A0700T", 14},
            {"A0911T", 15},  {"A12345T", 16}, {"A", 17},       {"a0500t", 18}, {"A0500t", 18}};
        for (const auto& [name, width] : loads) {
            TPicture p;
            LoadResourcePicture(name, &p);
            QCOMPARE(HeldWidth(p), width);
            // The width has already been read at this point, so the Decoded check below also
            // proves that asking for the size does not decode the picture.
            auto* jpeg = dynamic_cast<TJPEGImage*>(p.Graphic());
            QVERIFY(jpeg);
            QVERIFY(!jpeg->Decoded()); // decoded when first drawn
        }
    }

    void failuresLeaveTheTarget_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");
        QTest::newRow("not in the library") << "A0309T"
                                            << "Resource A0309T not found";
        // The disc does hold A0700T, but in library 3. The lower-case t sends this name to library
        // 1, which has no such picture, and no other library is tried.
        QTest::newRow("a lower-case t stays in library 1") << "A0700t"
                                                           << "Resource A0700t not found";
        QTest::newRow("A without a picture") << "A"
                                             << "Resource A not found";
        QTest::newRow("AT") << "AT"
                            << "'T' is not a valid integer value";
        // The two bytes in the message are the letters B and M that begin the stored data.
        QTest::newRow("not JPEG bytes") << "bgImage"
                                        << "Not a JPEG file: starts with 0x42 0x4d";
        QTest::newRow("zero bytes") << "aend"
                                    << "Empty input file";
        QTest::newRow("too large") << "A4"
                                   << "JPEG image too large to decode (65500 x 65500 pixels)";
    }
    void failuresLeaveTheTarget() {
        QFETCH(QString, name);
        QFETCH(QString, error);
        QTemporaryDir dir;
        QByteArray huge = Jpeg(8, 8);
        // FF C0 marks the baseline frame header. After it come two bytes of length and one of
        // precision, then the height at offsets 5 and 6 and the width at 7 and 8, high byte first.
        // FF DC is 65500, so a tiny file claims a huge picture.
        const qsizetype sof = huge.indexOf(QByteArray("\xFF\xC0", 2));
        huge[sof + 5] = huge[sof + 7] = char(0xFF);
        huge[sof + 6] = huge[sof + 8] = char(0xDC);
        MakeDisc(dir, {{"A0700T", Jpeg(20, 4)}, {"bgImage", "BM not a jpeg"}, {"aend", ""}, {"A4", huge}});
        QVERIFY(OpenPictureLibraries(dir.path()));
        TPicture p;
        LoadResourcePicture("A0700T", &p);
        int changes = 0;
        // Connected after the first load, so the counter sees only what the failing load does.
        connect(&p, &TPicture::OnChange, [&] { ++changes; });
        try {
            LoadResourcePicture(name, &p);
            QFAIL("no error");
        } catch (const Exception& e) {
            QCOMPARE(e.Message(), error);
        }
        // A failed load must keep the old picture and send no change signal, so whatever displays
        // it has no reason to repaint.
        QCOMPARE(HeldWidth(p), 20);
        QCOMPARE(changes, 0);
    }

    // Without Part3.DLL nothing is reported at start-up, and its pictures change nothing.
    void missingLibraryThreeIsSilent() {
        QTemporaryDir dir;
        MakeDisc(dir, {{"A0309T", Jpeg(12, 5)}, {"A0700T", Jpeg(14, 5)}});
        QVERIFY(QFile::remove(dir.filePath("Part3.DLL")));
        // DataModuleCreate takes no folder, so the disc has to be the current directory before it
        // runs.
        QDir::setCurrent(dir.path());
        TDataMod dm;
        dm.DataModuleCreate();
        QVERIFY(LibraryBoxes().isEmpty());
        // Earlier tests had a library 3 loaded, so this also shows that opening a new disc drops
        // the previous one.
        QVERIFY(!PictureLibrary(3));
        TPicture p;
        LoadResourcePicture("A0309T", &p);
        int changes = 0;
        connect(&p, &TPicture::OnChange, [&] { ++changes; });
        // Unlike a picture absent from a loaded library, which throws, a picture whose library is
        // absent returns quietly and leaves the 12-wide one in place.
        LoadResourcePicture("A0700T", &p);
        QCOMPARE(HeldWidth(p), 12);
        QCOMPARE(changes, 0);
        QVERIFY(!FindPictureResource("A0700T"));
    }

    // Library 1 missing or unloadable: one message, after whatever the database said, and from then on
    // its pictures are silently left out.
    void libraryOneMissing_data() {
        QTest::addColumn<QString>("part1"); // what stands in for Part1.DLL
        // With a null string neither branch below applies, so nothing takes the place of the
        // deleted file.
        QTest::newRow("absent") << QString();
        QTest::newRow("not a module") << "text";
        QTest::newRow("truncated") << "truncated";
        QTest::newRow("a folder") << "folder";
    }
    void libraryOneMissing() {
        QFETCH(QString, part1);
        QTemporaryDir dir;
        MakeDisc(dir, {{"A0700T", Jpeg(14, 5)}, {"splash", Jpeg(10, 5)}});
        const QString path = dir.filePath("Part1.DLL");
        // Read before the file is deleted, because the truncated row writes back the first half of
        // a real module.
        QByteArray module;
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            module = f.readAll();
        }
        QVERIFY(QFile::remove(path));
        if (part1 == "text" || part1 == "truncated") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(part1 == "text" ? QByteArray("MZ, but nothing more") : module.left(module.size() / 2));
        } else if (part1 == "folder") {
            QVERIFY(QDir().mkdir(path));
        }
        QDir::setCurrent(dir.path());
        TDataMod dm;
        dm.DataModuleCreate();
        QVERIFY(!boxes.isEmpty());
        // Ours is the last box, shown once; any box before it is the database's.
        QCOMPARE(boxes.last().Text, CannotOpen);
        QCOMPARE(boxes.last().Caption, QStringLiteral("Kestrova"));
        QCOMPARE(boxes.last().Kind, TMsgKind::Information);
        // Stops before the last box, so the message must not have appeared earlier as well.
        for (qsizetype i = 0; i + 1 < boxes.size(); ++i)
            QVERIFY(!boxes[i].Text.contains("Part*.dll"));
        TPicture p;
        // Library 1 is the one for splash; the load must neither throw nor fill the picture. The
        // next load shows that library 3 still works.
        LoadResourcePicture("splash", &p);
        QVERIFY(p.Empty());
        LoadResourcePicture("A0700T", &p);
        QCOMPARE(HeldWidth(p), 14);
    }

    // The disc's file system did not care about case: PART1.DLL and part4.dll are found.
    void moduleNamesWithoutCase() {
        QTemporaryDir dir;
        // Writes one module under exactly this file name, without the routing, so each picture is
        // placed by hand in the library its name leads to.
        WriteResourceModule(dir.filePath("PART1.DLL"), {{"splash", Jpeg(10, 5)}});
        WriteResourceModule(dir.filePath("part4.dll"), {{"A0911T", Jpeg(15, 5)}});
        QDir::setCurrent(dir.path());
        TDataMod dm;
        dm.DataModuleCreate();
        // Libraries 2 and 3 are absent here too, and that alone must not bring up a message.
        QVERIFY(LibraryBoxes().isEmpty());
        TPicture p;
        LoadResourcePicture("A0911T", &p);
        QCOMPARE(HeldWidth(p), 15);
        LoadResourcePicture("splash", &p);
        QCOMPARE(HeldWidth(p), 10);
        QVERIFY(!PictureLibrary(2) && !PictureLibrary(3));
    }

    // The kit's view of a disc: kestrova-disc pictures and picture.
    void discCommands() {
        QTemporaryDir dir;
        // Encoded once and kept, since the checks below compare the command's output with these
        // very bytes.
        const QByteArray progressive =
            EncodeJpeg(QImage(QSize(30, 20), QImage::Format_RGB32), TJpegEncodeOptions{80, true});
        MakeDisc(dir, {{"splash", Jpeg(10, 5)}, {"A0700T", progressive}, {"A0911T", "GIF89a"}});
        QVERIFY(QFile::remove(dir.filePath("Part2.DLL")));
        // Runs the command to its end, waiting at most 30 seconds, and returns exit code and
        // standard output. Standard error is handed over separately so that messages cannot mix
        // with picture bytes.
        auto run = [&](const QStringList& args, QByteArray* err = nullptr) {
            QProcess p;
            p.start(KESTROVA_BINARY_DIR "/bin/kestrova-disc", args);
            p.waitForFinished(30000);
            if (err) *err = p.readAllStandardError();
            return std::make_pair(p.exitCode(), p.readAllStandardOutput());
        };
        QByteArray err;
        auto [code, out] = run({"pictures", dir.path()}, &err);
        QCOMPARE(code, 0);
        // The listing shows names in capitals, with the size in bytes: GIF89a is 6 long and starts
        // with 0x47 0x49. A damaged picture gets a line of its own and does not stop the listing.
        // The closing empty string comes from the final line break.
        QCOMPARE(
            QString::fromUtf8(out).split(u'\n'),
            QStringList({QString("Part1.DLL\tSPLASH\t%1\t10 x 5\tbaseline").arg(Jpeg(10, 5).size()),
                         QString("Part3.DLL\tA0700T\t%1\t30 x 20\tprogressive").arg(progressive.size()),
                         "Part4.DLL\tA0911T\t6\tnot a JPEG picture: Not a JPEG file: starts with 0x47 0x49",
                         ""}));
        // Other lines may come first on standard error, but this message must start a line and be
        // the last.
        QVERIFY(err.endsWith("\nkestrova-disc: Part2.DLL is missing or not a module\n") ||
                err == "kestrova-disc: Part2.DLL is missing or not a module\n");

        QCOMPARE(run({"picture", dir.path(), "A0700T"}), std::make_pair(0, progressive));
        QCOMPARE(run({"picture", dir.path(), "Splash"}), std::make_pair(0, Jpeg(10, 5)));
        // A0400T has the number 400 and so belongs to the deleted Part2.DLL. LoadResourcePicture
        // would pass over it silently; the command reports it and exits with 1.
        const QList<std::pair<QString, QByteArray>> failures = {
            {"AT", "kestrova-disc: 'T' is not a valid integer value\n"},
            {"A0400T",
             "kestrova-disc: Part2.DLL is not loaded: the picture A0400T would be left as it was\n"},
            {"bgImage", "kestrova-disc: Resource bgImage not found\n"},
            {"A0911T", "kestrova-disc: Not a JPEG file: starts with 0x47 0x49\n"}};
        for (const auto& [name, message] : failures) {
            const auto [c, o] = run({"picture", dir.path(), name}, &err);
            QCOMPARE(c, 1);
            QVERIFY(o.isEmpty());
            QVERIFY2(err.endsWith(message), err.constData());
        }
        QCOMPARE(run({"pictures", dir.filePath("no-such-folder")}).first, 1);
    }

    void writerRejectsUnroutableNames() {
        QTemporaryDir dir;
        // The writer needs a library for every name, and 12T is not a number, so the error reaches
        // the caller.
        QVERIFY_THROWS_EXCEPTION(Exception, WritePictureLibraries(dir.path(), {{"A12T", Jpeg(4, 4)}}));
    }

    // Names that differ only in case are one picture: the same bytes are kept once, other bytes
    // are refused, however many pictures lie between them in the library.
    void writerKeepsOneCopyOfANameInAnyCase() {
        // The map's keys are case-sensitive, so the spellings below stay separate entries and it
        // is the writer that has to recognise them as one name. The P names do not begin with A
        // and therefore fill library 1, where splash2 goes too.
        QMap<QString, QByteArray> pictures;
        for (int i = 0; i < 2000; ++i)
            pictures.insert(QStringLiteral("P%1").arg(i), Jpeg(3, 3));
        pictures.insert("splash2", Jpeg(11, 5));
        pictures.insert("Splash2", Jpeg(11, 5));
        pictures.insert("SPLASH2", Jpeg(11, 5));
        QTemporaryDir same;
        WritePictureLibraries(same.path(), pictures);
        QVERIFY(OpenPictureLibraries(same.path()));
        TPicture p;
        LoadResourcePicture("Splash2", &p);
        QCOMPARE(HeldWidth(p), 11);
        // One pixel wider than the others, so the bytes differ and the whole set must be refused.
        pictures.insert("sPlash2", Jpeg(12, 5));
        QTemporaryDir other;
        QVERIFY_THROWS_EXCEPTION(Exception, WritePictureLibraries(other.path(), pictures));
    }
};

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // The message handler keeps a pointer to this object, so it has to live until qExec returns.
    TestPictures t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_pictures.moc"
