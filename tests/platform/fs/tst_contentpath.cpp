// What a disc may name: entries inside its folder, links followed, and nothing outside it. A file
// whose links lead out reads as missing, and the file outside is never opened.
#include "platform/errors/exception.h"
#include "platform/fs/contentpath.h"
#include "platform/fs/textfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

// Builds one tree with a disc folder, an outside folder and links between them, then runs tables
// of cases against it. initTestCase runs before the other slots and fills the two paths they
// share; the later slots only read the tree. The rule cases put an entry through LiesInside and
// LoadTextFromFile together, so the yes-or-no answer and the reader's behaviour cannot drift
// apart. The canonicalInside cases check the path comparison alone, on made-up paths.
class TestContentPath : public QObject {
    Q_OBJECT
    QTemporaryDir root;
    QString disc, outside;

    // A QVERIFY here would only return from this helper and let the caller go on, so a failed open
    // ends the run through qFatal. The file closes as f goes out of scope.
    static void Write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write fixture");
        f.write(bytes);
    }
    // A relative target is resolved from the folder that holds the link, not from the working
    // directory.
    static void Link(const QString& target, const QString& link) {
        if (!QFile::link(target, link)) qFatal("cannot make link");
    }

private Q_SLOTS:
    void initTestCase() {
        disc = root.filePath(QStringLiteral("disc"));
        outside = root.filePath(QStringLiteral("outside"));
        QVERIFY(QDir().mkpath(disc + QStringLiteral("/sub")));
        QVERIFY(QDir().mkpath(outside + QStringLiteral("/folder")));
        Write(disc + QStringLiteral("/face.txt"), "inside");
        Write(disc + QStringLiteral("/sub/deep.txt"), "deep");
        Write(outside + QStringLiteral("/secret.txt"), "secret");
        Write(outside + QStringLiteral("/folder/secret.txt"), "secret");
        Link(QStringLiteral("face.txt"), disc + QStringLiteral("/link-inside.txt"));
        Link(QStringLiteral("sub"), disc + QStringLiteral("/subalias"));
        Link(outside + QStringLiteral("/secret.txt"), disc + QStringLiteral("/link-out.txt"));
        // Resolves as disc/../outside/secret.txt, because disc and outside are siblings under
        // root.
        Link(QStringLiteral("../outside/secret.txt"), disc + QStringLiteral("/relative-out.txt"));
        Link(outside + QStringLiteral("/folder"), disc + QStringLiteral("/folder-out"));
        Link(QStringLiteral("nowhere.txt"), disc + QStringLiteral("/dangling.txt"));
        Link(QStringLiteral("/proc/self/status"), disc + QStringLiteral("/proc.txt"));
        // No TFifoRescue guards this pipe: a reader that waited here for a writer would hang the
        // test.
        QVERIFY(mkfifo(QFile::encodeName(disc + QStringLiteral("/pipe.txt")).constData(), 0600) == 0);
        // The disc itself reached through a link: what lies in it is still inside.
        Link(disc, root.filePath(QStringLiteral("disc-link")));
    }

    // Each case: the path under the disc, whether it lies inside, and what the text reader makes of it
    // (its text, or the reason in its error).
    void rule_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("inside");
        QTest::addColumn<QString>("read");
        // Refused links give the same reason as a file that is absent, so the two cannot be told
        // apart by the error.
        const QString missing = QStringLiteral("error: No such file or directory");
        QTest::newRow("plain file") << "face.txt" << true << "inside";
        QTest::newRow("file in a folder") << "sub/deep.txt" << true << "deep";
        QTest::newRow("link inside") << "link-inside.txt" << true << "inside";
        QTest::newRow("through a folder link inside") << "subalias/deep.txt" << true << "deep";
        QTest::newRow("link out") << "link-out.txt" << false << missing;
        QTest::newRow("relative link out") << "relative-out.txt" << false << missing;
        QTest::newRow("link to a folder outside") << "folder-out" << false << missing;
        QTest::newRow("file under a folder link out") << "folder-out/secret.txt" << false << missing;
        // sub/.. is the disc and the next .. is root, so this lands on a file that does exist; it
        // is refused for its place.
        QTest::newRow("dot-dot out") << "sub/../../outside/secret.txt" << false << missing;
        QTest::newRow("dangling link") << "dangling.txt" << false << missing;
        QTest::newRow("link to /proc") << "proc.txt" << false << missing;
        QTest::newRow("missing") << "absent.txt" << false << missing;
        // Lying inside is about place, not kind: the folder passes that check and fails only when
        // it is read.
        QTest::newRow("a folder inside") << "sub" << true << "error: Is a directory";
        QTest::newRow("the disc folder itself") << "." << false << missing;
        QTest::newRow("fifo inside") << "pipe.txt" << true << "error: Not a regular file";
    }
    void rule() {
        QFETCH(QString, name);
        QFETCH(bool, inside);
        QFETCH(QString, read);
        // The second pass names the folder through a link. Resolving the path alone would compare
        // .../disc/face.txt with .../disc-link and wrongly refuse it.
        for (const QString& folder : {disc, root.filePath(QStringLiteral("disc-link"))}) {
            const QString path = folder + u'/' + name;
            QCOMPARE(LiesInside(path, folder), inside);
            QString got;
            try {
                got = LoadTextFromFile(path, folder);
            } catch (const EFOpenError& e) {
                // Keeps what follows the quoted path: from Cannot open file "/x/absent.txt". No
                // such file or directory, only the words after the closing quote, full stop and
                // space remain.
                got = QStringLiteral("error: ") + e.Message().section(QStringLiteral("\". "), 1);
                // The message names the disc's own path, as for a missing file.
                QVERIFY2(e.Message().contains(QFileInfo(path).absoluteFilePath()), qPrintable(e.Message()));
            }
            QCOMPARE(got, read);
        }
    }

    // Without a folder the reader follows links as before (the kit and tests read files anywhere).
    void noFolder() {
        // The same link that rule() sees refused, which shows that the outside file is readable
        // and that the folder argument makes the difference.
        QCOMPARE(LoadTextFromFile(disc + QStringLiteral("/link-out.txt")), QStringLiteral("secret"));
    }

    void canonicalInside_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("inside");
        QTest::newRow("below") << "/a/b/c"
                               << "/a/b" << true;
        QTest::newRow("same") << "/a/b"
                              << "/a/b" << false;
        // "/a/bc" begins with the characters of "/a/b", but the next one is c, not a slash; a bare
        // prefix test would let it in.
        QTest::newRow("prefix only") << "/a/bc"
                                     << "/a/b" << false;
        // The root already ends in a slash, so adding another before comparing would look for "//"
        // and miss "/x".
        QTest::newRow("root") << "/x"
                              << "/" << true;
        QTest::newRow("no folder") << "/x"
                                   << "" << false;
        QTest::newRow("no path") << ""
                                 << "/a" << false;
    }
    void canonicalInside() {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QFETCH(bool, inside);
        QCOMPARE(CanonicalInside(path, folder), inside);
    }
};

QTEST_GUILESS_MAIN(TestContentPath)
#include "tst_contentpath.moc"
