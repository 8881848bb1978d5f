// The tree view's mouse events: moves without a button, releases after the click, and both over a
// scroll bar that covers a narrow tree.
#include "platform/controls/treeview.h"
#include "platform/errors/exception.h"

#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <utility>

namespace {
// The tree shown at 200 x 200 with two nodes at its top level.
std::pair<QTreeWidgetItem*, QTreeWidgetItem*> TwoNodes(TTreeView& tree) {
    // A single headerless column, so the two nodes are the only rows the mouse can hit.
    tree.setHeaderHidden(true);
    tree.resize(200, 200);
    // Passing the tree as parent appends the node to its top level and gives the tree ownership,
    // so the pointers returned are good only while the caller's tree lives.
    auto* first = new QTreeWidgetItem(&tree, {QStringLiteral("人参")});
    auto* second = new QTreeWidgetItem(&tree, {QStringLiteral("三七")});
    tree.show();
    return {first, second};
}
} // namespace

class TestTreeView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void moveAndReleaseOverItems() {
        TTreeView tree;
        tree.setHeaderHidden(true);
        tree.resize(200, 200);
        auto* root = new QTreeWidgetItem(&tree, {QStringLiteral("根")});
        auto* leaf = new QTreeWidgetItem(root, {QStringLiteral("人参")});
        // The leaf has a row on screen only under an open parent; with the root closed its visual
        // rectangle would be empty and the mouse would miss it.
        root->setExpanded(true);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));

        QStringList order;
        connect(&tree, &QTreeWidget::itemClicked, &tree, [&] { order << QStringLiteral("click"); });
        connect(&tree, &TTreeView::OnMouseUp, &tree, [&](Qt::MouseButton, Qt::KeyboardModifiers, QPoint) {
            // The click's selection is already made when the release is reported.
            order << (tree.currentItem() == leaf ? QStringLiteral("up on leaf") : QStringLiteral("up"));
        });
        QSignalSpy moves(&tree, &TTreeView::OnMouseMove);

        // Item rectangles are in the viewport's coordinates, which is why the mouse events here go
        // to the viewport and not to the tree.
        const QPoint at = tree.visualItemRect(leaf).center();
        QTest::mouseMove(tree.viewport(), at);
        QTRY_VERIFY(moves.size() >= 1);
        QCOMPARE(moves.last().at(0).value<Qt::MouseButtons>(), Qt::NoButton);
        // The signal carries the position in the tree's own coordinates, so the viewport's offset
        // inside the frame has to be added before comparing.
        QCOMPARE(moves.last().at(2).toPoint(), tree.viewport()->mapTo(&tree, at));

        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at);
        // One click gives exactly one entry from each handler, the click's first; "up" alone would
        // mean the leaf was not yet current at the release.
        QCOMPARE(order, (QStringList{"click", "up on leaf"}));
    }

    // The node pressed is painted as selected during the press itself, before the release and its
    // click's work; a press on the node already selected paints nothing of its own.
    void pressPaintsTheSelectionAtOnce() {
        TTreeView tree;
        auto [first, second] = TwoNodes(tree);
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        // Counts the paint events reaching the viewport, and apart from them those that arrive
        // while the watched node is already selected. It returns false, so the painting itself
        // goes on.
        struct TPaints : QObject {
            QTreeWidgetItem* Watched = nullptr;
            int Selected = 0, All = 0;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Paint) {
                    ++All;
                    if (Watched->isSelected()) ++Selected;
                }
                return false;
            }
        } paints;
        // Set before the filter is installed, since the filter dereferences it at the first paint.
        paints.Watched = second;
        tree.viewport()->installEventFilter(&paints);
        QTest::mousePress(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(second).center());
        // Checked between press and release: a paint put off until the release would leave this at
        // 0.
        QVERIFY(paints.Selected >= 1);
        QTest::mouseRelease(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(second).center());
        // Lets paints still pending from the first click arrive now, so that the count started
        // below holds only what the second press causes.
        QApplication::processEvents();
        paints.All = 0;
        QTest::mousePress(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(second).center());
        QCOMPARE(paints.All, 0);
        QTest::mouseRelease(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(second).center());
        QVERIFY(first && !first->isSelected());
    }

    void onlyTheLeftButtonSelects() {
        TTreeView tree;
        auto [first, second] = TwoNodes(tree);
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        // Makes the first node current before the spies exist, so this click is not in their
        // counts.
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(first).center());
        QSignalSpy clicks(&tree, &QTreeWidget::itemClicked);
        QSignalSpy ups(&tree, &TTreeView::OnMouseUp);
        for (Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
            QTest::mouseClick(tree.viewport(), b, {}, tree.visualItemRect(second).center());
            QTest::mouseDClick(tree.viewport(), b, {}, tree.visualItemRect(second).center());
        }
        QCOMPARE(tree.currentItem(), first);
        QVERIFY(first->isSelected() && !second->isSelected());
        QCOMPARE(clicks.size(), 0);
        // Two buttons with a single click each give at least two releases; the bound leaves open
        // how many the double clicks add.
        QVERIFY(ups.size() >= 2); // the release is still reported
    }

    // An error raised by the click's handler ends that handler only: the release's still runs.
    void clickErrorKeepsTheMouseUp() {
        TTreeView tree;
        auto [first, second] = TwoNodes(tree);
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        connect(&tree, &TTreeView::OnClick, &tree, [] { throw Exception(QStringLiteral("click")); });
        QSignalSpy ups(&tree, &TTreeView::OnMouseUp);
        QString raised;
        try {
            // The mouse events are delivered within this call, so what the click's handler throws
            // comes out here, after the release has been handled.
            QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(second).center());
        } catch (const Exception& e) {
            raised = e.Message();
        }
        // The string stays empty if nothing is thrown, so this also shows that the error reaches
        // the caller and is not swallowed.
        QCOMPARE(raised, QStringLiteral("click"));
        QCOMPARE(ups.size(), 1);
    }

    void narrowTreeCoveredByItsScrollBar() {
        TTreeView tree;
        tree.setHeaderHidden(true);
        // A hundred rows cannot fit in a height of 300 pixels, which brings up the vertical scroll
        // bar.
        for (int i = 0; i < 100; ++i)
            new QTreeWidgetItem(&tree, {QString::number(i)});
        tree.resize(4, 300);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        QScrollBar* bar = tree.verticalScrollBar();
        QTRY_VERIFY(bar->isVisible());

        QSignalSpy moves(&tree, &TTreeView::OnMouseMove);
        QSignalSpy ups(&tree, &TTreeView::OnMouseUp);
        const QPoint inBar(bar->width() / 2, bar->height() / 2);
        // Built by hand with no button pressed or held and sent straight to the bar, so exactly
        // one move can be expected below.
        QMouseEvent move(QEvent::MouseMove, inBar, bar->mapToGlobal(inBar), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        QCOMPARE(moves.size(), 1);
        // A move over the bar is reported in the tree's coordinates, just as one over the viewport
        // is.
        QCOMPARE(moves[0].at(2).toPoint(), bar->mapTo(&tree, inBar));
        QTest::mouseClick(bar, Qt::LeftButton, {}, inBar);
        QCOMPARE(ups.size(), 1);
    }
};

QTEST_MAIN(TestTreeView)
#include "tst_treeview.moc"
