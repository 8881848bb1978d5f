// The text pages in both web browsers on a disc of our own: which page each shows, the fallbacks,
// the completion of every document and frame, the background colour actually drawn, a request made
// while another is loading, and the colour setting read at the browser window's creation.
#include "browser/cataloguetree.h"
#include "platform/controls/xpbutton.h"
#include "platform/web/webloader.h"
#include "textdisc.h"

#include <QApplication>
#include <QDirIterator>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace textdisc;

class TestPages : public QObject {
    Q_OBJECT
    QTemporaryDir disc;
    TStartedDisc run;
    QString d;

    TWebBrowser* Main() { return frmMain->findChild<TWebBrowser*>(QStringLiteral("WebBrowser1")); }
    TWebBrowser* Viewer() { return frmhtml->findChild<TWebBrowser*>(QStringLiteral("WebBrowser1")); }

    // The record of the leaf at `index` becomes current and its leaf selected, as a click does,
    // without showing the record.
    void Choose(int record) {
        DataMod->qryYM->First();
        for (int i = 1; i < record; ++i)
            DataMod->qryYM->Next();
        SelectFirstLeaf(frmMain->findChild<QTreeWidget*>(QStringLiteral("TreeView1")),
                        DataMod->qryYM->Fields(2));
    }
    static bool Loaded(TWebBrowser* b) { return b->View() && !b->Busy(); }
    void WaitForBoth() {
        QTRY_VERIFY_WITH_TIMEOUT(Loaded(Main()) && Loaded(Viewer()), 20000);
        QTest::qWait(200); // nothing further arrives
    }
    void ShowBoth() {
        frmMain->show();
        frmMain->findChild<QFrame*>(QStringLiteral("panelweb"))->show();
        frmhtml->show();
    }

private Q_SLOTS:
    void initTestCase() {
        d = disc.path();
        WriteDisc(d);
        WriteFile(d + "/Color.ini", "[HTML BackgroundColor]\nR=300\nG=-1\nB=0x40\n");
        run.Start(d);
    }
    void cleanupTestCase() { run.Stop(); }
    void cleanup() { QCOMPARE(run.Boxes.size(), 0); }

    // The text pane's browser fills the panel inside its one-pixel bevel.
    void textPaneBrowser() {
        frmMain->show();
        frmMain->findChild<QFrame*>(QStringLiteral("panelweb"))->show();
        QVERIFY(QTest::qWaitForWindowExposed(frmMain));
        QCOMPARE(frmMain->findChild<QFrame*>(QStringLiteral("panelweb"))->geometry(),
                 QRect(384, 112, 297, 369));
        QCOMPARE(Main()->geometry(), QRect(1, 1, 295, 367));
        frmMain->findChild<QFrame*>(QStringLiteral("panelweb"))->hide();
    }

    // Before its first page the text pane's browser is a blank white page, as the viewer's is.
    void blankBeforeFirstPage() {
        frmMain->show();
        frmMain->findChild<QFrame*>(QStringLiteral("panelweb"))->show();
        QVERIFY(QTest::qWaitForWindowExposed(frmMain));
        QVERIFY(!Main()->View());
        // As drawn in its panel, whose own colour is grey.
        for (QWidget* panel : {frmMain->findChild<QFrame*>(QStringLiteral("panelweb")),
                               frmhtml->findChild<QFrame*>(QStringLiteral("Panelweb"))}) {
            const QImage shot = panel->grab().toImage();
            QCOMPARE(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(Qt::white));
        }
        frmMain->findChild<QFrame*>(QStringLiteral("panelweb"))->hide();
    }

    void nothingSelectedLoadsNothing() {
        QVERIFY(SelectedNode(frmMain->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))) == nullptr);
        frmMain->ShowAnnotationPage();
        frmMain->ShowKeyPointsPage();
        frmMain->lblPropertyClick(); // the view still switches
        QCOMPARE(frmMain->FMode, QStringLiteral("s"));
        for (TWebBrowser* b : {Main(), Viewer()}) {
            QVERIFY(!b->View());
            QVERIFY(b->LocationURL().isEmpty());
        }
    }

    void pageOfEachRecord_data() {
        QTest::addColumn<int>("record");
        QTest::addColumn<bool>("keyPoints");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text"); // of paragraph #t; empty for the frames page
        QTest::newRow("W7 annotation, charset declared") << 1 << false << "Property/W7.htm" << AnnotationW7;
        QTest::newRow("W7 key points, no declaration") << 1 << true << "cy/x7.htm" << KeyPointsX7;
        QTest::newRow("a1w2w annotation") << 2 << false << "Property/a1w2w.htm"
                                          << "黄芪注释";
        QTest::newRow("a1w2w key points, first w only") << 2 << true << "cy/A1X2W.HTM"
                                                        << "";
        QTest::newRow("missing annotation: fallback") << 3 << false << "sx.htm" << AnnotationFallback;
        QTest::newRow("missing key points: fallback") << 3 << true << "xz.htm" << KeyPointsFallback;
        QTest::newRow("empty wm: fallback") << 4 << false << "sx.htm" << AnnotationFallback;
        QTest::newRow("empty wm key points: fallback") << 4 << true << "xz.htm" << KeyPointsFallback;
    }
    void pageOfEachRecord() {
        QFETCH(int, record);
        QFETCH(bool, keyPoints);
        QFETCH(QString, file);
        QFETCH(QString, text);
        Choose(record);
        if (keyPoints)
            frmMain->ShowKeyPointsPage();
        else
            frmMain->ShowAnnotationPage();
        // Both are on their way at once, to the same file.
        QVERIFY(Main()->Busy() && Viewer()->Busy());
        QCOMPARE(Shown(Main(), d), file);
        QCOMPARE(Shown(Viewer(), d), file);
        WaitForBoth();
        for (TWebBrowser* b : {Main(), Viewer()}) {
            if (text.isEmpty()) continue;
            QCOMPARE(Evaluate(b, "document.getElementById('t').textContent"), text);
            // Read as GBK, or as its superset GB18030 when the engine guessed the undeclared one.
            QVERIFY(QStringList({"GBK", "GB18030"}).contains(Evaluate(b, "document.characterSet")));
        }
    }

    // Every completed document gets the colour: each frame, then the page itself, in each browser.
    void completionOfEveryFrame() {
        QSignalSpy mainDone(Main(), &TWebBrowser::OnDocumentComplete);
        QSignalSpy viewerDone(Viewer(), &TWebBrowser::OnDocumentComplete);
        Choose(2);
        frmMain->ShowKeyPointsPage();
        WaitForBoth();
        for (QSignalSpy* spy : {&mainDone, &viewerDone}) {
            QCOMPARE(spy->size(), 3);
            QCOMPARE(spy->last().at(1).toUrl().fileName(), QStringLiteral("A1X2W.HTM"));
        }
    }

    // R=300 counts as 44, G=-1 as 255, B=0x40 as 64: drawn over the page's own green.
    void colourDrawnInBothBrowsers() {
        QCOMPARE(GHtmlBgR, 300);
        QCOMPARE(GHtmlBgG, -1);
        QCOMPARE(GHtmlBgB, 64);
        ShowBoth();
        Choose(1);
        frmMain->ShowAnnotationPage();
        WaitForBoth();
        for (TWebBrowser* b : {Main(), Viewer()}) {
            QWidget* v = b->View();
            QTRY_COMPARE_WITH_TIMEOUT(v->grab().toImage().pixelColor(v->width() - 20, v->height() - 20),
                                      QColor(44, 255, 64), 5000);
        }
        frmhtml->hide();
    }

    // Without Color.ini: red 224, green 169, blue 220 (the value 14461408).
    void defaultColourWithoutSettingsFile() {
        QVERIFY(QFile::remove(d + "/Color.ini"));
        run.CreateMain();
        QCOMPARE(HtmlBgColorValue(GHtmlBgR, GHtmlBgG, GHtmlBgB), 14461408);
        ShowBoth();
        Choose(1);
        frmMain->ShowKeyPointsPage();
        WaitForBoth();
        for (TWebBrowser* b : {Main(), Viewer()}) {
            QWidget* v = b->View();
            QTRY_COMPARE_WITH_TIMEOUT(v->grab().toImage().pixelColor(v->width() - 20, v->height() - 20),
                                      QColor(224, 169, 220), 5000);
        }
        frmhtml->hide();
    }

    // A request while the last is loading stops it in both: only the new page completes.
    void secondRequestWhileLoading() {
        Choose(1);
        frmMain->ShowAnnotationPage();
        WaitForBoth();
        QSignalSpy mainDone(Main(), &TWebBrowser::OnDocumentComplete);
        QSignalSpy viewerDone(Viewer(), &TWebBrowser::OnDocumentComplete);
        Choose(2);
        frmMain->ShowKeyPointsPage(); // the frames page
        QVERIFY(Main()->Busy() && Viewer()->Busy());
        Choose(3);
        frmMain->ShowAnnotationPage();
        WaitForBoth();
        QTest::qWait(300);
        for (QSignalSpy* spy : {&mainDone, &viewerDone}) {
            QCOMPARE(spy->size(), 1);
            QCOMPARE(spy->at(0).at(1).toUrl().fileName(), QStringLiteral("sx.htm"));
        }
        QCOMPARE(Evaluate(Main(), "document.getElementById('t').textContent"), AnnotationFallback);
    }

    // A disc without its fallback pages: the engine's own error page, no message of ours.
    void missingFallback() {
        QTemporaryDir bare;
        const QString saved = DataMod->AppDir;
        DataMod->AppDir = bare.path();
        QSignalSpy mainDone(Main(), &TWebBrowser::OnDocumentComplete);
        Choose(1);
        frmMain->ShowAnnotationPage();
        QCOMPARE(Shown(Main(), bare.path()), QStringLiteral("sx.htm"));
        QCOMPARE(Shown(Viewer(), bare.path()), QStringLiteral("sx.htm"));
        WaitForBoth();
        DataMod->AppDir = saved;
        QCOMPARE(mainDone.size(), 1);
        QCOMPARE(run.Boxes.size(), 0);
    }

    // A click on a drug in either tree shows that drug's page, even when the drug is the one shown
    // last and the buttons have since moved the page on; its photograph is not shown again.
    void treeClickShowsThatDrugsPage() {
        GLastDrugName.clear();
        frmMain->show();
        frmMain->lblImageClick();
        SelectFirstLeaf(frmMain->findChild<QTreeWidget*>(QStringLiteral("TreeView1")),
                        QStringLiteral("黄芪"));
        frmMain->TreeView1Click();
        QCOMPARE(GLastDrugName, QStringLiteral("黄芪"));
        frmMain->SetModeMarker(QStringLiteral("x"));
        frmMain->ShowModePane(QStringLiteral("x"));
        for (QTreeWidget* tree : {frmhtml->findChild<QTreeWidget*>(QStringLiteral("TreeView1")),
                                  frmMain->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))}) {
            frmhtml->btnNextClick(); // "下篇": 人参's page, 黄芪 still the drug shown last
            QCOMPARE(Shown(Main(), d), QStringLiteral("xz.htm"));
            QCOMPARE(GLastDrugName, QStringLiteral("黄芪"));
            const int chimes = int(run.Facility.Calls.count(QStringLiteral("sound chimes.wav 1")));
            SelectFirstLeaf(tree, QStringLiteral("黄芪"));
            if (tree == frmMain->findChild<QTreeWidget*>(QStringLiteral("TreeView1")))
                frmMain->TreeView1Click();
            else
                frmhtml->TreeView1Click();
            QCOMPARE(DataMod->qryYM->Fields(2), QStringLiteral("黄芪"));
            QCOMPARE(Shown(Main(), d), QStringLiteral("cy/A1X2W.HTM"));
            QCOMPARE(Shown(Viewer(), d), QStringLiteral("cy/A1X2W.HTM"));
            QCOMPARE(int(run.Facility.Calls.count(QStringLiteral("sound chimes.wav 1"))), chimes);
            WaitForBoth();
        }
        // On the drug's own page already: a second click leaves the page alone.
        // (A navigation would leave both busy at once.)
        frmMain->TreeView1Click();
        QVERIFY(!Main()->Busy());
        QVERIFY(!Viewer()->Busy());
        frmMain->hide();
    }

    // In a text view the page has its place in the tab order: after "尾幅", before the tree.
    void tabOrderInTextView() {
        frmMain->show();
        frmMain->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frmMain));
        Choose(1);
        frmMain->lblPropertyClick();
        WaitForBoth();
        QTRY_VERIFY(Main()->View()->focusProxy());
        frmMain->findChild<TXP_Button*>(QStringLiteral("btnLast"))->setFocus();
        QTest::keyClick(frmMain->findChild<TXP_Button*>(QStringLiteral("btnLast")), Qt::Key_Tab);
        QTRY_VERIFY(Main()->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(),
                     frmMain->findChild<QTreeWidget*>(QStringLiteral("TreeView1")));
        // After the tree the side menu, from its first label.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("lblProperty"));
        // And back again.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), frmMain->findChild<QTreeWidget*>(QStringLiteral("TreeView1")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QTRY_VERIFY(Main()->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QTRY_COMPARE(QApplication::focusWidget(),
                     static_cast<QWidget*>(frmMain->findChild<TXP_Button*>(QStringLiteral("btnLast"))));
        frmMain->hide();
    }

    // Every page the engine read went through a profile that keeps nothing on disk.
    void engineLeavesNothingInHome() {
        const QString home = qEnvironmentVariable("HOME");
        QVERIFY(!home.isEmpty());
        QStringList left;
        QDirIterator it(home, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        while (it.hasNext()) {
            const QString path = it.next();
            // The runtime folder is the session's, not the disc's: sockets live there.
            if (path == runtime || path.startsWith(runtime + u'/') || runtime.startsWith(path + u'/'))
                continue;
            left << path.mid(home.size());
        }
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u' ')));
    }
};

int main(int argc, char** argv) {
    PrepareWebEngine();
    QApplication app(argc, argv);
    TestPages t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_pages.moc"
