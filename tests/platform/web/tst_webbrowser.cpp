// The embedded browser on real pages: completion events per document, GBK decoding, the background
// put through the document, a stopped load, a missing file.
#include "platform/web/pagepolicy.h"
#include "platform/web/webbrowser.h"
#include "platform/web/webloader.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

namespace {
// QVERIFY returns from this helper only, so a failed open marks the test as failed but the caller
// still goes on to its next line. The file is closed, and so flushed, when f goes out of scope,
// before a browser is asked to load it.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// GB18030 extends GBK, so for the characters used here the bytes are the GBK ones.
QByteArray Gbk(const QString& s) {
    QStringEncoder enc("GB18030");
    return enc.encode(s);
}

// The script's answer arrives through a callback, so the wait has to keep the event loop turning.
// It makes up to 1000 waits of 10 ms, about 10 s, and then returns an empty string, which looks
// the same as a script that gave no value.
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
} // namespace

class TestWebBrowser : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private Q_SLOTS:
    void initTestCase() {
        SetPageFolder(dir.path());
        // The last character is in GBK but not in GB2312, so the page declaring gb2312 reads back
        // correctly only if that label is decoded as GBK.
        const QString text = QStringLiteral("人参 镕");
        WriteFile(dir.filePath("declared.htm"),
                  "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                  "charset=gb2312\"></head><body><p id=t>" +
                      Gbk(text) + "</p></body></html>");
        WriteFile(dir.filePath("undeclared.htm"), "<html><body><p id=t>" + Gbk(text) + "</p></body></html>");
        WriteFile(dir.filePath("a.htm"), "<html><body>A</body></html>");
        WriteFile(dir.filePath("b.htm"), "<html><body>B</body></html>");
        WriteFile(
            dir.filePath("frames.htm"),
            "<html><frameset cols=\"50%,50%\"><frame src=\"a.htm\"><frame src=\"b.htm\"></frameset></html>");
        WriteFile(dir.filePath("link.htm"), "<html><body><a id=l href=\"plain.htm\">on</a></body></html>");
        WriteFile(dir.filePath("plain.htm"),
                  "<html><body bgcolor=\"#00ff00\" style=\"margin:0\"><p>x</p></body></html>");
    }

    // The view is made no earlier than the first Navigate, yet Document() must already give an
    // object that can be called.
    void beforeFirstNavigate() {
        TWebBrowser b;
        QVERIFY(!b.Busy());
        b.Stop();                           // no effect
        b.Document()->SetbgColor(0xDCA9E0); // no page yet: nothing happens
        QVERIFY(!b.View());
    }

    void encodings_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("charset declared") << "declared.htm";
        QTest::newRow("no declaration") << "undeclared.htm";
    }
    void encodings() {
        QFETCH(QString, file);
        TWebBrowser b;
        QSignalSpy done(&b, &TWebBrowser::OnDocumentComplete);
        b.Navigate(dir.filePath(file));
        // Busy has to be true as soon as Navigate returns, before the event loop has run; other
        // tests wait for it to turn false and would otherwise pass at once.
        QVERIFY(b.Busy());
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 15000);
        QVERIFY(!b.Busy());
        QCOMPARE(Evaluate(b, "document.getElementById('t').textContent"), QStringLiteral("人参 镕"));
    }

    void framesCompleteOnceEach() {
        TWebBrowser b;
        QSignalSpy done(&b, &TWebBrowser::OnDocumentComplete);
        b.Navigate(dir.filePath("frames.htm"));
        QTRY_VERIFY_WITH_TIMEOUT(!b.Busy(), 15000);
        QTest::qWait(300); // nothing more arrives
        // Three documents load: a.htm, b.htm and the frameset page that holds them.
        QCOMPARE(done.size(), 3);
        // The page itself completes last.
        QCOMPARE(done.last().at(1).toUrl().fileName(), QStringLiteral("frames.htm"));
    }

    void backgroundIsPainted() {
        TWebBrowser b;
        b.resize(200, 150);
        b.show();
        // The colour carries red in its lowest byte: 224 + 169 * 256 + 220 * 65536 is 0xDCA9E0,
        // which the page reports as #e0a9dc. The page's own background is #00ff00, so the check
        // cannot pass unless the document was changed.
        connect(&b, &TWebBrowser::OnDocumentComplete, &b,
                [&b] { b.Document()->SetbgColor(224 + 169 * 256 + 220 * 65536); });
        b.Navigate(dir.filePath("plain.htm"));
        QTRY_VERIFY_WITH_TIMEOUT(!b.Busy(), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(Evaluate(b, "document.bgColor"), QStringLiteral("#e0a9dc"), 5000);
        // What is drawn: red 224, green 169, blue 220.
        QTRY_COMPARE_WITH_TIMEOUT(b.View()->grab().toImage().pixelColor(150, 120), QColor(224, 169, 220),
                                  5000);
    }

    // A page reached by a link inside the page completes too, and gets the background as well.
    void linkedPageCompletes() {
        TWebBrowser b;
        b.resize(200, 150);
        b.show();
        QSignalSpy done(&b, &TWebBrowser::OnDocumentComplete);
        connect(&b, &TWebBrowser::OnDocumentComplete, &b,
                [&b] { b.Document()->SetbgColor(224 + 169 * 256 + 220 * 65536); });
        b.Navigate(dir.filePath("link.htm"));
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 15000);
        // The click starts a load that did not come through Navigate. The first completion is
        // awaited beforehand so that the link exists when the script looks for it.
        b.RunJavaScript("document.getElementById('l').click()", [](const QVariant&) {});
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, 15000);
        QCOMPARE(done[1].at(1).toUrl().fileName(), QStringLiteral("plain.htm"));
        QTRY_COMPARE_WITH_TIMEOUT(Evaluate(b, "document.bgColor"), QStringLiteral("#e0a9dc"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(b.View()->grab().toImage().pixelColor(150, 120), QColor(224, 169, 220),
                                  5000);
    }

    void secondRequestWins() {
        TWebBrowser b;
        QSignalSpy done(&b, &TWebBrowser::OnDocumentComplete);
        b.Navigate(dir.filePath("a.htm"));
        QVERIFY(b.Busy());
        b.Stop();
        QVERIFY(!b.Busy());
        b.Navigate(dir.filePath("b.htm"));
        QTRY_VERIFY_WITH_TIMEOUT(!b.Busy(), 15000);
        // Leaves time for a late completion of the stopped a.htm, which would make the count 2.
        QTest::qWait(300);
        QCOMPARE(done.size(), 1);
        QCOMPARE(done[0].at(1).toUrl().fileName(), QStringLiteral("b.htm"));
    }

    // The completion table, fed straight after a Navigate (before any report of the engine's can
    // come in): what is raised, in order. "page" and "frame" are a document's own reports (an address
    // apart from the target's), "target" the navigation's address; "-" marks a report of the
    // navigation before, "wait" lets the fallback's delay pass.
    void completionTable_data() {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("raised");
        // Skipping empty parts turns "" into an empty list; without it the expected value would be
        // a list holding one empty string.
        const auto row = [](const char* name, QString events, QString raised) {
            QTest::newRow(name) << events.split(u' ', Qt::SkipEmptyParts)
                                << raised.split(u' ', Qt::SkipEmptyParts);
        };
        row("the page", "page", "page");
        row("frames, then the page, then a page reached inside it", "frame frame page page",
            "frame frame page page");
        row("a frame after the page", "page frame", "page frame");
        // The first failure completes the navigation with its target, and whatever is reported for
        // it afterwards raises nothing more.
        row("failed", "failed page failed wait", "target");
        // The document's own report comes before the delay has passed and takes the fallback's
        // place, so the target is not raised as well.
        row("finished, its report comes", "finished page wait", "page");
        row("finished, its report lost", "finished wait", "target");
        row("finished twice", "finished finished wait wait", "target");
        row("reports of the navigation before", "-page -frame -failed -finished", "");
        // Stop drops the fallback that "finished" left pending, and later reports are ignored even
        // though they carry the current navigation number.
        row("stopped", "finished stop page failed wait", "");
    }
    void completionTable() {
        QFETCH(QStringList, events);
        QFETCH(QStringList, raised);
        using E = TWebBrowser::TPageEvent;
        // The delay is static, shared by all browsers, and is set before the browser is used. At 0
        // the fallback is due by the next turn of the event loop, well within the 100 ms of a
        // "wait".
        TWebBrowser::SetFallbackDelay(0);
        TWebBrowser b;
        QSignalSpy done(&b, &TWebBrowser::OnDocumentComplete);
        // A missing file: the engine's error page is all it loads.
        const QUrl target = QUrl::fromLocalFile(dir.filePath("missing.htm"));
        const QUrl page(QStringLiteral("file:///page")), frame(QStringLiteral("file:///frame"));
        b.Navigate(target.toLocalFile());
        for (QString e : events) {
            // Read afresh for each event, so a report counts as current even after a stop; a
            // leading "-" lowers it by one to name the navigation before.
            int navigation = b.Navigation();
            if (e.startsWith(u'-')) {
                e.remove(0, 1);
                --navigation;
            }
            if (e == u"page") b.PageEvent(E::PageLoaded, navigation, page);
            if (e == u"frame") b.PageEvent(E::FrameLoaded, navigation, frame);
            if (e == u"failed") b.PageEvent(E::LoadFailed, navigation, QUrl());
            if (e == u"finished") b.PageEvent(E::LoadFinished, navigation, QUrl());
            if (e == u"stop") b.Stop();
            if (e == u"wait") QTest::qWait(100);
        }
        // The engine's own error page reports as a later page would: only the fed reports count.
        QStringList seen;
        for (const QList<QVariant>& c : done) {
            const QUrl url = c.at(1).toUrl();
            if (url == page || url == frame || url == target)
                seen << (url == page ? "page" : url == frame ? "frame" : "target");
        }
        // Put back before the comparison, because a failing QCOMPARE returns at once and would
        // leave the later tests with a delay of 0.
        TWebBrowser::SetFallbackDelay(500);
        QCOMPARE(seen, raised);
    }

    void missingFileStillCompletes() {
        TWebBrowser b;
        QSignalSpy done(&b, &TWebBrowser::OnDocumentComplete);
        b.Navigate(dir.filePath("none.htm"));
        QTRY_VERIFY_WITH_TIMEOUT(!b.Busy(), 15000);
        // The completion is awaited separately from Busy, since the fallback may raise it only
        // after its delay.
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 5000);
    }
};

int main(int argc, char** argv) {
    // Keep this ahead of QApplication: Qt WebEngine needs some of its setup done before the
    // application object exists.
    PrepareWebEngine();
    QApplication app(argc, argv);
    TestWebBrowser t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_webbrowser.moc"
