// The content's GBK text files: lines as the toolkit read them, and its error for a file that
// cannot be opened.
#include "../fiforescue.h"
#include "platform/errors/exception.h"
#include "platform/fs/textfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestTextFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString Write(const QByteArray& bytes) {
        const QString path = dir.filePath(QStringLiteral("face.txt"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write fixture");
        f.write(bytes);
        return path;
    }

private Q_SLOTS:
    void lines_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        // "中药" in GBK; GB18030 also has the euro sign and four-byte sequences beyond GBK.
        QTest::newRow("gbk crlf") << QByteArray("\xd6\xd0\xd2\xa9\r\nabc\r\n")
                                  << QStringList{QString::fromUtf8("中药"), "abc"};
        QTest::newRow("lf and cr") << QByteArray("a\nb\rc") << QStringList{"a", "b", "c"};
        QTest::newRow("blank lines kept") << QByteArray("a\r\n\r\nb\n\n") << QStringList{"a", "", "b", ""};
        QTest::newRow("euro sign") << QByteArray("\xa2\xe3") << QStringList{QString::fromUtf8("€")};
        QTest::newRow("four-byte sequence")
            << QByteArray("\x94\x39\xfc\x36") << QStringList{QString::fromUtf8("😀")};
        QTest::newRow("text ends at NUL") << QByteArray("a\nb\0c\nd", 7) << QStringList{"a", "b"};
        QTest::newRow("empty") << QByteArray() << QStringList{};
        QTest::newRow("broken byte") << QByteArray("\xd6")
                                     << QStringList{QString(QChar::ReplacementCharacter)};
        // Past the read cap: the lines that end within it, or the cap's bytes when none ends there.
        QTest::newRow("long file") << QByteArray("\xd6\xd0\xd2\xa9\r\n").repeated(20000)
                                   << QStringList(int(KMaxTextBytes / 6), QString::fromUtf8("中药"));
        QTest::newRow("one long line")
            << QByteArray(int(KMaxTextBytes) * 2, 'a') << QStringList{QString(int(KMaxTextBytes), u'a')};
    }
    void lines() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QCOMPARE(LoadStringsFromFile(Write(bytes)), lines);
    }

    void missingFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "author.txt"
                                 << "No such file or directory";
        QTest::newRow("folder") << "sub"
                                << "Is a directory";
    }
    void missingFile() {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub")));
        const QString path = dir.filePath(name);
        try {
            LoadStringsFromFile(path);
            QFAIL("no error");
        } catch (const EFOpenError& e) {
            QCOMPARE(e.Message(), QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason));
        }
    }

    // A pipe in the text's place is reported like any file that cannot be opened, without waiting.
    void pipe() {
        const QString path = dir.filePath(QStringLiteral("pipe.txt"));
        TFifoRescue fifo(path);
        QVERIFY(fifo.Made());
        QString message;
        try {
            LoadStringsFromFile(path);
        } catch (const EFOpenError& e) {
            message = e.Message();
        }
        QVERIFY(!fifo.Finish());
        QCOMPARE(message, QStringLiteral("Cannot open file \"%1\". Not a regular file").arg(path));
    }
};

QTEST_GUILESS_MAIN(TestTextFile)
#include "tst_textfile.moc"
