// The web engine starts in the background once the intro has put its first frame on the screen,
// never before it, and warms every web browser without a page or a completion.
#include "screens/frmfirst.h"
#include "screens/screendisc.h"

#include "app/warmup.h"
#include "platform/web/webbrowser.h"
#include "platform/web/webloader.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWindow>

namespace {
// What each paint of a transition picture met: its progress and whether the engine was started.
class TPaintLog : public QObject {
public:
    struct TPaint {
        int Progress;
        bool Warm;
    };
    QList<TPaint> Paints;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            if (const auto* p = qobject_cast<TPicShow*>(watched); p && p->Busy())
                Paints.append({p->Progress(), WebEngineStarted()});
        return false;
    }
};
} // namespace

class TestWarmUp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void engineStartsAfterTheIntrosFirstFrame() {
        TScreenDisc disc;
        GIntroTicks = 0;
        // A browser in a pane that has never been shown, as the text panes are until the first page.
        QFrame pane;
        pane.resize(297, 369);
        auto* layout = new QVBoxLayout(&pane);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* browser = new TWebBrowser(&pane);
        layout->addWidget(browser);
        QSignalSpy completions(browser, &TWebBrowser::OnDocumentComplete);
        TfrmFirst form;
        frmFirst = &form;
        form.FormCreate();
        TWarmUp warmUp;
        warmUp.Page = QDir::current().absoluteFilePath(QStringLiteral("warm.htm"));
        QFile page(warmUp.Page);
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html><body><h1>\xc8\xcb\xb2\xce</h1><p>Radix</p></body></html>");
        page.close();
        WarmUpAfterFirstFrame(&form, warmUp);
        TPaintLog log;
        // Installed last, so it sees each paint before the watch does.
        form.findChild<TPicShow*>(QStringLiteral("PicShow2"))->installEventFilter(&log);
        QVERIFY(!WebEngineStarted());

        form.show();
        QVERIFY(!WebEngineStarted());
        QTRY_VERIFY_WITH_TIMEOUT(WebEngineStarted(), 20000);
        // Every paint up to the first one that shows the picture came before the engine started.
        int first = -1;
        for (int i = 0; i < log.Paints.size() && first < 0; ++i)
            if (log.Paints[i].Progress > 0) first = i;
        QVERIFY(first >= 0);
        for (int i = 0; i <= first; ++i)
            QVERIFY2(!log.Paints[i].Warm, qPrintable(QStringLiteral("paint %1").arg(i)));

        // The engine comes up in the background; the browser gets its view, and stays without a
        // page of its own until it is navigated.
        QTRY_VERIFY_WITH_TIMEOUT(WebLayerLoaded() && browser->View(), 60000);
        // The page is drawn in a view of its own, at the pane's size, in a window that never
        // reaches the screen; the browser's own view is neither shown nor moved.
        QWidget* drawn = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == u"WebPageOutOfSight") drawn = w;
        QVERIFY(drawn);
        QVERIFY(drawn->testAttribute(Qt::WA_DontShowOnScreen));
        QVERIFY(!drawn->windowHandle() || !drawn->windowHandle()->isVisible());
        QCOMPARE(drawn->size(), QSize(297, 369));
        QCOMPARE(browser->View()->parentWidget(), browser);
        QVERIFY(!browser->View()->isVisible());
        QTest::qWait(500);
        QVERIFY(!browser->Busy());
        QVERIFY(browser->LocationURL().isEmpty());
        QCOMPARE(completions.count(), 0);
        // Gone a moment later, with nothing reported to any browser.
        QPointer<QWidget> gone(drawn);
        QTRY_VERIFY_WITH_TIMEOUT(!gone, TWebBrowser::KOutOfSightMs + 5000);
        QCOMPARE(completions.count(), 0);
        frmFirst = nullptr;
    }

    // The page the warm-up draws: the last annotation page by name, else the fallback page, else none.
    void warmUpPageIsADrugsPage_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the last by name")
            << QStringList{"Property/w002.htm", "Property/w010.htm", "sx.htm"} << "Property/w010.htm";
        QTest::newRow("no page of a drug") << QStringList{"Property/notes.txt", "sx.htm"} << "sx.htm";
        QTest::newRow("no page at all") << QStringList{"Property/notes.txt"} << "";
    }
    void warmUpPageIsADrugsPage() {
        QFETCH(QStringList, files);
        QFETCH(QString, expected);
        QTemporaryDir disc;
        QVERIFY(QDir(disc.path()).mkpath(QStringLiteral("Property")));
        for (const QString& f : files) {
            QFile file(disc.filePath(f));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString page = WarmUpPage(disc.path());
        QCOMPARE(page.isEmpty() ? QString() : QDir(disc.path()).relativeFilePath(page), expected);
    }

    // Once its library is open, the engine starts only when nothing holds it back (a transition
    // that began while the library was opening keeps its frames), and then at once.
    void engineStartWaitsWhileHeld() {
        if (WebEngineStarted()) QSKIP("the engine has started in this process already: run alone");
        int asked = 0;
        bool holding = true;
        HoldWebEngineStartWhile([&] {
            ++asked;
            return holding;
        });
        StartWebEngine();
        // Asked first once the library is open, then at every look.
        QTRY_VERIFY_WITH_TIMEOUT(asked >= 5, 60000);
        QVERIFY(!WebLayerLoaded());
        holding = false;
        QTRY_VERIFY_WITH_TIMEOUT(WebLayerLoaded(), 5000);
        HoldWebEngineStartWhile(nullptr);
    }
};

QTEST_MAIN(TestWarmUp)
#include "tst_warmup.moc"
