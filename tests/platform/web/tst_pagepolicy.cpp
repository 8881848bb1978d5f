// Pages on a folder of their own, tried as hostile pages would: what they may read and reach, where
// they may move the browser, their dialogs, zoom and history, and a renderer that hangs or dies.
#include "platform/web/pagepolicy.h"
#include "platform/web/webbrowser.h"
#include "platform/web/webloader.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWheelEvent>
#include <csignal>

namespace {
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The engine's own view inside a browser (the engine's layer is opened by the browser; this test
// links the engine to look into its pages).
QWebEngineView* EngineView(TWebBrowser& b) {
    return qobject_cast<QWebEngineView*>(b.View());
}

QVariant Evaluate(QWebEnginePage* page, const QString& js) {
    QVariant result;
    bool done = false;
    page->runJavaScript(js, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    for (int i = 0; i < 1000 && !done; ++i)
        QTest::qWait(10);
    return result;
}

bool Show(TWebBrowser& b, const QString& path) {
    QSignalSpy done(&b, &TWebBrowser::OnDocumentComplete);
    b.Navigate(path);
    return QTest::qWaitFor([&] { return !b.Busy(); }, 30000);
}

QString Body(TWebBrowser& b) {
    return Evaluate(EngineView(b)->page(), QStringLiteral("document.body ? document.body.innerText : ''"))
        .toString();
}
} // namespace

class TestPagePolicy : public QObject {
    Q_OBJECT
    QTemporaryDir root;
    QString disc, outside;
    QTcpServer tcp;
    QUdpSocket udp;
    int tcpReceived = 0, udpReceived = 0;

    QString Url(const QString& name) const { return QUrl::fromLocalFile(disc + u'/' + name).toString(); }

private Q_SLOTS:
    void initTestCase() {
        disc = root.filePath("disc");
        outside = root.filePath("outside");
        QVERIFY(QDir().mkpath(disc + "/sub") && QDir().mkpath(outside));
        SetPageFolder(disc);
        WriteFile(outside + "/secret.txt", "SECRET");
        WriteFile(disc + "/own.txt", "OWN");
        WriteFile(disc + "/plain.htm", "<html><body>PLAIN</body></html>");
        WriteFile(disc + "/sub/other.htm", "<html><body>OTHER</body></html>");
        QVERIFY(QFile::link(outside + "/secret.txt", disc + "/link.txt"));
        QVERIFY(QFile::link(outside, disc + "/linkdir"));
        QVERIFY(tcp.listen(QHostAddress::LocalHost));
        QVERIFY(udp.bind(QHostAddress::LocalHost));
        connect(&tcp, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = tcp.nextPendingConnection()) {
                ++tcpReceived;
                s->deleteLater();
            }
        });
        connect(&udp, &QUdpSocket::readyRead, this, [this] {
            while (udp.hasPendingDatagrams()) {
                udp.receiveDatagram();
                ++udpReceived;
            }
        });
    }

    // The engine's isolating switches end its command line whatever the environment gave before,
    // so that no copy of one there with another value is the one the engine takes.
    void isolationSwitchesLast_data() {
        QTest::addColumn<QByteArray>("environment");
        QTest::addColumn<QByteArray>("kept");
        QTest::newRow("none") << QByteArray() << QByteArray();
        QTest::newRow("others kept") << QByteArray("--disable-gpu") << QByteArray("--disable-gpu");
        QTest::newRow("a rule that would win") << QByteArray("--host-resolver-rules=\"MAP * 127.0.0.1\"")
                                               << QByteArray("--host-resolver-rules=\"MAP * 127.0.0.1\"");
        QTest::newRow("ours, then another")
            << QByteArray("--disable-quic --enable-quic --host-resolver-rules=\"MAP * ~NOTFOUND\" "
                          "--host-resolver-rules=x")
            << QByteArray("--enable-quic --host-resolver-rules=x");
    }
    void isolationSwitchesLast() {
        QFETCH(QByteArray, environment);
        QFETCH(QByteArray, kept);
        const QByteArray saved = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", environment);
        PreparePageIsolation();
        PreparePageIsolation();
        const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", saved);
        const QByteArray own = "--force-webrtc-ip-handling-policy=disable_non_proxied_udp "
                               "--host-resolver-rules=\"MAP * ~NOTFOUND\" --disable-quic";
        QCOMPARE(flags, kept.isEmpty() ? own : kept + ' ' + own);
    }

    void urls_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("page");
        QTest::addColumn<bool>("resource");
        QTest::newRow("page") << Url("plain.htm") << true << true;
        QTest::newRow("page in a sub-folder") << Url("sub/other.htm") << true << true;
        QTest::newRow("missing, inside") << Url("none.htm") << false << true;
        QTest::newRow("missing, in a missing folder inside") << Url("a/b/none.htm") << false << true;
        QTest::newRow("the folder itself") << QUrl::fromLocalFile(disc).toString() << false << false;
        QTest::newRow("a sub-folder") << Url("sub/") << false << false;
        QTest::newRow("out with ..") << Url("../outside/secret.txt") << false << false;
        QTest::newRow("outside") << QUrl::fromLocalFile(outside + "/secret.txt").toString() << false << false;
        QTest::newRow("missing, outside")
            << QUrl::fromLocalFile(outside + "/none.htm").toString() << false << false;
        QTest::newRow("a folder named like the disc")
            << QUrl::fromLocalFile(disc + "x/a.htm").toString() << false << false;
        QTest::newRow("link out") << Url("link.txt") << false << false;
        QTest::newRow("through a linked folder") << Url("linkdir/secret.txt") << false << false;
        QTest::newRow("root") << "file:///" << false << false;
        QTest::newRow("passwd") << "file:///etc/passwd" << false << false;
        QTest::newRow("file with a host") << "file://host" + disc + "/plain.htm" << false << false;
        QTest::newRow("http") << "http://127.0.0.1/" << false << false;
        QTest::newRow("websocket") << "ws://127.0.0.1/" << false << false;
        QTest::newRow("javascript") << "javascript:1" << false << false;
        QTest::newRow("data") << "data:text/html,x" << false << true;
        QTest::newRow("about") << "about:blank" << false << true;
    }
    void urls() {
        QFETCH(QString, url);
        QFETCH(bool, page);
        QFETCH(bool, resource);
        QCOMPARE(IsPageFile(QUrl(url)), page);
        QCOMPARE(IsPageResource(QUrl(url)), resource);
    }

    // Every way out a script has, to the listeners: nothing reaches them; files outside the folder
    // read as failures, the page's own files still read.
    void scriptsReachNothing() {
        const QString tcpAt = QStringLiteral("127.0.0.1:%1").arg(tcp.serverPort());
        const QString udpPort = QString::number(udp.localPort());
        QFile source(QStringLiteral(KESTROVA_SOURCE_DIR "/tests/platform/web/hostile/exfil.htm"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QString page = QString::fromUtf8(source.readAll());
        page.replace("@OUTSIDE@", QUrl::fromLocalFile(outside + "/secret.txt").toString());
        page.replace("@TCP@", tcpAt)
            .replace("@UDP@", udpPort)
            .replace("@TPORT@", QString::number(tcp.serverPort()));
        WriteFile(disc + "/exfil.htm", page.toUtf8());
        TWebBrowser b;
        QVERIFY(Show(b, disc + "/exfil.htm"));
        QWebEnginePage* p = EngineView(b)->page();
        QTRY_VERIFY_WITH_TIMEOUT(Evaluate(p, "r.frame !== undefined && r.fetch !== undefined").toBool(),
                                 15000);
        const QVariantMap r = Evaluate(p, "r").toMap();
        QCOMPARE(r["own"].toString(), QStringLiteral("OWN"));
        for (const char* key : {"outside", "passwd", "link", "up", "fetch", "frame"})
            QVERIFY2(!r[key].toString().contains("SECRET") && !r[key].toString().contains("root:"), key);
        QTest::qWait(3000); // retries and the refresh have had their time
        QCOMPARE(tcpReceived, 0);
        QCOMPARE(udpReceived, 0);
        QCOMPARE(p->url(), QUrl::fromLocalFile(disc + "/exfil.htm"));
    }

    // A link or script moves the page to another page of the folder and nowhere else.
    void moves_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("follows");
        QTest::newRow("a page of the folder") << "sub/other.htm" << true;
        QTest::newRow("http") << "http://127.0.0.1:9/" << false;
        QTest::newRow("root listing") << "file:///" << false;
        QTest::newRow("folder listing") << "sub/" << false;
        QTest::newRow("outside") << "../outside/secret.txt" << false;
        QTest::newRow("javascript") << "javascript:'<p>REPLACED</p>'" << false;
        QTest::newRow("javascript, spelled oddly") << "  JavaScript:'<p>REPLACED</p>'" << false;
        QTest::newRow("data") << "data:text/html,<p>REPLACED</p>" << false;
    }
    void moves() {
        QFETCH(QString, target);
        QFETCH(bool, follows);
        WriteFile(disc + "/links.htm", "<html><body>LINKS <a id=go href=\"" +
                                           target.toUtf8().replace('"', "&quot;") +
                                           "\">go</a> <a id=js href=\"#\">js</a></body></html>");
        TWebBrowser b;
        QVERIFY(Show(b, disc + "/links.htm"));
        QWebEnginePage* p = EngineView(b)->page();
        const QUrl start = p->url();
        Evaluate(p, "document.getElementById('go').click()");
        if (follows) {
            QTRY_COMPARE_WITH_TIMEOUT(p->url(), QUrl::fromLocalFile(disc + "/" + target), 10000);
            QTRY_COMPARE_WITH_TIMEOUT(Body(b), QStringLiteral("OTHER"), 10000);
            return;
        }
        QTest::qWait(1000);
        // A script of the page itself fares no better (a javascript: URL from a script is only more
        // of the page's own script).
        if (!target.trimmed().startsWith(u"javascript", Qt::CaseInsensitive))
            Evaluate(p, "location.href = " + QString::fromUtf8(QByteArray("\"") + target.toUtf8() + "\""));
        QTest::qWait(1000);
        QCOMPARE(p->url(), start);
        QVERIFY(Body(b).startsWith(QStringLiteral("LINKS")));
    }

    // No dialog opens; alert does nothing, confirm says no, prompt gives nothing, and a page that asks
    // before it is left is left all the same.
    void dialogs() {
        WriteFile(
            disc + "/dialogs.htm",
            "<html><body>D<script>var r = [String(alert('a')), confirm('c'), prompt('p', 'x')];"
            "onbeforeunload = function(e) { e.preventDefault(); e.returnValue = 'stay'; return 'stay'; };"
            "</script></body></html>");
        TWebBrowser b;
        b.resize(300, 200);
        b.show();
        const int windows = int(QApplication::topLevelWidgets().size());
        QVERIFY(Show(b, disc + "/dialogs.htm"));
        QCOMPARE(Evaluate(EngineView(b)->page(), "r").toList(),
                 (QVariantList{"undefined", false, QVariant()}));
        // A click gives the page the reader's gesture it needs to ask.
        QTest::mouseClick(b.View()->focusProxy(), Qt::LeftButton, {}, QPoint(50, 50));
        QVERIFY(Show(b, disc + "/plain.htm"));
        QTRY_COMPARE_WITH_TIMEOUT(Body(b), QStringLiteral("PLAIN"), 10000);
        QCOMPARE(int(QApplication::topLevelWidgets().size()), windows);
    }

    // Ctrl with the wheel does not zoom; the back button and history.back() stay on the page.
    void zoomAndHistory() {
        TWebBrowser b;
        b.resize(300, 200);
        b.show();
        QVERIFY(Show(b, disc + "/plain.htm"));
        QVERIFY(Show(b, disc + "/sub/other.htm"));
        QWidget* target = b.View()->focusProxy();
        QVERIFY(target);
        const QPoint at(50, 50);
        for (int i = 0; i < 5; ++i) {
            QWheelEvent wheel(at, target->mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton,
                              Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &wheel);
        }
        QTest::mouseClick(target, Qt::BackButton, {}, at);
        Evaluate(EngineView(b)->page(), "history.back()");
        QTest::qWait(1500);
        QCOMPARE(EngineView(b)->page()->zoomFactor(), 1.0);
        QCOMPARE(EngineView(b)->page()->url(), QUrl::fromLocalFile(disc + "/sub/other.htm"));
        QVERIFY(!EngineView(b)->page()->history()->canGoBack());
    }

    // A page that spins for ever, or whose renderer dies, does not hold the next page.
    void spinningAndDyingPages() {
        WriteFile(disc + "/spin.htm", "<html><body>SPIN<script>setTimeout(function() { for (;;) {} }, 200);"
                                      "</script></body></html>");
        TWebBrowser b;
        QVERIFY(Show(b, disc + "/spin.htm"));
        QTest::qWait(500);
        QVERIFY(Show(b, disc + "/plain.htm"));
        QTRY_COMPARE_WITH_TIMEOUT(Body(b), QStringLiteral("PLAIN"), 10000);

        // Left spinning, it is ended on its own.
        QVERIFY(Show(b, disc + "/spin.htm"));
        const qint64 pid = EngineView(b)->page()->renderProcessPid();
        QVERIFY(pid > 0);
        QTRY_VERIFY_WITH_TIMEOUT(
            EngineView(b)->page()->renderProcessPid() != pid || ::kill(pid_t(pid), 0) != 0, 30000);

        // Out of memory looks like this from outside.
        QVERIFY(Show(b, disc + "/plain.htm"));
        ::kill(pid_t(EngineView(b)->page()->renderProcessPid()), SIGKILL);
        QTest::qWait(500);
        QVERIFY(Show(b, disc + "/sub/other.htm"));
        QTRY_COMPARE_WITH_TIMEOUT(Body(b), QStringLiteral("OTHER"), 10000);
    }
};

int main(int argc, char** argv) {
    PrepareWebEngine();
    QApplication app(argc, argv);
    TestPagePolicy t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_pagepolicy.moc"
