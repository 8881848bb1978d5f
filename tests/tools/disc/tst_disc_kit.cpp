// The authoring kit's pieces: the catalogue source, pages and texts in GBK, stroke counts, the JPEG
// check, and the build's refusals (bad sources never leave a disc behind or replace a folder).
#include "disc/build.h"
#include "disc/cataloguecsv.h"
#include "disc/gbk.h"
#include "disc/jpegcheck.h"
#include "disc/unihan.h"
#include "discfixture.h"
#include "jpeg/jpegencoder.h"
#include "platform/errors/exception.h"
#include "platform/graphics/jpegimage.h"

#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Runs f and gives back the text of the Exception it threw, or an empty string when it returned
// normally. A test that expects a refusal therefore fails both on a wrong message and on no
// refusal at all. An exception of another type is not caught here.
QString Message(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return {};
}

// Decodes with Qt's own decoder instead of the kit's DecodePage, so a fault in the kit's decoding
// cannot hide one in its encoding. The conversion to QString happens in the return statement,
// while the temporary decoder still exists.
QString Decoded(const QByteArray& gbk) {
    return QStringDecoder("GBK").decode(gbk);
}
} // namespace

// Qt Test runs each private slot as a test, and a slot named with _data fills the table for the
// slot of the same name without that ending. The two must be renamed together. No members are
// shared: each test makes its own folders and bytes.
class TestDiscKit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void csvFields() {
        const auto rows =
            ParseCsv(QStringLiteral("a,\"b,c\",\"say \"\"hi\"\"\"\r\n\r\nx,\"two\nlines\",z\nlast,,"),
                     QStringLiteral("t.csv"));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].Fields, QStringList({"a", "b,c", "say \"hi\""}));
        QCOMPARE(rows[1].Fields, QStringList({"x", "two\nlines", "z"}));
        QCOMPARE(rows[1].Line, 3);
        QCOMPARE(rows[2].Fields, QStringList({"last", "", ""}));
        QCOMPARE(rows[2].Line, 5);
        QCOMPARE(Message([] { ParseCsv(QStringLiteral("a\n\"open,b\n"), QStringLiteral("t.csv")); }),
                 QStringLiteral("t.csv, line 2: a quoted field is not closed"));
    }

    // Each row of this table breaks one rule, and the message is compared whole, so a change of
    // wording in the reader has to be repeated here.
    void catalogueErrors_data() {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("message");
        const QByteArray head = "id,dl,xl,ym,bh,ld,wm,tm\n";
        QTest::newRow("column missing") << QByteArray("id,dl,xl,ym,bh,ld,wm\n1,a,b,c,,d,w1\n")
                                        << "catalogue.csv: the header has no column \"tm\"";
        QTest::newRow("id not a number") << head + "x1,a,b,c,,d,w1,0001T\n"
                                         << "catalogue.csv, line 2: id \"x1\" is not a whole number";
        QTest::newRow("id twice") << head + "1,a,b,c,,d,w1,0001T\n1,a,b,e,,d,w2,0002T\n"
                                  << "catalogue.csv, line 3: id 1 is used twice";
        // Only a filled bh is checked as a number. The neighbouring cases leave it empty and are
        // expected to fail for other reasons.
        QTest::newRow("bh not a number") << head + "1,a,b,c,九,d,w1,0001T\n"
                                         << "catalogue.csv, line 2: bh \"九\" is not a whole number";
        QTest::newRow("no name") << head + "1,a,b,,,d,w1,0001T\n"
                                 << "catalogue.csv, line 2: the drug name (ym) is empty (EmptyNames=yes in "
                                    "disc.ini allows it)";
        QTest::newRow("no picture key") << head + "1,a,b,c,,d,w1,\n"
                                        << "catalogue.csv, line 2: the picture key (tm) is empty "
                                           "(EmptyPictureKeys=yes in disc.ini allows it)";
        QTest::newRow("path in stem") << head + "1,a,b,c,,d,../w1,0001T\n"
                                      << "catalogue.csv, line 2: \"../w1\" is not a plain file name";
        QTest::newRow("short row") << head + "1,a,b\n"
                                   << "catalogue.csv, line 2: 3 fields where the header has 8";
        // By id, the rows of 皮类 are split by a row of 叶类.
        QTest::newRow("category split")
            << head + "1,植物,皮类,a,,l,w1,0001T\n3,植物,皮类,b,,l,w2,0002T\n2,植物,叶类,c,,l,w3,0003T\n"
            << "catalogue.csv, line 3: minor category \"皮类\" comes back after other rows; keep its rows "
               "together in id order (or SplitCategories=yes in disc.ini)";
    }
    void catalogueErrors() {
        QFETCH(QByteArray, csv);
        QFETCH(QString, message);
        QTemporaryDir dir;
        fixture::Write(dir.filePath("catalogue.csv"), csv);
        QCOMPARE(Message([&] { ReadCatalogueCsv(dir.filePath("catalogue.csv")); }), message);
    }

    void catalogueSortedById() {
        QTemporaryDir dir;
        // Starts with a UTF-8 byte order mark, which must not become part of the first column's
        // name. The columns are also in another order than elsewhere, so they have to be found by
        // name. Keep a column such as tm first: a name starting with a to f, such as bh or dl,
        // would be swallowed by the \xBF escape.
        fixture::Write(dir.filePath("catalogue.csv"),
                       "\xEF\xBB\xBFtm,id,ym,dl,xl,bh,ld,wm\n0002T,20,b,A,X,,l,w2\n0001T,3,a,A,X,7,l,w1\n");
        const auto rows = ReadCatalogueCsv(dir.filePath("catalogue.csv"));
        QCOMPARE(rows.size(), 2);
        // Ids sort as numbers: 3 comes before 20, whereas sorted as text "20" would come first.
        QCOMPARE(rows[0].Id, 3);
        QCOMPARE(rows[0].Tm, QStringLiteral("0001T"));
        QCOMPARE(rows[0].Bh, QStringLiteral("7"));
        QCOMPARE(rows[1].Ym, QStringLiteral("b"));
    }

    // A quoted value keeps the spaces at its ends; an unquoted one is trimmed.
    void catalogueKeepsQuotedSpaces() {
        QTemporaryDir dir;
        fixture::Write(dir.filePath("catalogue.csv"),
                       "id,dl,xl,ym,bh,ld,wm,tm\n1, A ,\" X \",a,,\" l, m\",w1,0001T\n");
        // The three values under test are ` A ` without quotes, which becomes "A", and " X " and "
        // l, m" in quotes, which keep their spaces. The last also keeps its comma instead of
        // splitting into two fields.
        const auto rows = ReadCatalogueCsv(dir.filePath("catalogue.csv"));
        QCOMPARE(rows[0].Dl, QStringLiteral("A"));
        QCOMPARE(rows[0].Xl, QStringLiteral(" X "));
        QCOMPARE(rows[0].Ld, QStringLiteral(" l, m"));
    }

    // Pages kept in their own charset: each declaration keeps its form and names the charset; a
    // page with none gets the http-equiv form, or nothing when the charset is none.
    void pagesInTheirCharset_data() {
        // The input is handed over as UTF-8 in each case; the expected text is what the page reads
        // as after being written in the charset and decoded again.
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("charset");
        QTest::addColumn<QString>("expected");
        QTest::newRow("meta charset") << "<head><meta charset=\"utf-8\"><title>人参</title></head>"
                                      << "gb2312"
                                      << "<head><meta charset=\"gb2312\"><title>人参</title></head>";
        QTest::newRow("http-equiv")
            << "<HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\"></HEAD>"
            << "big5"
            << "<HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=big5\"></HEAD>";
        // The added declaration goes directly behind the head tag, after a line break, and spells
        // the charset in the case it was given.
        QTest::newRow("none declared") << "<head><title>甘草</title></head>"
                                       << "GBK"
                                       << "<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
                                          "charset=GBK\"><title>甘草</title></head>";
        QTest::newRow("declare nothing") << "<p>当归</p>"
                                         << ""
                                         << "<p>当归</p>";
    }
    void pagesInTheirCharset() {
        QFETCH(QString, html);
        QFETCH(QString, charset);
        QFETCH(QString, expected);
        // The last argument is the page's name, which the refusals in pageCharsetErrors quote in
        // their messages.
        const QByteArray page = PageInCharset(html.toUtf8(), charset, QStringLiteral("p.htm"));
        // Checks the spelling as well as the charset: "GBK" has to come back in capitals.
        QCOMPARE(DeclaredCharsetAsWritten(page), charset);
        // DecodePage returns an optional that is empty for undecodable bytes, so the expected text
        // is wrapped to make such a failure show as a mismatch.
        QCOMPARE(DecodePage(page, charset), std::optional<QString>(expected));
    }

    void pageCharsetErrors() {
        // The four bytes are the UTF-8 form of U+1F600, an emoji that Big5 cannot express. The
        // page is refused rather than written with a replacement character.
        QCOMPARE(Message([] { PageInCharset("<p>\xF0\x9F\x98\x80</p>", "big5", "cy/x1.htm"); }),
                 QStringLiteral("cy/x1.htm cannot be written in big5"));
        QCOMPARE(Message([] { PageInCharset("<p>a</p>", "no-such-charset", "cy/x1.htm"); }),
                 QStringLiteral("cy/x1.htm: there is no codec for the charset no-such-charset"));
        // Not valid in the charset it declares: nothing comes back.
        QCOMPARE(DecodePage("\xFF\xFF", "gb2312"), std::nullopt);
        // 0xC3 opens a two-byte UTF-8 sequence that never ends here: a page cut off inside a
        // character counts as invalid too.
        QCOMPARE(DecodePage("\xC3", "utf-8"), std::nullopt);
        // gb2312 reads as GBK, as browsers read it: 堃 is outside GB2312.
        QCOMPARE(DecodePage(EncodeGbk(QStringLiteral("堃"), "t"), "gb2312"), std::optional<QString>("堃"));
    }

    // Unlike PageInCharset, which keeps the form of a declaration, GbkPage turns each form into
    // the one http-equiv line held in decl.
    void pagesDeclareGbk_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        const QString decl =
            QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">");
        QTest::newRow("meta charset")
            << "<html><head><meta charset=\"utf-8\"><title>人参</title></head></html>"
            << "<html><head>" + decl + "<title>人参</title></head></html>";
        QTest::newRow("http-equiv")
            << "<HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\"></HEAD>"
            << "<HEAD>" + decl + "</HEAD>";
        // Two declarations shrink to one, placed where the first stood; leaving both could let
        // them contradict each other.
        QTest::newRow("both")
            << "<head><meta charset=utf-8><meta http-equiv=\"content-type\" content=\"text/html\"></head>"
            << "<head>" + decl + "</head>";
        QTest::newRow("none, head") << "<html><head><title>甘草</title></head></html>"
                                    << "<html><head>\n" + decl + "<title>甘草</title></head></html>";
        // Without a head tag the declaration goes to the very start of the page, followed by a
        // line break.
        QTest::newRow("no head") << "<p>当归</p>" << decl + "\n<p>当归</p>";
    }
    void pagesDeclareGbk() {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        const QByteArray page = GbkPage(html.toUtf8(), QStringLiteral("p.htm"));
        // The text and the declaration are checked separately from the bytes: a page could name
        // gbk and still hold bytes that are not GBK.
        QCOMPARE(Decoded(page), expected);
        QCOMPARE(DeclaredCharset(page), QStringLiteral("gbk"));
        QVERIFY(IsValidGbk(page));
    }

    void textsOutsideGbkRefused() {
        QCOMPARE(Message([] { EncodeGbk(QStringLiteral("第一行\n第二行有😀"), QStringLiteral("face.txt")); }),
                 QStringLiteral("face.txt, line 2: \"😀\" (U+1f600) has no GBK code"));
        // 0xFF and 0xFE occur nowhere in valid UTF-8, so the page is refused before any conversion
        // could hide the damage.
        QCOMPARE(Message([] { GbkPage(QByteArray("\xFF\xFE<p>"), QStringLiteral("cy/x1.htm")); }),
                 QStringLiteral("cy/x1.htm is not valid UTF-8"));
        QString where;
        QVERIFY(!IsValidGbk(QByteArray("ok\n\xFF\xFF\n"), &where));
        QCOMPARE(where, QStringLiteral("line 2"));
        // The encoder and the validator have to agree on the rarer characters too: the full-width
        // tilde and the euro sign must encode and then pass the check.
        QVERIFY(IsValidGbk(EncodeGbk(QStringLiteral("3～9克，€"), QStringLiteral("t"))));
    }

    void strokeCounts() {
        const TStrokeTable t = TStrokeTable::Load();
        // Guards against a table that loads but is cut short; the names below use common
        // characters and might pass even then.
        QVERIFY(t.Size() > 80000);
        QCOMPARE(t.NameStrokes(QStringLiteral("人参")), 10);
        // The counts of the characters are added up: 黄 11 + 芪 7 = 18, and for the next name 冬 5 +
        // 虫 6 + 夏 10 + 草 9 = 30.
        QCOMPARE(t.NameStrokes(QStringLiteral("黄芪")), 18);
        QCOMPARE(t.NameStrokes(QStringLiteral("冬虫夏草")), 30);
        // NameStrokes throws for a character without a count, since a sum that left it out would
        // look like a real result. Strokes, used below, returns 0 for an absent code point
        // instead.
        QCOMPARE(Message([&] { t.NameStrokes(QStringLiteral("人A")); }),
                 QStringLiteral("no stroke count for \"A\" (U+0041) in \"人A\""));
        // Of two counts, the first (the mainland form's) counts.
        const TStrokeTable two =
            TStrokeTable::FromText("U+4E00\tkTotalStrokes\t1\nU+9EC4\tkTotalStrokes\t11 12\n# x\n");
        QCOMPARE(two.Strokes(0x9EC4), 11);
        QCOMPARE(two.Strokes(0x4E00), 1);
        QCOMPARE(two.Strokes(0x4E01), 0);
    }

    void jpegProblems() {
        const QByteArray good = EncodeJpeg(fixture::Plain(QSize(64, 48), Qt::darkRed), 85);
        // An empty string means that no problem was found; the checks below only ask for some
        // text, not for its wording.
        QCOMPARE(JpegProblem(good), QString());
        QVERIFY(!JpegProblem(good.left(good.size() / 2)).isEmpty()); // premature end: a warning
        QVERIFY(!JpegProblem(QByteArray("GIF89a........")).isEmpty());
        QVERIFY(!JpegProblem(QByteArray()).isEmpty());
        // Overwrites 40 bytes in the middle and keeps the length, so unlike the halved file above
        // this one is not short of data.
        QByteArray damaged = good;
        for (qsizetype i = damaged.size() / 2; i < damaged.size() / 2 + 40; ++i)
            damaged[i] = char(0xFF);
        QVERIFY(!JpegProblem(damaged).isEmpty());
    }

    // The kit refuses exactly the pictures the program would: above 8192 x 8192 pixels.
    void jpegSizeLimitIsTheProgramsOwn() {
        const QByteArray good = EncodeJpeg(fixture::Plain(QSize(16, 16), Qt::darkRed), 85);
        // Returns a copy of the small picture whose header claims w x h pixels, which tests the
        // limit without making a huge image. It looks for the baseline frame marker FF C0, after
        // which come two length bytes, one precision byte, the height and the width. If the
        // encoder wrote another frame type, nothing would match and the copy would keep its 16 x
        // 16 size.
        auto sized = [&](int w, int h) {
            QByteArray jpeg = good;
            for (qsizetype i = 2; i + 9 < jpeg.size(); ++i)
                if (uchar(jpeg[i]) == 0xFF && uchar(jpeg[i + 1]) == 0xC0) {
                    // Both sizes are stored high byte first, height before width: 8193 becomes
                    // 0x20, 0x01.
                    jpeg[i + 5] = char(h >> 8);
                    jpeg[i + 6] = char(h & 0xFF);
                    jpeg[i + 7] = char(w >> 8);
                    jpeg[i + 8] = char(w & 0xFF);
                    break;
                }
            return jpeg;
        };
        QCOMPARE(qint64(8192) * 8192, TJPEGImage::KMaxPixels);
        // Only the first 16 lines hold data: the limit is not what is wrong with it.
        QVERIFY(!JpegProblem(sized(8192, 8192)).contains(u"too large"));
        // 16384 x 4096 is again 67,108,864 pixels, exactly the limit, so it is the area that
        // counts and not the length of a side.
        QVERIFY(!JpegProblem(sized(16384, 4096)).contains(u"too large"));
        // One row more than the limit allows: 8192 x 8193 is 67,117,056 pixels. The unequal sides
        // also show that the message gives the width first.
        QCOMPARE(JpegProblem(sized(8192, 8193)),
                 QStringLiteral("JPEG image too large to decode (8192 x 8193 pixels)"));
    }

    // A source fault stops the build before anything replaces the old disc.
    void buildRefusals_data() {
        // Each case names one file to write over or add to a good source, its content, and the
        // start of the expected message.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("colour out of range") << "Color.ini" << QByteArray("[HTML BackgroundColor]\nR=300\n")
                                             << "Color.ini: R=300 is outside 0 to 255";
        // Section and key are in small letters here and must still be found; the message names the
        // key as G whatever the file wrote.
        QTest::newRow("colour not a number") << "Color.ini" << QByteArray("[html backgroundcolor]\ng=pink\n")
                                             << "Color.ini: G=pink is not an integer";
        QTest::newRow("text outside GBK") << "author.txt" << QByteArray("编者\n\xF0\x9F\x98\x80\n")
                                          << "author.txt, line 2: \"😀\" (U+1f600) has no GBK code";
        // Opens with the bytes of a real JPEG, so a look at the signature alone would let it
        // through. The message stops at the colon because the reason that follows is left open.
        QTest::newRow("broken jpeg") << "pictures/A0317T.jpg" << QByteArray("\xFF\xD8\xFF\xE0nonsense")
                                     << "pictures/A0317T.jpg is not a sound JPEG image: ";
        QTest::newRow("unroutable key")
            << "catalogue.csv" << QByteArray("id,dl,xl,ym,bh,ld,wm,tm\n1,a,b,人参,,l,w001,12xT\n")
            << "catalogue.csv, line 2: the picture key \"12xT\" cannot be routed to a library ('12xT' is not "
               "a valid integer value)";
        QTest::newRow("midi not midi")
            << "music/main.mid" << QByteArray("RIFF") << "music/main.mid is not a MIDI file";
        // This file is added beside the fixture's A0317T.jpg rather than replacing it. The two
        // names differ only in case and extension and would claim the same picture.
        QTest::newRow("same picture twice")
            << "pictures/a0317t.png" << QByteArray("x")
            << "pictures/A0317T.jpg and pictures/a0317t.png are the same picture (names do not heed case)";
    }
    void buildRefusals() {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString src = dir.filePath("src"), out = dir.filePath("out");
        fixture::WriteSource(src);
        // Has to come after WriteSource, which lays down the good files that this one replaces or
        // joins.
        fixture::Write(src + "/" + file, content);
        fixture::Write(out + "/db.mdb", "an old disc"); // must survive the failed build
        const QString got = Message([&] { BuildDisc(src, out); });
        // Compares only the beginning, as some messages go on with a reason. A build that went
        // through gives an empty text and fails here too.
        QVERIFY2(got.startsWith(message), qPrintable(got));
        QFile old(out + "/db.mdb");
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("an old disc"));
        // No working folder may stay behind next to the output folder after a failed build.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList({"out", "src"}));
    }

    void buildNeverReplacesOtherFolders() {
        QTemporaryDir dir;
        const QString src = dir.filePath("src"), out = dir.filePath("home");
        fixture::WriteSource(src);
        // With no db.mdb or other disc file beside it, this folder counts as somebody's own, in
        // contrast to the old disc in buildRefusals.
        fixture::Write(out + "/notes.txt", "mine");
        QCOMPARE(
            Message([&] { BuildDisc(src, out); }),
            QStringLiteral("%1 exists and holds something that is not a disc; not replacing it").arg(out));
        QVERIFY(QFile::exists(out + "/notes.txt"));
        // The folder src/disc does not exist yet, so it is refused for its place alone and not for
        // its content.
        QCOMPARE(Message([&] { BuildDisc(src, src + "/disc"); }),
                 QStringLiteral("the disc folder must lie outside the source folder"));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included after it
// or the test does not link.
QTEST_MAIN(TestDiscKit)
#include "tst_disc_kit.moc"
