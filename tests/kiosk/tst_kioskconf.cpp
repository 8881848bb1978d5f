// The kiosk's setting file: each way of writing a line either read as meant or refused with the
// file, the line and the fault.
#include "kioskconf.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Checks the parser on text held in memory and the file reader on real paths. Lines runs once for
// each row of Lines_data, passing the row's bytes to ParseKioskSetting and comparing either the
// folder or the start of the error. The two remaining tests give ReadKioskSetting a file it cannot
// open and require an error, not the sample folder. Settings come back as one value whose Ok tells
// whether Disc or Error is to be read.
class TestKioskConf : public QObject {
    Q_OBJECT
private slots:
    void Lines_data();
    void Lines();
    void UnreadableFileIsAnError();
    void MissingFileIsAnError();
};

void TestKioskConf::Lines_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("disc");  // the folder read; empty when refused
    QTest::addColumn<QString>("error"); // what the error says, after "kiosk.conf:"
    // Must equal the sample folder that Lines passes to the parser, as the rows without a Disc
    // line expect it back.
    const QString sample = QStringLiteral("/usr/share/kestrova/disc");
    QTest::newRow("plain") << QByteArray("Disc=/media/cdrom\n") << "/media/cdrom"
                           << "";
    QTest::newRow("blanks around") << QByteArray("  Disc  =  /media/cdrom  \n") << "/media/cdrom"
                                   << "";
    QTest::newRow("comments and blank lines")
        << QByteArray("# the drive\n\n   # indented\nDisc=/media/cdrom\n") << "/media/cdrom"
        << "";
    QTest::newRow("no Disc: the sample") << QByteArray("# nothing set\n") << sample << "";
    QTest::newRow("empty file: the sample") << QByteArray() << sample << "";
    QTest::newRow("no final line end") << QByteArray("Disc=/media/cdrom") << "/media/cdrom"
                                       << "";
    // Inside double quotes both the blank and the "#" belong to the path.
    QTest::newRow("double quotes") << QByteArray("Disc=\"/media/cd rom #2\"\n") << "/media/cd rom #2"
                                   << "";
    QTest::newRow("quotes, comment") << QByteArray("Disc = \"/media/cdrom\"  # the drive\n") << "/media/cdrom"
                                     << "";
    // A "#" after a blank starts a comment, and the blank before it goes too. The next row has "#"
    // straight after a letter, where it is part of the path.
    QTest::newRow("trailing comment") << QByteArray("Disc=/media/cdrom # the drive\n") << "/media/cdrom"
                                      << "";
    QTest::newRow("# inside a word") << QByteArray("Disc=/media/disc#2\n") << "/media/disc#2"
                                     << "";
    // The tilde becomes the home folder given by Lines, so "~/disc" reads as "/home/kiosk/disc".
    QTest::newRow("tilde") << QByteArray("Disc=~/disc\n") << "/home/kiosk/disc"
                           << "";
    QTest::newRow("tilde alone") << QByteArray("Disc=~\n") << "/home/kiosk"
                                 << "";
    QTest::newRow("UTF-8 path") << QByteArray("Disc=/media/光盘\n") << "/media/光盘"
                                << "";
    QTest::newRow("lower-case key") << QByteArray("disc=/media/cdrom\n") << ""
                                    << "1: unknown key \"disc\" (keys are case-sensitive: Disc)";
    QTest::newRow("other key") << QByteArray("# x\nFolder=/media/cdrom\n") << ""
                               << "2: unknown key \"Folder\" (the one key is Disc)";
    QTest::newRow("not KEY=VALUE") << QByteArray("/media/cdrom\n") << ""
                                   << "1: \"/media/cdrom\" is not KEY=VALUE";
    // The second setting is the one refused; the message also points back to the first.
    QTest::newRow("twice") << QByteArray("Disc=/a\nDisc=/b\n") << ""
                           << "2: Disc is set again (first on line 1)";
    QTest::newRow("empty value") << QByteArray("Disc=\n") << ""
                                 << "1: Disc is empty";
    // Once the comment is removed nothing is left, so the error is the same as for a bare "Disc=".
    QTest::newRow("only a comment") << QByteArray("Disc= # none\n") << ""
                                    << "1: Disc is empty";
    QTest::newRow("relative") << QByteArray("Disc=disc\n") << ""
                              << "1: \"disc\" is a relative path";
    QTest::newRow("dot relative") << QByteArray("Disc=./disc\n") << ""
                                  << "1: \"./disc\" is a relative path";
    QTest::newRow("~user") << QByteArray("Disc=~kiosk/disc\n") << ""
                           << "1: \"~kiosk/disc\": only \"~\"";
    QTest::newRow("unclosed quote") << QByteArray("Disc=\"/media/cdrom\n") << ""
                                    << "1: the value's double quote is not closed";
    // Only a comment may follow the closing quote, as in the "quotes, comment" row.
    QTest::newRow("text after the quote") << QByteArray("Disc=\"/a\" b\n") << ""
                                          << "1: \"b\" after the closing quote";
    QTest::newRow("quote inside") << QByteArray("Disc=/a\"b\n") << ""
                                  << "1: a double quote inside the value";
    QTest::newRow("single quotes") << QByteArray("Disc='/media/cdrom'\n") << ""
                                   << "1: a single quote in the value";
    QTest::newRow("dollar") << QByteArray("Disc=$HOME/disc\n") << ""
                            << "1: \"$\" is not expanded";
    // The carriage return is refused by name, not trimmed like a blank or taken into the path.
    QTest::newRow("DOS line end") << QByteArray("Disc=/media/cdrom\r\n") << ""
                                  << "1: the line ends in a carriage return";
    // The fault concerns the whole text, so there is no line number; the expected error starts
    // with the blank that follows "kiosk.conf:".
    QTest::newRow("not UTF-8") << QByteArray("Disc=/media/\xb9\xe2\xc5\xcc\n") << ""
                               << " not UTF-8 text";
}

void TestKioskConf::Lines() {
    QFETCH(QByteArray, text);
    QFETCH(QString, disc);
    QFETCH(QString, error);
    const TKioskSetting s =
        ParseKioskSetting(QStringLiteral("kiosk.conf"), text, QStringLiteral("/usr/share/kestrova/disc"),
                          QStringLiteral("/home/kiosk"));
    // An empty folder in the row means a refusal is expected, so no row can ask for an empty
    // folder as a valid result.
    if (disc.isEmpty()) {
        QVERIFY2(!s.Ok, qPrintable(s.Disc));
        // Only the beginning is compared, so a row may stop early, as "~user" does, and the rest
        // of the message can be reworded freely.
        QVERIFY2(s.Error.startsWith(QStringLiteral("kiosk.conf:") + error), qPrintable(s.Error));
    } else {
        QVERIFY2(s.Ok, qPrintable(s.Error));
        QCOMPARE(s.Disc, disc);
    }
}

void TestKioskConf::UnreadableFileIsAnError() {
    // Root is not held back by file permissions, so the file would open and the test would fail.
    if (geteuid() == 0) QSKIP("root reads any file");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kiosk.conf"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A valid line, so that an error can come only from opening the file and not from its
    // contents.
    f.write("Disc=/media/cdrom\n");
    f.close();
    // Takes every permission away after the writing is done. The temporary folder can still remove
    // the file, since that depends on the folder's permissions.
    QVERIFY(f.setPermissions({}));
    const TKioskSetting s = ReadKioskSetting(path, QStringLiteral("/sample"), QStringLiteral("/home/kiosk"));
    QVERIFY(!s.Ok);
    QVERIFY2(s.Error.startsWith(path + QStringLiteral(": cannot read it")), qPrintable(s.Error));
}

void TestKioskConf::MissingFileIsAnError() {
    // The session itself opens the sample disc when the file is gone; a file named but not there
    // is never read as an empty one.
    const TKioskSetting s = ReadKioskSetting(QStringLiteral("/nonexistent/kiosk.conf"),
                                             QStringLiteral("/sample"), QStringLiteral("/home/kiosk"));
    QVERIFY(!s.Ok);
    QVERIFY2(s.Error.startsWith(QStringLiteral("/nonexistent/kiosk.conf: cannot read it")),
             qPrintable(s.Error));
}

// Runs without a GUI application, so the test needs no display.
QTEST_GUILESS_MAIN(TestKioskConf)
#include "tst_kioskconf.moc"
