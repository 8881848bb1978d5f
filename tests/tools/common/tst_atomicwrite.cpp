// The writers replace a file whole, and never replace what is not a regular file: a database or a
// module "written" to a link to /dev/null must leave the device alone.
#include "common/atomicwrite.h"
#include "mdbwriter/mdbwriter.h"
#include "pewriter/pewriter.h"
#include "platform/errors/exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

// Runs the file, database and module writers against targets they must refuse, then checks that
// those targets are still what they were. A second test writes one path twice and reads it back.
// Each test works in its own temporary folder, so neither depends on the other having run.
class TestAtomicWrite : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refusesWhatIsNotARegularFile() {
        QTemporaryDir dir;
        const QString link = dir.filePath("null.mdb");
        QVERIFY(QFile::link("/dev/null", link));
        QVERIFY(QDir(dir.path()).mkdir("folder.dll"));
        const QList<std::function<void()>> writes = {
            [&] { WriteFileAtomically(link, "x"); },
            [&] { WriteCatalogueMdb(link, {}); },
            [&] {
                WriteResourceModule(link, {{"A1", QByteArray("\xFF\xD8\xFF\xD9", 4)}});
            },
            [&] { WriteFileAtomically(dir.filePath("folder.dll"), "x"); },
        };
        // Four attempts, each of which must throw Exception: three go through the link to the
        // device, the last names a directory.
        for (const auto& write : writes) {
            QVERIFY_THROWS_EXCEPTION(Exception, write());
        }
        struct stat st {};
        QCOMPARE(stat("/dev/null", &st), 0);
        QVERIFY(S_ISCHR(st.st_mode));
        QVERIFY(QFileInfo(dir.filePath("folder.dll")).isDir());
    }
    void replacesWhole() {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.bin");
        WriteFileAtomically(path, "old");
        // The second text is longer than the first, and an appending writer would leave "oldnew
        // contents", so the exact comparison catches that.
        WriteFileAtomically(path, "new contents");
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("new contents"));
    }
};

QTEST_MAIN(TestAtomicWrite)
#include "tst_atomicwrite.moc"
