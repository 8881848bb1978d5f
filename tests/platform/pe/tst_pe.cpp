// Resource-only modules: our writer's output read by our reader, by wrestool and by windres; modules
// built by the real Windows toolchain read by us; and damaged modules that must fail safely.
#include "pewriter/pewriter.h"
#include "platform/errors/exception.h"
#include "platform/pe/resourcemodule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
using TItems = QList<QPair<QString, QByteArray>>;

QByteArray Bytes(int size, quint32 seed) {
    QByteArray b(size, '\0');
    QRandomGenerator g(seed);
    for (char& c : b)
        c = char(g.bounded(256));
    return b;
}

// Pictures of the sizes a disc holds, a zero-byte one among them.
TItems SampleItems() {
    return {{"splash2", Bytes(5000, 1)}, {"A0309T", Bytes(150000, 2)}, {"bgImage", Bytes(3, 3)},
            {"aend", QByteArray()},      {"A1", Bytes(8, 4)},          {"firstkavru", Bytes(4097, 5)}};
}

QByteArray Run(const QString& program, const QStringList& args, const QString& dir = {}) {
    QProcess p;
    if (!dir.isEmpty()) p.setWorkingDirectory(dir);
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning() << program << args << p.readAllStandardError();
        return QByteArray("FAILED");
    }
    return p.readAllStandardOutput();
}

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("MISSING");
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Every resource of type JPEG as (name, bytes), in directory order.
TItems Listing(const TResourceModule& m) {
    TItems out;
    for (const auto& r : m.Resources(u"jpeg"))
        out.append({r.Name, r.Data.toByteArray()});
    return out;
}

// Builds a module from an .rc (or .res) file with windres and ld, as a Windows developer's makefile would.
// `arch` is i686 (a 32-bit module) or x86_64 (PE32+).
QString BuildWithToolchain(const QString& dir, const QString& source, const QString& name,
                           const QString& arch = QStringLiteral("i686")) {
    if (Run(arch + "-w64-mingw32-windres", {"--preprocessor=cpp", "-i", source, "-o", name + ".o"}, dir) ==
        "FAILED")
        return {};
    if (Run(arch + "-w64-mingw32-ld", {"--dll", "-e", "0", "-s", "-o", name + ".dll", name + ".o"}, dir) ==
        "FAILED")
        return {};
    return dir + "/" + name + ".dll";
}

quint32 U32(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}
void SetU32(QByteArray& b, qsizetype at, quint32 v) {
    qToLittleEndian(v, b.data() + at);
}
void SetU16(QByteArray& b, qsizetype at, quint16 v) {
    qToLittleEndian(v, b.data() + at);
}

// Where our writer puts things: the resource section at 0x200 (image address 0x1000); the root's one
// entry at +16, the type directory at +24 with its entries from +40.
constexpr qsizetype Rsrc = 0x200;
} // namespace

class TestPe : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

private Q_SLOTS:
    void initTestCase() { QVERIFY(tmp.isValid()); }

    void writerOutputReadBack_data() {
        QTest::addColumn<bool>("plus");
        QTest::newRow("PE32") << false;
        QTest::newRow("PE32+") << true;
    }
    void writerOutputReadBack() {
        QFETCH(bool, plus);
        TResourceModuleOptions o;
        o.Pe32Plus = plus;
        const QString path = tmp.filePath(plus ? "w64.dll" : "w32.dll");
        WriteResourceModule(path, SampleItems(), o);
        const auto m = TResourceModule::Load(path);
        QVERIFY(m);
        QCOMPARE(m->Pe32Plus(), plus);
        for (const auto& [name, bytes] : SampleItems()) {
            for (const QString& spelling : {name, name.toUpper(), name.toLower()}) {
                const auto r = m->FindResource(u"JpEg", spelling);
                QVERIFY2(r, qPrintable(spelling));
                QCOMPARE(r->toByteArray(), bytes);
                // A view into the mapped file, not a copy.
                QVERIFY(r->data() >= m->Image().data() &&
                        r->data() + r->size() <= m->Image().data() + m->Image().size());
            }
        }
        QVERIFY(!m->FindResource(u"jpeg", u"splash"));
        QVERIFY(!m->FindResource(u"png", u"splash2"));
        // Stored upper-cased and sorted.
        QStringList names;
        for (const auto& r : m->Resources(u"JPEG"))
            names << r.Name;
        QCOMPARE(names, QStringList({"A0309T", "A1", "AEND", "BGIMAGE", "FIRSTKAVRU", "SPLASH2"}));
    }

    void writerRefusesDuplicates() {
        QVERIFY_THROWS_EXCEPTION(Exception, BuildResourceModule({{"splash2", "a"}, {"Splash2", "b"}}));
        QVERIFY_THROWS_EXCEPTION(Exception, BuildResourceModule({{"", "a"}}));
    }

    // wrestool extracts every resource of our module byte for byte, under the upper-cased names.
    void wrestoolReadsWriterOutput_data() { writerOutputReadBack_data(); }
    void wrestoolReadsWriterOutput() {
        QFETCH(bool, plus);
        TResourceModuleOptions o;
        o.Pe32Plus = plus;
        const QString dir = tmp.filePath(plus ? "wres64" : "wres32");
        QDir().mkpath(dir);
        WriteResourceModule(dir + "/X.DLL", SampleItems(), o);
        QDir().mkpath(dir + "/out");
        QVERIFY(Run("wrestool", {"-x", "--raw", "-o", dir + "/out", dir + "/X.DLL"}) != "FAILED");
        QStringList files = QDir(dir + "/out").entryList(QDir::Files, QDir::Name);
        QCOMPARE(files.size(), SampleItems().size());
        for (const auto& [name, bytes] : SampleItems())
            QCOMPARE(ReadFile(dir + "/out/X.DLL_JPEG_" + name.toUpper() + "_0"), bytes);
    }

    // windres reads our module: as an .rc script it names every picture; as a .res file built again by
    // the toolchain, it holds the same.
    void windresRoundTrip() {
        const QString dir = tmp.filePath("windres");
        QDir().mkpath(dir);
        WriteResourceModule(dir + "/X.DLL", SampleItems());
        const QByteArray rc =
            Run("i686-w64-mingw32-windres", {"--preprocessor=cpp", "-i", "X.DLL", "-O", "rc"}, dir);
        QVERIFY(rc != "FAILED");
        for (const auto& item : SampleItems())
            QVERIFY2(rc.contains("\"" + item.first.toUpper().toLatin1() + "\" \"JPEG\""),
                     rc.left(400).constData());
        QVERIFY(Run("i686-w64-mingw32-windres", {"-i", "X.DLL", "-O", "res", "-o", "again.res"}, dir) !=
                "FAILED");
        const QString rebuilt = BuildWithToolchain(dir, "again.res", "again");
        QVERIFY(!rebuilt.isEmpty());
        const auto ours = TResourceModule::Load(dir + "/X.DLL");
        const auto theirs = TResourceModule::Load(rebuilt);
        QVERIFY(ours && theirs);
        QCOMPARE(Listing(*theirs), Listing(*ours));
    }

    // A module compiled from an .rc file the usual way: lower-case names and type, several languages.
    void toolchainModulesRead_data() {
        QTest::addColumn<QString>("arch");
        QTest::newRow("32-bit") << "i686";
        QTest::newRow("64-bit") << "x86_64";
    }
    void toolchainModulesRead() {
        QFETCH(QString, arch);
        const QString dir = tmp.filePath("toolchain-" + arch);
        QDir().mkpath(dir);
        QString rc;
        for (const auto& [name, bytes] : SampleItems()) {
            WriteFile(dir + "/" + name + ".jpg", bytes);
            rc += name + " jpeg \"" + name + ".jpg\"\n";
        }
        rc += "LANGUAGE 4, 2\nzh jpeg \"A1.jpg\"\nLANGUAGE 9, 1\nzh jpeg \"bgImage.jpg\"\n";
        rc += "7 jpeg \"A1.jpg\"\n";
        WriteFile(dir + "/tool.rc", rc.toUtf8());
        const QString path = BuildWithToolchain(dir, "tool.rc", "tool", arch);
        QVERIFY(!path.isEmpty());
        const auto m = TResourceModule::Load(path);
        QVERIFY(m);
        QCOMPARE(m->Pe32Plus(), arch == "x86_64");
        for (const auto& [name, bytes] : SampleItems()) {
            const auto r = m->FindResource(u"jpeg", name);
            QVERIFY2(r, qPrintable(name));
            QCOMPARE(r->toByteArray(), bytes);
        }
        // Any language will do: the first one stored.
        QVERIFY(m->FindResource(u"JPEG", u"zh"));
        QCOMPARE(m->FindResource(u"JPEG", u"#7")->toByteArray(), Bytes(8, 4));
        QVERIFY(!m->FindResource(u"JPEG", u"7"));

        // Our writer's module with the same pictures reads alike.
        WriteResourceModule(dir + "/ours.dll", SampleItems());
        const auto ours = TResourceModule::Load(dir + "/ours.dll");
        TItems theirs = Listing(*m);
        theirs.removeIf([](const auto& i) { return i.first == "ZH" || i.first == "#7"; });
        QCOMPARE(theirs, Listing(*ours));
    }

    void notModules_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = BuildResourceModule(SampleItems());
        QByteArray b;
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray(
            "This is not a module at all, just text......................................");
        b = good;
        b[0] = 'Z';
        QTest::newRow("no MZ") << b;
        b = good;
        b[0x80] = 'N';
        QTest::newRow("no PE signature") << b;
        b = good;
        SetU16(b, 0x80 + 24, 0x107);
        QTest::newRow("unknown optional header") << b;
        b = good;
        SetU32(b, 0x3C, 0xFFFFFFF0u);
        QTest::newRow("PE offset past the end") << b;
        b = good;
        SetU16(b, 0x80 + 6, 0xFFFF);
        QTest::newRow("section count past the end") << b;
        b = good;
        SetU32(b, 0x80 + 24 + 224 + 20, 0xFFFFFF00u);
        QTest::newRow("section data past the end") << b;
        for (qsizetype cut :
             {qsizetype(63), qsizetype(0x90), qsizetype(0x1A0), qsizetype(0x200), good.size() - 1})
            QTest::newRow(qPrintable(QString("truncated to %1").arg(cut))) << good.left(cut);
    }
    void notModules() {
        QFETCH(QByteArray, bytes);
        QVERIFY(!TResourceModule::FromBytes(bytes));
        const QString path = tmp.filePath("bad.dll");
        WriteFile(path, bytes);
        QVERIFY(!TResourceModule::Load(path));
    }

    void missingFileIsEmptyHandle() { QVERIFY(!TResourceModule::Load(tmp.filePath("nothing-here.dll"))); }

    // A pipe in a library's place is no module, and must not wait for a writer: start-up would hang.
    void pipeIsEmptyHandle() {
        const QString path = tmp.filePath("pipe.dll");
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        // Should the load wait, this opens the pipe's other end after a while so the test ends.
        std::atomic<bool> done{false}, rescued{false};
        std::thread rescuer([&] {
            for (int i = 0; i < 500 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (done) return;
            rescued = true;
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
            if (fd >= 0) ::close(fd);
        });
        const bool loaded = TResourceModule::Load(path) != nullptr;
        done = true;
        rescuer.join();
        QVERIFY(!rescued);
        QVERIFY(!loaded);
    }

    // Damage inside the resource directory hides what it touches and nothing else.
    void damagedDirectories_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("found"); // of A1, SPLASH2, AEND (zero bytes)
        const QByteArray good = BuildResourceModule({{"A1", "one"}, {"SPLASH2", "two"}, {"AEND", ""}});
        // Entries: AEND, A1? No: sorted A1, AEND, SPLASH2.
        const qsizetype typeEntries = Rsrc + 40;
        QByteArray b;
        QTest::newRow("sound") << good << QStringList({"A1", "SPLASH2", "AEND"});
        b = good;
        SetU32(b, Rsrc + 20, 0x80000000u); // the type points at the root again
        QTest::newRow("directory loop at the root") << b << QStringList();
        b = good;
        SetU32(b, typeEntries + 4, 0x80000000u | 24); // A1's languages are the type directory itself
        QTest::newRow("directory pointing at its parent") << b << QStringList({"SPLASH2", "AEND"});
        b = good;
        SetU32(b, typeEntries + 4, 0x80000000u | 0x7FFFFFF0u);
        QTest::newRow("subdirectory past the end") << b << QStringList({"SPLASH2", "AEND"});
        b = good;
        SetU32(b, typeEntries + 16, 0x80000000u | 0x7FFFFFFFu); // SPLASH2's name
        QTest::newRow("name past the end") << b << QStringList({"A1", "AEND"});
        b = good;
        SetU16(b, Rsrc + 24 + 12, 0xFFFF); // the type directory claims 65535 + 65535 entries
        SetU16(b, Rsrc + 24 + 14, 0xFFFF);
        QTest::newRow("entry counts past the end") << b << QStringList({"A1", "SPLASH2", "AEND"});
        // The data entries follow the strings; find A1's by its size 3 and its address.
        b = good;
        for (qsizetype at = Rsrc; at + 16 <= b.size(); at += 4)
            if (U32(b, at + 4) == 3 && U32(b, at) >= 0x1000 && U32(b, at) < 0x2000 &&
                b.mid(Rsrc + U32(b, at) - 0x1000, 3) == "one") {
                SetU32(b, at + 4, 0x7FFFFFFF);
                break;
            }
        QTest::newRow("data running past the file") << b << QStringList({"SPLASH2", "AEND"});
        b = good;
        SetU32(b, 0x80 + 24 + 96 + 16, 0x00500000); // the resource directory's address outside every section
        QTest::newRow("directory outside the sections") << b << QStringList();
    }
    void damagedDirectories() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, found);
        const auto m = TResourceModule::FromBytes(bytes);
        QVERIFY(m);
        QStringList seen;
        for (const QString name : {"A1", "SPLASH2", "AEND"})
            if (m->FindResource(u"jpeg", name)) seen << name;
        QCOMPARE(seen, found);
        QStringList listed;
        for (const auto& r : m->Resources(u"jpeg"))
            listed << r.Name;
        listed.sort();
        found.sort();
        QCOMPARE(listed, found);
    }

    // Directories that overlap in every possible way: the walk still ends, having read within the file.
    void hostileOverlappingDirectories() {
        QByteArray b = BuildResourceModule({{"A1", Bytes(70000, 9)}});
        // Turn the picture's bytes into directory headers claiming 2 x 65535 entries, each entry pointing
        // at the next header: a listing would read billions of entries without its budget.
        const qsizetype data = b.indexOf(Bytes(70000, 9).left(64));
        QVERIFY(data > 0);
        const quint32 dataOff = quint32(data - Rsrc);
        for (qsizetype at = data; at + 16 <= data + 70000; at += 8) {
            SetU16(b, at + 12, 0xFFFF);
            SetU16(b, at + 14, 0xFFFF);
            SetU32(b, at + 0, 0x80000000u | quint32(at - Rsrc + 8));
            SetU32(b, at + 4, 0x80000000u | quint32(at - Rsrc + 8));
        }
        SetU32(b, Rsrc + 20, 0x80000000u | 24);
        SetU32(b, Rsrc + 24 + 16, 0x80000000u | dataOff); // the one name entry leads into the maze
        SetU32(b, Rsrc + 24 + 20, 0x80000000u | dataOff);
        SetU16(b, Rsrc + 24 + 12, 0xFFFF);
        const auto m = TResourceModule::FromBytes(b);
        QVERIFY(m);
        QVERIFY(!m->FindResource(u"jpeg", u"A1"));
        QVERIFY(m->Resources(u"jpeg").isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPe)
#include "tst_pe.moc"
