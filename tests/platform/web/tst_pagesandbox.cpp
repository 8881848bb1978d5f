// What a page may leave behind or raise, tried as hostile pages would: the page stores nothing (no
// file under HOME, the XDG folders or TMPDIR, not even one held open after unlinking), raises no
// dialog or chooser, and a hidden page neither plays nor keeps its renderer's processors busy.
#include "platform/web/pagepolicy.h"
#include "platform/web/webbrowser.h"
#include "platform/web/webloader.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWindow>
#include <csignal>
#include <unistd.h>

namespace {
QString GPrivate;  // HOME, the XDG folders and TMPDIR all lie in it
QString GFixtures; // the disc, outside them

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString Evaluate(TWebBrowser& b, const QString& js) {
    QString result;
    bool done = false;
    b.RunJavaScript(js, [&](const QVariant& v) {
        result = v.toString();
        done = true;
    });
    for (int i = 0; i < 1000 && !done; ++i)
        QTest::qWait(10);
    return result;
}

bool Show(TWebBrowser& b, const QString& path) {
    b.Navigate(path);
    return QTest::qWaitFor([&] { return !b.Busy(); }, 30000);
}

// This process and every process below it (the engine's).
QList<int> ProcessTree() {
    QMap<int, int> parent;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numeric = false;
        const int pid = entry.toInt(&numeric);
        if (!numeric) continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1) parent.insert(pid, fields[1].toInt());
    }
    QList<int> tree{int(getpid())};
    for (int i = 0; i < tree.size(); ++i)
        for (auto it = parent.cbegin(); it != parent.cend(); ++it)
            if (it.value() == tree[i] && !tree.contains(it.key())) tree << it.key();
    return tree;
}

// Files in the private folders that the process tree holds open, unlinked ones included.
QStringList HeldOpen() {
    QStringList held;
    for (int pid : ProcessTree()) {
        const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
        for (const QString& fd : QDir(fds).entryList(QDir::Files | QDir::System))
            if (const QString target = QFile::symLinkTarget(fds + u'/' + fd); target.startsWith(GPrivate))
                held << target;
    }
    return held;
}

// Every file and folder below the private folders but `except`.
QStringList Written(const QString& except) {
    QStringList found;
    QDirIterator it(GPrivate, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        if (const QString path = it.next(); !path.startsWith(except)) found << path.mid(GPrivate.size());
    found.sort();
    return found;
}

// The processor time (user and system, clock ticks) of each process of the tree but this one.
qint64 EngineTicks() {
    qint64 ticks = 0;
    for (int pid : ProcessTree()) {
        if (pid == int(getpid())) continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12) ticks += fields[11].toLongLong() + fields[12].toLongLong();
    }
    return ticks;
}

// The share of one processor the engine's processes used over `ms`.
// Four looping workers, seen running: more than half a core even on a two-core machine whose other
// core is taken by other tests (a frozen page stays under 0.3).
constexpr double KWorkersRunning = 0.6;

double EngineLoad(int ms) {
    const qint64 before = EngineTicks();
    QTest::qWait(ms);
    return double(EngineTicks() - before) / double(sysconf(_SC_CLK_TCK)) / (ms / 1000.0);
}
} // namespace

class TestPageSandbox : public QObject {
    Q_OBJECT
    QTemporaryDir root{GFixtures + QStringLiteral("/disc-XXXXXX")};
    QString disc;
    QStringList before;

private Q_SLOTS:
    void initTestCase() {
        disc = root.filePath("disc");
        QVERIFY(QDir().mkpath(disc));
        SetPageFolder(disc);
        WriteFile(disc + "/plain.htm", "<html><body>PLAIN</body></html>");
        WriteFile(disc + "/other.htm", "<html><body>OTHER</body></html>");
        WriteFile(disc + "/data.bin", QByteArray(1 << 20, '\x01'));
        before = Written(root.path());
    }

    // Each way a page stores: it finds the store missing or refused, and nothing reaches the disk.
    void storesNothing() {
        WriteFile(disc + "/store.htm", R"(<html><body>STORE<a id=d download="x.bin"
href="data:application/octet-stream;base64,AAAAAAAAAAAA">d</a><a id=b download="y.bin">b</a>
<a id=f download href="data.bin">f</a><script>
var big = new Array(1 << 20).join('x');
var r = {gc: typeof gc, sqltype: typeof openDatabase};
try { var db = openDatabase('d', '1', 'd', 50 << 20);
  db.transaction(function(t){ t.executeSql('CREATE TABLE t(v)'); for (var i = 0; i < 20; ++i) t.executeSql('INSERT INTO t VALUES(?)', [big]); },
    function(e){ r.sql = 'error ' + e.message; }, function(){ r.sql = 'stored'; });
} catch (e) { r.sql = 'refused ' + e; }
try { localStorage.setItem('k', big.slice(0, 1 << 20)); r.local = 'stored'; } catch (e) { r.local = 'refused ' + e; }
try { var q = indexedDB.open('i', 1);
  q.onupgradeneeded = function(){ q.result.createObjectStore('s'); };
  q.onsuccess = function(){ var t = q.result.transaction('s', 'readwrite');
    for (var i = 0; i < 20; ++i) t.objectStore('s').put(big + i, i);
    t.oncomplete = function(){ r.idb = 'stored'; }; t.onerror = function(){ r.idb = 'error'; }; };
  q.onerror = function(){ r.idb = 'error'; };
} catch (e) { r.idb = 'refused ' + e; }
try { caches.open('c').then(function(c){ return c.put('plain.htm', new Response(big)); })
  .then(function(){ r.cache = 'stored'; }, function(e){ r.cache = 'error ' + e; }); } catch (e) { r.cache = 'refused ' + e; }
setInterval(function(){ document.title = JSON.stringify(r); }, 100);
document.getElementById('b').href = URL.createObjectURL(new Blob([big]));
['d', 'b', 'f'].forEach(function(id){ document.getElementById(id).click(); });
</script></body></html>)");
        TWebBrowser b;
        b.resize(300, 200);
        b.show();
        QVERIFY(Show(b, disc + "/plain.htm"));
        int downloads = 0;
        auto* view = qobject_cast<QWebEngineView*>(b.View());
        connect(view->page()->profile(), &QWebEngineProfile::downloadRequested, this,
                [&](QWebEngineDownloadRequest* d) {
                    ++downloads;
                    QCOMPARE(d->state(), QWebEngineDownloadRequest::DownloadCancelled);
                });
        QVERIFY(Show(b, disc + "/store.htm"));
        QTest::qWait(3000);
        qInfo("page: %s", qPrintable(Evaluate(b, "document.title")));
        // A file the engine cannot show is a download too.
        b.Navigate(disc + "/data.bin");
        QTRY_VERIFY_WITH_TIMEOUT(downloads >= 4, 10000);
        const QStringList held = HeldOpen();
        QVERIFY2(held.isEmpty(), qPrintable(held.join(u' ')));
        QVERIFY(Show(b, disc + "/plain.htm"));
        QTest::qWait(1000);
        QCOMPARE(HeldOpen(), QStringList());
        QStringList now = Written(root.path());
        for (const QString& e : before)
            now.removeOne(e);
        QVERIFY2(now.isEmpty(), qPrintable(now.join(u' ')));
    }

    // The choosers a page can open (colour, file) never reach the screen, and the page takes the
    // next click.
    void noChooser() {
        WriteFile(disc + "/choosers.htm", R"html(<html><body style="margin:0">
<input id=c type=color style="position:absolute;left:0;top:0;width:300px;height:100px">
<input id=f type=file style="position:absolute;left:0;top:100px;width:300px;height:50px">
<div style="position:absolute;left:0;top:150px;width:300px;height:50px"
 onclick="document.title = 'clicked ' + (++window.n)">x</div><script>window.n = 0;</script></body></html>)html");
        TWebBrowser b;
        b.resize(300, 200);
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        QVERIFY(Show(b, disc + "/choosers.htm"));
        const auto shown = [] {
            int n = 0;
            for (QWindow* w : QGuiApplication::topLevelWindows())
                if (w->isVisible()) ++n;
            return n;
        };
        const int windows = shown();
        QWidget* target = b.View()->focusProxy();
        QVERIFY(target);
        for (const QPoint at : {QPoint(150, 50), QPoint(150, 125)}) {
            QTest::mouseClick(target, Qt::LeftButton, {}, at);
            QTest::qWait(1500);
            QCOMPARE(shown(), windows);
            QVERIFY(!QApplication::activeModalWidget());
        }
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(150, 175));
        QTRY_COMPARE(Evaluate(b, "document.title"), QStringLiteral("clicked 1"));
    }

    // Workers that loop for ever take no processor while their page is hidden (it is frozen once its
    // renderer is seen busy, and not ended for it), take up again when it is shown, are ended with their
    // renderer once they have held a processor for the watchdog's limit, and stop when their page is left.
    void loopingWorkers() {
        WriteFile(disc + "/workers.htm", R"(<html><body>WORKERS<script>
var src = URL.createObjectURL(new Blob(['for (;;) {}'], {type: 'text/javascript'}));
for (var i = 0; i < 4; ++i) new Worker(src);
</script></body></html>)");
        TWebBrowser b;
        b.resize(300, 200);
        b.show();
        QVERIFY(Show(b, disc + "/workers.htm"));
        auto* view = qobject_cast<QWebEngineView*>(b.View());
        const qint64 pid = view->page()->renderProcessPid();
        QTRY_VERIFY(EngineLoad(500) > KWorkersRunning);
        b.hide();
        QTRY_VERIFY_WITH_TIMEOUT(EngineLoad(500) < 0.3, 5000);
        QCOMPARE(view->page()->lifecycleState(), QWebEnginePage::LifecycleState::Frozen);
        QVERIFY(view->page()->isAudioMuted());
        QTest::qWait(11000);
        QCOMPARE(view->page()->renderProcessPid(), pid);
        b.show();
        QTRY_VERIFY(EngineLoad(500) > KWorkersRunning);
        QVERIFY(!view->page()->isAudioMuted());
        // Shown, they are ended once they have held a processor through the watchdog's limit. On a
        // loaded machine a second in which they get less starts the count again (18.8 s was seen
        // on two cores shared with other runs), so the wait is three times its 10 s.
        QElapsedTimer spinning;
        spinning.start();
        QTRY_VERIFY_WITH_TIMEOUT(view->page()->renderProcessPid() != pid, 30000);
        qInfo("ended after %lld ms", spinning.elapsed());
        QTRY_VERIFY_WITH_TIMEOUT(EngineLoad(500) < 0.3, 5000);
        QVERIFY(Show(b, disc + "/plain.htm"));
        QTRY_COMPARE(Evaluate(b, "document.body.innerText"), QStringLiteral("PLAIN"));

        QVERIFY(Show(b, disc + "/workers.htm"));
        QTRY_VERIFY(EngineLoad(500) > KWorkersRunning);
        QVERIFY(Show(b, disc + "/plain.htm"));
        QTRY_VERIFY_WITH_TIMEOUT(EngineLoad(500) < 0.3, 5000);
    }

    // A page heard while it is hidden is frozen: its sound is stopped, not only muted.
    void soundingWhileHidden() {
        WriteFile(disc + "/tone.htm", R"(<html><body style="margin:0;height:100%"
onclick="var c = new AudioContext(), o = c.createOscillator(), g = c.createGain();
g.gain.value = 0.01; o.connect(g); g.connect(c.destination); o.start();">TONE</body></html>)");
        TWebBrowser b;
        b.resize(300, 200);
        b.show();
        QVERIFY(Show(b, disc + "/tone.htm"));
        auto* view = qobject_cast<QWebEngineView*>(b.View());
        QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {}, QPoint(10, 10));
        if (!QTest::qWaitFor([&] { return view->page()->recentlyAudible(); }, 5000))
            QSKIP("no sound output here");
        b.hide();
        QTRY_COMPARE(view->page()->lifecycleState(), QWebEnginePage::LifecycleState::Frozen);
        QVERIFY(view->page()->isAudioMuted());
        QTRY_VERIFY_WITH_TIMEOUT(!view->page()->recentlyAudible(), 10000);
        b.show();
        QTRY_VERIFY(!view->page()->isAudioMuted());
    }

    // A page whose renderer ends while it is hidden is there again when it is shown. An idle page is
    // muted when hidden but not told it is (each time it was told, the program's process kept one
    // more shared-memory mapping), and it stays so.
    void endedWhileHidden() {
        TWebBrowser b;
        b.resize(300, 200);
        b.show();
        QVERIFY(Show(b, disc + "/plain.htm"));
        auto* view = qobject_cast<QWebEngineView*>(b.View());
        b.hide();
        QTRY_VERIFY(view->page()->isAudioMuted());
        QTest::qWait(2500);
        QVERIFY(view->page()->isVisible());
        QCOMPARE(view->page()->lifecycleState(), QWebEnginePage::LifecycleState::Active);
        const qint64 pid = view->page()->renderProcessPid();
        ::kill(pid_t(pid), SIGKILL);
        QTRY_VERIFY(view->page()->renderProcessPid() != pid);
        b.show();
        QTRY_COMPARE_WITH_TIMEOUT(Evaluate(b, "document.body ? document.body.innerText : ''"),
                                  QStringLiteral("PLAIN"), 10000);
        // A hidden page still loads what it is sent.
        b.hide();
        QTRY_VERIFY(view->page()->isAudioMuted());
        QVERIFY(Show(b, disc + "/other.htm"));
        b.show();
        QTRY_COMPARE_WITH_TIMEOUT(Evaluate(b, "document.body ? document.body.innerText : ''"),
                                  QStringLiteral("OTHER"), 10000);
    }
};

int main(int argc, char** argv) {
    // The engine's own folders, every one a test can name, in a folder of the test's; read-only when
    // the test is run so (the program must not need to write there either).
    QTemporaryDir fixtures, home;
    GFixtures = fixtures.path();
    GPrivate = home.path();
    for (const char* name :
         {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "TMPDIR"})
        qputenv(name, QFile::encodeName(GPrivate + u'/' + QString::fromLatin1(name).toLower()));
    for (const char* name :
         {"home", "xdg_config_home", "xdg_cache_home", "xdg_data_home", "xdg_state_home", "tmpdir"})
        QDir().mkpath(GPrivate + u'/' + QString::fromLatin1(name));
    const bool readOnly = qEnvironmentVariableIsSet("KESTROVA_TEST_READONLY_HOME");
    if (readOnly)
        for (const QString& d : QDir(GPrivate).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QFile::setPermissions(GPrivate + u'/' + d, QFile::ReadOwner | QFile::ExeOwner);
    PrepareWebEngine();
    QApplication app(argc, argv);
    TestPageSandbox t;
    const int failed = QTest::qExec(&t, argc, argv);
    if (readOnly)
        for (const QString& d : QDir(GPrivate).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QFile::setPermissions(GPrivate + u'/' + d,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return failed;
}
#include "tst_pagesandbox.moc"
