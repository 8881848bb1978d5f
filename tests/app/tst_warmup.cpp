// The web engine starts in the background once the intro has put its first frame on the screen,
// never before it, and warms every web browser without a page or a completion.
#include "screens/frmfirst.h"
#include "screens/screendisc.h"

#include "app/warmup.h"
#include "platform/web/webbrowser.h"
#include "platform/web/webloader.h"

#include <QEvent>
#include <QSignalSpy>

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
        TWebBrowser browser;
        QSignalSpy completions(&browser, &TWebBrowser::OnDocumentComplete);
        TfrmFirst form;
        frmFirst = &form;
        form.FormCreate();
        WarmUpAfterFirstFrame(&form, {});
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
        QTRY_VERIFY_WITH_TIMEOUT(WebLayerLoaded() && browser.View(), 60000);
        QTest::qWait(500);
        QVERIFY(!browser.Busy());
        QVERIFY(browser.LocationURL().isEmpty());
        QCOMPARE(completions.count(), 0);
        frmFirst = nullptr;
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
