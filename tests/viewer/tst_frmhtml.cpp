// The document viewer on a disc of our own, opened from the browser window's "鉴别要点" as a reader
// opens it: its layout, its placing over the composition, the text buttons, article navigation, the
// collapsing tree strip, "返回", and drug names that occur twice.
#include "../browser/textdisc.h"
#include "browser/cataloguetree.h"
#include "platform/controls/xpbutton.h"
#include "platform/graphics/image.h"
#include "platform/web/webloader.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

using namespace textdisc;

class TestFrmhtml : public QObject {
    Q_OBJECT
    QTemporaryDir disc;
    TStartedDisc run;
    QString d;

    template <typename T = QWidget> T* Child(QWidget* form, const char* name) {
        T* w = form->findChild<T*>(QString::fromLatin1(name));
        if (!w) qFatal("no control %s", name);
        return w;
    }
    TWebBrowser* Viewer() { return frmhtml->findChild<TWebBrowser*>(QStringLiteral("WebBrowser1")); }
    QTreeWidgetItem* Node(QTreeWidget* tree, int index) { return NodesInIndexOrder(tree).at(index); }
    int MarkerLit(const char* bar) { return Child<TImage>(frmMain, bar)->Picture()->Height() - 60; }

    // A click as the reader makes it: the press selects, the release clicks.
    void ClickNode(QTreeWidget* tree, int index) {
        QTreeWidgetItem* node = Node(tree, index);
        // The reader opens the categories above it first.
        for (QTreeWidgetItem* p = node->parent(); p; p = p->parent())
            p->setExpanded(true);
        tree->scrollToItem(node);
        const QRect r = tree->visualItemRect(node);
        QVERIFY(r.isValid());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
    }
    void MoveOver(QWidget* w, QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    }
    QRect Geometry(const char* name) { return Child(frmhtml, name)->geometry(); }

    // "鉴别要点" in the side menu; `body` runs while the viewer is shown modally, then "返回" closes
    // it unless the body did. A guard ends a viewer left open by a failing body.
    void OpenViewer(const std::function<void()>& body) {
        bool ran = false;
        QTimer::singleShot(0, frmhtml, [&] {
            ran = true;
            body();
            if (frmhtml->isVisible()) frmhtml->btnexitClick();
        });
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, frmhtml, [] { frmhtml->reject(); });
        guard.start(60000);
        frmMain->lblxzClick();
        QVERIFY(ran);
        QVERIFY(guard.isActive());
        QVERIFY(!frmhtml->isVisible());
    }

private Q_SLOTS:
    void initTestCase() {
        d = disc.path();
        WriteDisc(d);
        run.Start(d);
        frmMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(frmMain));
    }
    void cleanupTestCase() { run.Stop(); }
    void cleanup() { QCOMPARE(run.Boxes.size(), 0); }

    void layout() {
        QCOMPARE(frmhtml->size(), QSize(801, 598));
        QVERIFY(frmhtml->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(Geometry("Panel1"), QRect(0, 0, 801, 81));
        QCOMPARE(Geometry("Image1"), QRect(0, 0, 801, 81));
        QCOMPARE(Geometry("Paneltvw"), QRect(0, 82, 4, 517));
        // Before the first collapse the page panel starts at 8.
        QCOMPARE(Geometry("Panelweb"), QRect(8, 80, 794, 518));
        const char* buttons[][2] = {{"btnsx", "文字注释"},   {"btnxz", "鉴别要点"}, {"btnFirst", "首篇"},
                                    {"btnPrevious", "上篇"}, {"btnNext", "下篇"},   {"btnLast", "尾篇"},
                                    {"btnexit", "返回"}};
        QStringList order;
        for (int i = 0; i < 7; ++i) {
            auto* b = Child<TXP_Button>(frmhtml, buttons[i][0]);
            QCOMPARE(b->parentWidget()->objectName(), QStringLiteral("Panel1"));
            QCOMPARE(b->geometry(), QRect(112 + 80 * i, 40, 75, 26));
            QCOMPARE(b->Caption(), QString::fromUtf8(buttons[i][1]));
            QCOMPARE(b->font().family(), QStringLiteral("MS Sans Serif"));
            QCOMPARE(b->font().pixelSize(), 13);
            QCOMPARE(b->palette().color(b->foregroundRole()), QColor(0, 128, 128));
            order << b->objectName();
        }
        // Tab order: the seven buttons in a row.
        QStringList chain;
        QWidget* w = Child(frmhtml, "btnsx");
        for (int i = 0; i < 7; ++i, w = w->nextInFocusChain())
            chain << w->objectName();
        QCOMPARE(chain, order);

        QTreeWidget* tree = frmhtml->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
        QCOMPARE(tree->font().pixelSize(), 16);
        QCOMPARE(tree->indentation(), 19);
        QCOMPARE(tree->frameShape(), QFrame::NoFrame);
        // The viewer tree was filled with the main tree.
        QCOMPARE(NodesInIndexOrder(tree).size(),
                 NodesInIndexOrder(frmMain->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))).size());

        // Shown, the banner is drawn unscaled at the top left over the whole banner panel but its last
        // column, and the tree fills its strip and the browser its panel.
        frmhtml->show();
        QVERIFY(QTest::qWaitForWindowExposed(frmhtml));
        QCOMPARE(Child<TImage>(frmhtml, "Image1")->Picture()->Width(), 800);
        QCOMPARE(Child<TImage>(frmhtml, "Image1")->Picture()->Height(), 81);
        QCOMPARE(tree->geometry(), QRect(0, 0, 4, 517));
        QCOMPARE(Viewer()->geometry(), QRect(0, 0, 794, 518));
        const QImage shot = frmhtml->grab().toImage();
        const QColor banner = shot.pixelColor(50, 20), edge = shot.pixelColor(800, 20);
        QVERIFY(banner.blue() > banner.red() + 40);
        QCOMPARE(edge, QColor(212, 208, 200));                    // clBtnFace, past the picture's 800 columns
        QCOMPARE(shot.pixelColor(6, 300), QColor(212, 208, 200)); // between the strip and the page
        QCOMPARE(shot.pixelColor(400, 300), QColor(Qt::white));   // a blank page
        frmhtml->hide();
    }

    // Right after start-up nothing is selected: a blank page, and the text buttons load nothing
    // though they set the view mode.
    void openBeforeAnyDrug() {
        QVERIFY(!SelectedNode(frmMain->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))));
        frmMain->Composition()->move(37, 15); // not the screen's corner, so the placing shows
        QPoint placed, over;
        bool paneHidden = false;
        QString afterSx, afterXz;
        OpenViewer([&] {
            placed = frmhtml->pos();
            over = frmMain->Composition()->mapToGlobal(QPoint(0, 0));
            paneHidden = frmMain->findChild<QFrame*>(QStringLiteral("panelweb"))->isHidden();
            QVERIFY(!SelectedNode(frmhtml->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))));
            frmhtml->btnsxClick();
            afterSx = frmMain->FMode;
            frmhtml->btnxzClick();
            afterXz = frmMain->FMode;
            QVERIFY(!Viewer()->View());
            QVERIFY(!frmMain->findChild<TWebBrowser*>(QStringLiteral("WebBrowser1"))->View());
        });
        QCOMPARE(placed, over);
        QCOMPARE(placed, QPoint(37, 15));
        QVERIFY(paneHidden);
        QCOMPARE(afterSx, QStringLiteral("s"));
        QCOMPARE(afterXz, QStringLiteral("x"));
        QVERIFY(!frmMain->findChild<QFrame*>(QStringLiteral("panelweb"))->isHidden());
        // The browser window's focus, whenever the window system gives it back its activation.
        QCOMPARE(frmMain->focusWidget(), frmMain->findChild<TXP_Button*>(QStringLiteral("btnNext")));
        frmMain->Composition()->move(0, 0);
    }

    // Without the browser window the viewer stays where it was.
    void placingWithoutBrowserWindow() {
        frmhtml->SetBrowser(nullptr);
        frmhtml->move(10, 20);
        frmhtml->show();
        QCOMPARE(frmhtml->pos(), QPoint(10, 20));
        frmhtml->hide();
        frmhtml->SetBrowser(frmMain);
    }

    void openAfterDrugChosen() {
        frmMain->lblImageClick();
        ClickNode(frmMain->findChild<QTreeWidget*>(QStringLiteral("TreeView1")), 3); // 黄芪
        QCOMPARE(GLastDrugName, QStringLiteral("黄芪"));
        QString selected, shown, mainShown;
        OpenViewer([&] {
            QTreeWidgetItem* node =
                SelectedNode(frmhtml->findChild<QTreeWidget*>(QStringLiteral("TreeView1")));
            selected = node ? node->text(0) : QString();
            shown = Shown(Viewer(), d);
            mainShown = Shown(frmMain->findChild<TWebBrowser*>(QStringLiteral("WebBrowser1")), d);
        });
        QCOMPARE(selected, QStringLiteral("黄芪"));
        QCOMPARE(shown, QStringLiteral("cy/A1X2W.HTM"));
        QCOMPARE(mainShown, shown);
        QCOMPARE(frmMain->FMode, QStringLiteral("x"));
        QCOMPARE(MarkerLit("xImage"), 3);
    }

    // The strip widens when touched and narrows again once a drug has been chosen.
    void treeStrip() {
        QList<QRect> panels;
        QString shownDrug, mainSelected;
        auto record = [&] { panels << Geometry("Paneltvw") << Geometry("Panelweb"); };
        OpenViewer([&] {
            QTreeWidget* tree = frmhtml->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
            MoveOver(tree->viewport(), QPoint(2, 10));
            record();
            MoveOver(tree->viewport(), QPoint(100, 10)); // wide already: nothing changes
            record();
            ClickNode(tree, 0); // a category keeps it wide
            record();
            ClickNode(tree, 8); // 花类 > 花 > 红花
            record();
            shownDrug = GLastDrugName;
            mainSelected =
                SelectedNode(frmMain->findChild<QTreeWidget*>(QStringLiteral("TreeView1")))
                    ? SelectedNode(frmMain->findChild<QTreeWidget*>(QStringLiteral("TreeView1")))->text(0)
                    : "";
        });
        const QRect wideTree(0, 82, 257, 517), widePage(257, 80, 544, 518);
        const QRect narrowTree(0, 82, 4, 517), narrowPage(4, 80, 797, 518);
        QCOMPARE(panels, (QList<QRect>{wideTree, widePage, wideTree, widePage, wideTree, widePage, narrowTree,
                                       narrowPage}));
        QCOMPARE(shownDrug, QStringLiteral("红花"));
        QCOMPARE(mainSelected, QStringLiteral("红花"));
        QCOMPARE(frmhtml->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))->width(), 4);
    }

    // At either end the record stays and its page is loaded again, in both browsers.
    void firstAndLastReload() {
        QStringList steps;
        auto step = [&](void (Tfrmhtml::*handler)()) {
            QTRY_VERIFY_WITH_TIMEOUT(
                !Viewer()->Busy() && !frmMain->findChild<TWebBrowser*>(QStringLiteral("WebBrowser1"))->Busy(),
                20000);
            (frmhtml->*handler)();
            const QTreeWidgetItem* node =
                SelectedNode(frmhtml->findChild<QTreeWidget*>(QStringLiteral("TreeView1")));
            steps << QStringLiteral("%1 %2 %3 %4")
                         .arg(DataMod->qryYM->Fields(2), Shown(Viewer(), d))
                         .arg(Viewer()->Busy() &&
                              frmMain->findChild<TWebBrowser*>(QStringLiteral("WebBrowser1"))->Busy())
                         .arg(node ? NodesInIndexOrder(
                                         frmhtml->findChild<QTreeWidget*>(QStringLiteral("TreeView1")))
                                         .indexOf(node)
                                   : -1);
        };
        OpenViewer([&] {
            step(&Tfrmhtml::btnFirstClick);
            step(&Tfrmhtml::btnPreviousClick);
            step(&Tfrmhtml::btnLastClick);
            step(&Tfrmhtml::btnNextClick);
        });
        QCOMPARE(steps, (QStringList{"人参 cy/x7.htm 1 2", "人参 cy/x7.htm 1 2", "红花 xz.htm 1 8",
                                     "红花 xz.htm 1 8"}));
    }

    // "文字注释" in the viewer, then "返回": the annotation view, its page and its marker.
    void annotationThenReturn() {
        ClickNode(frmMain->findChild<QTreeWidget*>(QStringLiteral("TreeView1")), 3); // 黄芪
        QString inViewer;
        OpenViewer([&] {
            frmhtml->btnsxClick();
            inViewer = Shown(Viewer(), d);
            frmhtml->btnexitClick();
        });
        QCOMPARE(inViewer, QStringLiteral("Property/a1w2w.htm"));
        QCOMPARE(frmMain->FMode, QStringLiteral("s"));
        QCOMPARE(Shown(frmMain->findChild<TWebBrowser*>(QStringLiteral("WebBrowser1")), d), inViewer);
        QVERIFY(!frmMain->findChild<QFrame*>(QStringLiteral("panelweb"))->isHidden());
        QVERIFY(!frmMain->findChild<QFrame*>(QStringLiteral("Paneltvw"))->isHidden());
        QCOMPARE(MarkerLit("sImage"), 1);
        QCOMPARE(MarkerLit("xImage"), 2);
    }

    // 人参 is the name of two records: mirroring picks the last leaf, the record's own step the first.
    void repeatedDrugName() {
        QTreeWidget* viewerTree = frmhtml->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
        QTreeWidget* mainTree = frmMain->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
        auto index = [](QTreeWidget* t) { return int(NodesInIndexOrder(t).indexOf(SelectedNode(t))); };
        ClickNode(mainTree, 2); // the first 人参
        int onOpening = -1, mainAfterClick = -1, afterFirst = -1, afterTwoNext = -1;
        OpenViewer([&] {
            onOpening = index(viewerTree);
            MoveOver(viewerTree->viewport(), QPoint(2, 10)); // the strip opens first
            ClickNode(viewerTree, 2);
            mainAfterClick = index(mainTree);
            frmhtml->btnFirstClick();
            afterFirst = index(viewerTree);
            frmhtml->btnNextClick();
            frmhtml->btnNextClick();
            afterTwoNext = index(viewerTree);
        });
        QCOMPARE(onOpening, 5);
        QCOMPARE(mainAfterClick, 5);
        QCOMPARE(afterFirst, 2);
        QCOMPARE(DataMod->qryYM->Fields(6), QStringLiteral("0003T")); // the second 人参 record
        QCOMPARE(afterTwoNext, 2);
    }
};

int main(int argc, char** argv) {
    PrepareWebEngine();
    QApplication app(argc, argv);
    TestFrmhtml t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_frmhtml.moc"
