// INI integer rules, the integer conversion the routing rule shares, and content lookup by name
// without regard to case.
#include "../fiforescue.h"
#include "platform/errors/exception.h"
#include "platform/fs/contentpath.h"
#include "platform/ini/inifile.h"
#include "platform/ini/strtoint.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Checks three platform helpers against fixed expectations: text to integer, integer reads from an
// INI file, and path lookup without regard to case. One table drives both the accept-or-reject
// conversion and the one with a default, so the two cannot drift apart. The INI test builds on the
// same rules, since a value that does not convert must give the caller's default. Tests that touch
// the disk make their own temporary folder, so they share no state and can run in any order.
class TestBasics : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void integers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("value");
        QTest::newRow("decimal") << "224" << true << 224;
        QTest::newRow("plus") << "+7" << true << 7;
        QTest::newRow("minus") << "-1" << true << -1;
        QTest::newRow("leading blanks") << "  12" << true << 12;
        QTest::newRow("hex 0x") << "0x1F" << true << 31;
        QTest::newRow("hex 0X") << "0XfF" << true << 255;
        QTest::newRow("hex dollar") << "$10" << true << 16;
        QTest::newRow("hex all bits") << "$FFFFFFFF" << true << -1;
        QTest::newRow("int max") << "2147483647" << true << 2147483647;
        QTest::newRow("int min") << "-2147483648" << true << int(-2147483647 - 1);
        // One past the largest int is rejected rather than wrapped, while $FFFFFFFF above is taken
        // as a bit pattern and gives -1.
        QTest::newRow("overflow") << "2147483648" << false << 0;
        QTest::newRow("trailing blank") << "12 " << false << 0;
        QTest::newRow("trailing text") << "12a" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("sign only") << "-" << false << 0;
        QTest::newRow("hex prefix only") << "0x" << false << 0;
        QTest::newRow("letters") << "T" << false << 0;
        QTest::newRow("decimal point") << "1.5" << false << 0;
        QTest::newRow("full-width digit") << QString::fromUtf8("１２") << false << 0;
    }
    void integers() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, value);
        int v = 0;
        QCOMPARE(TryStrToInt(text, v), ok);
        if (ok) QCOMPARE(v, value);
        // No row has the value -77, so a fallback cannot be mistaken for a conversion: 12a gives
        // -77, 0x1F gives 31.
        QCOMPARE(StrToIntDef(text, -77), ok ? value : -77);
    }
    void conversionError() {
        try {
            StrToInt(QStringLiteral("12T"));
            QFAIL("no error");
        } catch (const Exception& e) {
            QCOMPARE(e.Message(), QStringLiteral("'12T' is not a valid integer value"));
        }
    }
    void iniFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Color.ini");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Names here differ in case from those read below, and r stands twice in its section: the
        // first value, 300, must win over the later 5.
        f.write("; comment\r\n[html backgroundcolor]\r\n r = 300 "
                "\r\nG=0x10\r\nB=abc\r\nr=5\r\n[Other]\r\nR=1\r\n");
        f.close();
        TIniFile ini(path);
        QCOMPARE(ini.ReadInteger("HTML BackgroundColor", "R", 224), 300);
        QCOMPARE(ini.ReadInteger("HTML BackgroundColor", "G", 169), 16);
        QCOMPARE(ini.ReadInteger("HTML BackgroundColor", "B", 220), 220); // not an integer
        QCOMPARE(ini.ReadInteger("HTML BackgroundColor", "X", 9), 9);     // missing key
        QCOMPARE(ini.ReadInteger("Other", "R", 9), 1);
        TIniFile missing(dir.filePath("none.ini"));
        QCOMPARE(missing.ReadInteger("HTML BackgroundColor", "R", 224), 224);
        // A pipe in the settings file's place is no settings file; reading it must not wait.
        TFifoRescue pipe(dir.filePath("pipe.ini"));
        // If the pipe could not be made, the check below would pass as a plain missing file and
        // prove nothing.
        QVERIFY(pipe.Made());
        TIniFile piped(dir.filePath("pipe.ini"));
        QVERIFY(!pipe.Finish());
        QCOMPARE(piped.ReadInteger("HTML BackgroundColor", "R", 224), 224);
    }
    void contentLookup() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("PROPERTY"));
        QFile(dir.filePath("PROPERTY/W7.HTM")).open(QIODevice::WriteOnly);
        QFile(dir.filePath("PART1.DLL")).open(QIODevice::WriteOnly);
        // Both spellings can exist side by side only on a case-sensitive file system; the
        // exact-name checks below need the two files.
        QFile(dir.filePath("part1.dll")).open(QIODevice::WriteOnly);
        QFile(dir.filePath("Part2.dll")).open(QIODevice::WriteOnly);
        const QString d = dir.path();
        // The exact name wins over a case-insensitive one.
        QCOMPARE(FindContentPath(d, "part1.dll"), d + "/part1.dll");
        QCOMPARE(FindContentPath(d, "PART1.DLL"), d + "/PART1.DLL");
        QCOMPARE(FindContentPath(d, "Part2.DLL"), d + "/Part2.dll");
        // Each part of the path is matched without regard to case, and a backslash separates parts
        // as a slash does.
        QCOMPARE(FindContentPath(d, "Property\\w7.htm"), d + "/PROPERTY/W7.HTM");
        QCOMPARE(FindContentPath(d, "property/W7.htm"), d + "/PROPERTY/W7.HTM");
        QCOMPARE(FindContentPath(d, "cy/x7.htm"), d + "/cy/x7.htm"); // missing: as given
        // Similar names that are present, such as Part2.dll, must not be taken for the missing
        // one.
        QVERIFY(!QFile::exists(FindContentPath(d, "Part3.DLL")));
    }
};

QTEST_MAIN(TestBasics)
#include "tst_basics.moc"
