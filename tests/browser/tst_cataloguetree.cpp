// The catalogue trees: the fill into both trees (runs of values, one leaf per record, one batch per
// tree), the first-leaf selection of the current record and the last-leaf mirroring.
#include "browser/cataloguetree.h"
#include "browser/frmmain.h"
#include "browser/treeicons.h"
#include "browser/windowpair.h"
#include "browserfixture.h"
#include "viewer/frmhtml.h"

#include <QAbstractItemModel>
#include <QTest>

// Lets QFETCH and addColumn carry a list of records. The macro must stand at global scope, outside
// the unnamed namespace below.
Q_DECLARE_METATYPE(QList<TTestRecord>)

namespace {
// Each string is "major/minor/drug": "A/X/a" gives major A, minor X, drug a. Two slashes are a
// precondition, since the three parts are indexed without a check.
QList<TTestRecord> Records(const QStringList& triples) {
    QList<TTestRecord> out;
    for (const QString& t : triples) {
        const QStringList f = t.split(QLatin1Char('/'));
        out.append({f[0], f[1], f[2]});
    }
    return out;
}

void ClearTrees() {
    frmMain->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))->clear();
    frmhtml->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))->clear();
}
} // namespace

// The two windows and the data module live for the whole run and are shared by the tests, so each
// test opens its own catalogue and starts from emptied trees.
class TestCatalogueTree : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        DataMod = new TDataMod();
        frmhtml = new Tfrmhtml();
        frmMain = new TfrmMain();
        ConnectWindows(frmMain, frmhtml);
    }
    void cleanupTestCase() {
        delete frmMain;
        delete frmhtml;
        delete DataMod;
    }
    // Qt Test calls this before each test function and each data row, so a shape holds only the
    // nodes of its own fill.
    void init() { ClearTrees(); }

    // In a shape a node is followed by its children in brackets, siblings parted by blanks. Only
    // neighbouring records share a category node, so a category that returns after another one
    // gets a second node.
    void fill_data() {
        QTest::addColumn<QList<TTestRecord>>("records");
        QTest::addColumn<QString>("shape");
        QTest::newRow("one record") << Records({"A/X/a"}) << "A(X(a))";
        QTest::newRow("a minor category coming back")
            << Records({"A/X/a", "A/Y/b", "A/X/c"}) << "A(X(a) Y(b) X(c))";
        // The minor category is X in both records, yet B needs an X of its own: a new major
        // category also ends the run of the minor one.
        QTest::newRow("same minor under a new major") << Records({"A/X/a", "B/X/b"}) << "A(X(a)) B(X(b))";
        QTest::newRow("a major category coming back")
            << Records({"A/X/a", "B/X/b", "A/X/c"}) << "A(X(a)) B(X(b)) A(X(c))";
        QTest::newRow("a drug name twice") << Records({"A/X/d", "A/X/d", "A/Y/d"}) << "A(X(d d) Y(d))";
        QTest::newRow("letter case counts") << Records({"A/x/a", "A/X/b", "a/X/c"}) << "A(x(a) X(b)) a(X(c))";
    }
    void fill() {
        QFETCH(QList<TTestRecord>, records);
        QFETCH(QString, shape);
        OpenCatalogue(records);
        // Moves the cursor off the start, so that the checks after the loop prove that the fill
        // itself brings it back to the first record.
        DataMod->qryYM->Last();
        frmMain->FillCatalogueTrees();

        QCOMPARE(TreeShape(frmMain->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))), shape);
        QCOMPARE(TreeShape(frmhtml->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))), shape);
        for (QTreeWidget* tree : {frmMain->findChild<QTreeWidget*>(QStringLiteral("TreeView1")),
                                  frmhtml->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))}) {
            const QVector<QTreeWidgetItem*> nodes = NodesInIndexOrder(tree);
            int leaves = 0;
            for (const QTreeWidgetItem* n : nodes) {
                // Counting the ancestors gives 0 for a major category, 1 for a minor one and 2 for
                // a drug, and the picture index must be the same number.
                int level = 0;
                for (auto* p = n->parent(); p; p = p->parent())
                    ++level;
                QCOMPARE(NodeImageIndex(n), level);
                QVERIFY2(level == 2 || n->childCount() > 0, "a category without children");
                QVERIFY(!n->isExpanded());
                leaves += level == 2;
            }
            QCOMPARE(leaves, records.size());
            QVERIFY(tree->selectedItems().isEmpty());
            QVERIFY(tree->updatesEnabled());
        }
        // The fill walked to the end and came back.
        QVERIFY(DataMod->qryYM->Bof());
        QCOMPARE(DataMod->qryYM->Fields(2), records.first().ym);
    }

    // Each tree takes its nodes in one batch, and the viewer's batch ends inside the main tree's.
    void oneBatchPerTree() {
        QStringList inserts;
        // The name is captured by value because the parameter is gone when the signal arrives. The
        // list is captured by reference, so both connections must be cut before the test returns
        // and later fills insert rows again.
        auto watch = [&](QTreeWidget* tree, const char* name) {
            return connect(tree->model(), &QAbstractItemModel::rowsInserted, this,
                           [&inserts, name] { inserts << QString::fromLatin1(name); });
        };
        const auto a = watch(frmMain->findChild<QTreeWidget*>(QStringLiteral("TreeView1")), "main");
        const auto b = watch(frmhtml->findChild<QTreeWidget*>(QStringLiteral("TreeView1")), "viewer");
        OpenCatalogue(Records({"A/X/a", "A/Y/b", "B/Y/c", "B/Z/d"}));
        frmMain->FillCatalogueTrees();
        disconnect(a);
        disconnect(b);
        // Four records lead to a single rowsInserted per tree, which holds only if the branches
        // are complete before they are added to the tree.
        QCOMPARE(inserts, QStringList({"viewer", "main"}));
    }

    // Record to tree picks the first matching leaf; mirroring selects every one in turn, the last wins.
    void firstLeafAndMirroring() {
        OpenCatalogue(Records({"A/X/d", "A/Y/e", "B/Z/d", "d/d/f"}));
        frmMain->FillCatalogueTrees();
        QTreeWidget* main = frmMain->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
        QTreeWidget* viewer = frmhtml->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
        // Index order: A 0, X 1, d 2, Y 3, e 4, B 5, Z 6, d 7, d 8, d 9, f 10.
        DataMod->qryYM->Next();
        DataMod->qryYM->Next();
        QCOMPARE(DataMod->qryYM->Fields(2), QStringLiteral("d"));
        frmMain->SelectCurrentDrugNode();
        // The cursor is on the third record, whose own leaf is 7, but the lookup goes by drug name
        // and stops at leaf 2.
        QCOMPARE(SelectedIndex(main), 2);
        QVERIFY(main->topLevelItem(0)->isExpanded() && main->topLevelItem(0)->child(0)->isExpanded());

        MirrorSelection(viewer, QStringLiteral("d"));
        // The leaves named d are 2 and 7, so 7 stays selected. Nodes 8 and 9 also bear the name
        // but are categories.
        QCOMPARE(SelectedIndex(viewer), 7);
        QVERIFY(viewer->topLevelItem(1)->child(0)->isExpanded());

        // Categories never match, even when they bear the name.
        MirrorSelection(viewer, QStringLiteral("e"));
        QCOMPARE(SelectedIndex(viewer), 4);
        // B exists only as a category, so the search reports false and, as the last checks show,
        // leaves the selection where it was.
        QVERIFY(!SelectFirstLeaf(main, QStringLiteral("B")));
        QVERIFY(!SelectFirstLeaf(main, QStringLiteral("nothing")));
        MirrorSelection(viewer, QStringLiteral("nothing"));
        QCOMPARE(SelectedIndex(main), 2);
        QCOMPARE(SelectedIndex(viewer), 4);
    }

    // A selected node of any level shows picture 0: the trees set no selected-image index.
    void selectedNodesShowTheGlobe() {
        const TImageList& list = TImageList::Instance();
        const QImage globe = list.Pixmap(0).toImage();
        for (int i = 0; i < TImageList::KCount; ++i) {
            QCOMPARE(list.Pixmap(i).size(), QSize(16, 16));
            QVERIFY(list.Pixmap(i).hasAlphaChannel());
            // In the selected state each icon must yield picture 0, in the normal state its own
            // picture.
            QCOMPARE(list.NodeIcon(i).pixmap(16, QIcon::Selected).toImage(), globe);
            QCOMPARE(list.NodeIcon(i).pixmap(16, QIcon::Normal).toImage(), list.Pixmap(i).toImage());
        }
        QVERIFY(list.Pixmap(1).toImage() != list.Pixmap(2).toImage());
    }
};

QTEST_MAIN(TestCatalogueTree)
#include "tst_cataloguetree.moc"
