// The page-file rules and the colour setting, on files of a temporary disc.
#include "data/textpages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Creates the missing parent folders first, because opening a file for writing does not. The file
// is closed when f goes out of scope, so the bytes are on the disc before the caller reads them.
void Touch(const QString& path, const QByteArray& bytes = "<html></html>") {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

class TestTextPages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The first w of either case becomes a lower-case x; everything else stays as it is.
    void keyPointsName_data() {
        QTest::addColumn<QString>("wm");
        QTest::addColumn<QString>("name");
        QTest::newRow("lower w") << "w12"
                                 << "x12";
        QTest::newRow("upper W") << "W12"
                                 << "x12";
        QTest::newRow("W7") << "W7"
                            << "x7";
        // The w at the third place is replaced and the one at the end stays.
        QTest::newRow("only the first of two") << "a1w2w"
                                               << "a1x2w";
        // The search takes both cases in one pass: the W comes first, so it is replaced, and the
        // later lower-case w is kept.
        QTest::newRow("upper first, lower later") << "aW2w"
                                                  << "ax2w";
        QTest::newRow("no w") << "b12"
                              << "b12";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("full-width letter is not a w") << "ｗ1"
                                                      << "ｗ1";
    }
    void keyPointsName() {
        QFETCH(QString, wm);
        QFETCH(QString, name);
        QCOMPARE(KeyPointsName(wm), name);
    }

    // Which file each rule picks on a disc whose folders and names differ in case from the rules.
    void pagePaths() {
        // The folder is new for each run and is removed with the object.
        QTemporaryDir disc;
        const QString d = disc.path();
        Touch(d + "/PROPERTY/W7.htm");
        Touch(d + "/Cy/X7.HTM");
        Touch(d + "/PROPERTY/dir.htm/inner.htm"); // a folder named like a page is not a page
        Touch(d + "/sx.htm");
        Touch(d + "/XZ.htm");
        // Lies one level above both page folders, just where the stem "../secret" would lead.
        Touch(d + "/secret.htm");

        // The result carries the spelling found on the disc, not that of the rule. For key points
        // the stem W7 first becomes x7, which then finds X7.HTM.
        QCOMPARE(AnnotationPagePath(d, "W7"), d + "/PROPERTY/W7.htm");
        QCOMPARE(KeyPointsPagePath(d, "W7"), d + "/Cy/X7.HTM");
        QCOMPARE(AnnotationPagePath(d, "w7"), d + "/PROPERTY/W7.htm");
        // Missing page, empty wm (".htm") and a folder named like a page: the fallbacks.
        for (const QString& wm : {QStringLiteral("w99"), QString(), QStringLiteral("dir")}) {
            QCOMPARE(AnnotationPagePath(d, wm), d + "/sx.htm");
            QCOMPARE(KeyPointsPagePath(d, wm), d + "/XZ.htm");
        }
        // A stem that climbs out of its folder never reaches the file it names.
        for (const QString& wm : {QStringLiteral("../secret"), QStringLiteral("..\\secret"),
                                  QString(QStringLiteral("w7")).append(QChar(0))}) {
            // The last stem is w7 with a zero character behind it. W7.htm exists, so a path cut
            // off at the zero would find it; the fallback shows that the stem is refused.
            QCOMPARE(AnnotationPagePath(d, wm), d + "/sx.htm");
            QCOMPARE(KeyPointsPagePath(d, wm), d + "/XZ.htm");
        }
    }

    void missingFallbackIsStillTheFallback() {
        QTemporaryDir disc;
        QCOMPARE(AnnotationPagePath(disc.path(), "w1"), disc.path() + "/sx.htm");
        // With no file to take the spelling from, the name comes back in the rule's own lower
        // case, xz.htm, where the disc above gave XZ.htm.
        QCOMPARE(KeyPointsPagePath(disc.path(), "w1"), disc.path() + "/xz.htm");
    }

    // r, g and b are the numbers as read from the file; value is the colour packed from them, with
    // red in the lowest byte, then green, then blue.
    void colourSetting_data() {
        QTest::addColumn<QByteArray>("ini"); // empty: no file
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("g");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("value");
        // The defaults: 224 + 169 * 256 + 220 * 65536 = 14461408.
        QTest::newRow("no file") << QByteArray() << 224 << 169 << 220 << 14461408;
        QTest::newRow("all three") << QByteArray("[HTML BackgroundColor]\nR=1\nG=2\nB=3\n") << 1 << 2 << 3
                                   << 1 + 2 * 256 + 3 * 65536;
        // The field keeps 300; only the packing cuts it to its low byte, 300 - 256 = 44. The keys
        // that are missing take their defaults.
        QTest::newRow("R=300 counts as 44") << QByteArray("[HTML BackgroundColor]\nR=300\n") << 300 << 169
                                            << 220 << 44 + 169 * 256 + 220 * 65536;
        QTest::newRow("R=-1 counts as 255") << QByteArray("[HTML BackgroundColor]\nR=-1\n") << -1 << 169
                                            << 220 << 255 + 169 * 256 + 220 * 65536;
        // Both prefixes, 0x in either case and $, mark a hexadecimal number.
        QTest::newRow("hexadecimal") << QByteArray("[HTML BackgroundColor]\nR=0x10\nG=$ff\nB=0X0A\n") << 16
                                     << 255 << 10 << 16 + 255 * 256 + 10 * 65536;
        // "green" is no number, so G falls back to 169 as if the key were missing; the blanks
        // around 7 do no harm.
        QTest::newRow("missing key and non-integer") << QByteArray("[HTML BackgroundColor]\nG=green\nB= 7 \n")
                                                     << 224 << 169 << 7 << 224 + 169 * 256 + 7 * 65536;
        QTest::newRow("names without regard to case") << QByteArray("[html backgroundcolor]\r\nr=9\r\n") << 9
                                                      << 169 << 220 << 9 + 169 * 256 + 220 * 65536;
        QTest::newRow("other section only") << QByteArray("[Colors]\nR=1\n") << 224 << 169 << 220 << 14461408;
        // Only the first section of that name counts, and it ends at [Other]. R stays 1 and G
        // keeps its default, although the later section sets both.
        QTest::newRow("a repeated section is not read")
            << QByteArray("[HTML BackgroundColor]\nR=1\n[Other]\nG=7\n[html backgroundcolor]\nR=2\nG=3\n")
            << 1 << 169 << 220 << 1 + 169 * 256 + 220 * 65536;
        {
            // Saved by Notepad as "Unicode", and as "Unicode big endian".
            const QString text = QStringLiteral("[HTML BackgroundColor]\r\nR=10\r\nG=20\r\nB=30\r\n");
            // Each text starts with its byte order mark, then every character follows as two
            // bytes: R (0x52) is 52 00 in the first and 00 52 in the second.
            QByteArray le("\xFF\xFE"), be("\xFE\xFF");
            for (QChar c : text) {
                le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
                be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
            }
            QTest::newRow("UTF-16 with its mark") << le << 10 << 20 << 30 << 10 + 20 * 256 + 30 * 65536;
            QTest::newRow("UTF-16 big endian") << be << 10 << 20 << 30 << 10 + 20 * 256 + 30 * 65536;
        }
        // The length is given because the first byte is zero, where a plain C string would end.
        // The 12 bytes include the zero that closes the literal.
        QTest::newRow("not an INI file")
            << QByteArray("\x00\xff\xfe garbage", 12) << 224 << 169 << 220 << 14461408;
    }
    void colourSetting() {
        QFETCH(QByteArray, ini);
        QFETCH(int, r);
        QFETCH(int, g);
        QFETCH(int, b);
        QFETCH(int, value);
        QTemporaryDir disc;
        // An empty array stands for a disc without the file, so nothing is written.
        if (!ini.isEmpty()) Touch(disc.filePath("Color.ini"), ini);
        const THtmlBgColor c = ReadHtmlBgColor(disc.path());
        QCOMPARE(c.R, r);
        QCOMPARE(c.G, g);
        QCOMPARE(c.B, b);
        // The value is packed from the fields just read, so numbers out of range such as 300 or -1
        // reach the packing uncut.
        QCOMPARE(HtmlBgColorValue(c.R, c.G, c.B), value);
    }

    void colourFileFoundWithoutRegardToCase() {
        QTemporaryDir disc;
        Touch(disc.filePath("COLOR.INI"), "[HTML BackgroundColor]\nR=5\n");
        QCOMPARE(ReadHtmlBgColor(disc.path()).R, 5);
    }

    void colourValueUsesLowBytesOnly() {
        QCOMPARE(HtmlBgColorValue(224, 169, 220), 0xDCA9E0);
        QCOMPARE(HtmlBgColorValue(-1, -1, -1), 0xFFFFFF);
        // The low bytes are 78, 00 and FF, and blue comes first in the written number: 0xFF0078.
        QCOMPARE(HtmlBgColorValue(0x12345678, 0x100, 0x1FF), 0xFF0078);
    }
};

QTEST_GUILESS_MAIN(TestTextPages)
#include "tst_textpages.moc"
