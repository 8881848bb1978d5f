// The browser window on a disc of our own making: creation, view modes and side menu, hover colours,
// record display from the tree and the navigation buttons, the zoom fit, failures, showing and
// closing. Clicks and mouse moves go through the widgets where the binding itself is under test.
#include "browser/cataloguetree.h"
#include "browser/frmmain.h"
#include "browser/windowpair.h"
#include "browserfixture.h"
#include "data/pictures.h"
#include "jpeg/jpegencoder.h"
#include "mdbwriter/mdbwriter.h"
#include "music/mci.h"
#include "pewriter/picturelibraries.h"
#include "platform/controls/application.h"
#include "platform/controls/colors.h"
#include "platform/controls/edit.h"
#include "platform/controls/label.h"
#include "platform/controls/messagebox.h"
#include "platform/controls/xpbutton.h"
#include "platform/controls/xpcheckbox.h"
#include "platform/errors/exception.h"
#include "platform/graphics/image.h"
#include "platform/mm/recordingfacility.h"
#include "platform/picshow/picshow.h"
#include "viewer/frmhtml.h"

#include <QDir>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
QByteArray Jpeg(int w, int h, QColor colour = QColor(200, 60, 40)) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return EncodeJpeg(image, 80);
}

// The marker pictures differ in height so that a bar tells which one it shows.
QMap<QString, QByteArray> WindowPictures(bool withMainbg = true) {
    // Keys are the resource names. Leaving out mainbg gives a disc on which creating the window
    // fails.
    QMap<QString, QByteArray> p;
    p["bgImage"] = Jpeg(798, 598, QColor(230, 220, 190));
    if (withMainbg) p["mainbg"] = Jpeg(304, 352, QColor(40, 40, 90));
    // A1 to A5 get the heights 61 to 65, and MarkerLit takes the 60 off again. The size is used
    // because it survives JPEG coding exactly, unlike colours.
    for (int i = 1; i <= 5; ++i)
        p[QStringLiteral("A%1").arg(i)] = Jpeg(3, 60 + i);
    return p;
}

// The tests address tree nodes by their index in this data: 根茎类 0, 根类 1, 人参 2, 黄芪 3, 茎类 4, 人参 5,
// 花类 6, 花 7, 红花 8. Records 1 and 3 share a drug name on purpose, to tell lookup by name from
// lookup by record. Adding or reordering records shifts these numbers.
const QList<QList<QVariant>> DiscRecords = {
    {1, "根茎类", "根类", "人参", 2, "Ginseng", "w1", "0001T"},
    {2, "根茎类", "根类", "黄芪", 11, "Astragalus", "w2", "0002T"},
    {3, "根茎类", "茎类", "人参", 2, "Ginseng2", "w3", "0003T"},
    {4, "花类", "花", "红花", 6, "Carthamus", "w4", "0004T"},
};

// The key is "A" followed by the last column of the record, so 0002T finds A0002T. The sizes
// differ so that the size of the pane tells which photograph is shown.
QMap<QString, QByteArray> Photographs() {
    return {{"A0001T", Jpeg(200, 150)},
            {"A0002T", Jpeg(640, 480)},
            {"A0003T", Jpeg(300, 500)},
            {"A0004T", Jpeg(100, 80)}};
}

// Gives the number of the marker picture in a bar: a height of 64 means A4.
int MarkerLit(TImage* bar) {
    return bar->Picture()->Height() - 60;
}

// Records the media calls, and what the window's state was when the music was closed.
struct TFacility : TRecordingMediaFacility {
    // Holds the state at the latest close command; closingStopsInOrder uses it to prove that the
    // music stops while the query is still open.
    bool QueryOpenAtMusicClose = false;
    bool Execute(const QString& command) override {
        // The state is sampled before the command is passed on to the recording base class.
        if (command.startsWith(u"close ")) QueryOpenAtMusicClose = DataMod->qryYM->Active();
        return TRecordingMediaFacility::Execute(command);
    }
    // Counts exact matches of the whole call. A chime accompanies each showing of a drug, so the
    // tests use this number to tell whether a drug was shown anew.
    int Chimes() const { return int(Calls.count(QStringLiteral("sound chimes.wav 1"))); }
};

// Sends the event straight to the widget, so neither the real cursor nor the stacking of the
// widgets matters, and no leave event reaches the widget visited before.
void MoveMouseOver(QWidget* w) {
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}
} // namespace

// The data module, the viewer window and the disc last for the whole run, while the browser window
// is built anew for each test. State kept in globals, such as the last drug name and the music,
// therefore has to be reset between tests.
class TestFrmMain : public QObject {
    Q_OBJECT
    QTemporaryDir disc;
    TFacility facility;
    // Message boxes caught by the handler. A test that expects one must check and clear the list,
    // because cleanup fails on leftovers.
    QList<TMessageBoxCall> boxes;
    TfrmMain* frm = nullptr;

    // A missing control ends the run through qFatal, so callers can use the result without a null
    // check.
    template <typename T> T* Child(const char* name) {
        T* w = frm->findChild<T*>(QString::fromLatin1(name));
        if (!w) qFatal("no control %s", name);
        return w;
    }
    QString Caption() { return Child<TLabel>("lblContext")->text(); }
    // The nodes are collected afresh on each call, so the index stays valid after a test has
    // refilled the tree. The index must exist, as at() does not tolerate one out of range.
    QTreeWidgetItem* Node(int index) {
        return NodesInIndexOrder(frm->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))).at(index);
    }
    // Focus checks need an active window, as QApplication::focusWidget() is null without one. A
    // failing QVERIFY in this helper marks the test as failed but returns only from the helper.
    void ShowActive() {
        frm->show();
        QVERIFY(QTest::qWaitForWindowActive(frm));
    }
    // Selects the node first, then clicks the middle of its row with a real mouse event. The
    // rectangle is invalid for a node hidden in a collapsed branch, and the check stops a click at
    // a meaningless point.
    void ClickNode(int index) {
        QTreeWidget* tree = frm->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
        QTreeWidgetItem* node = Node(index);
        SelectNode(tree, node);
        const QRect r = tree->visualItemRect(node);
        QVERIFY(r.isValid());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
    }

private Q_SLOTS:
    // The database and the picture libraries must be on the disc, and the working directory set to
    // it, before DataModuleCreate runs, since that call is given no path.
    void initTestCase() {
        QVERIFY(disc.isValid());
        WriteCatalogueMdb(disc.filePath("db.mdb"), DiscRecords);
        QMap<QString, QByteArray> pictures = WindowPictures();
        pictures.insert(Photographs());
        WritePictureLibraries(disc.path(), pictures);
        QDir::setCurrent(disc.path());
        SetMediaFacility(&facility);
        facility.Devices = 1;
        // The handler answers Ok at once, so an error box is recorded instead of waiting for a
        // reader and halting the run.
        SetMessageBoxHandler([this](const TMessageBoxCall& c) {
            boxes << c;
            return TMsgResult::Ok;
        });
        SetApplicationTitle(QStringLiteral("Kestrova"));
        DataMod = new TDataMod();
        DataMod->DataModuleCreate();
        frmhtml = new Tfrmhtml();
    }
    void cleanupTestCase() {
        delete frmhtml;
        delete DataMod;
        // The facility is a member of this test object, so the global pointer to it is withdrawn
        // before the object goes.
        SetMediaFacility(nullptr);
    }
    // The window is new for each test but the viewer window is not, so its tree is emptied here;
    // FormCreate then fills both trees.
    void init() {
        boxes.clear();
        // A drug equal to this name counts as already shown, so a name left by the previous test
        // would suppress the first display.
        GLastDrugName.clear();
        frmhtml->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))->clear();
        // The tests that close the window also close the connection, which outlives them in the
        // shared data module.
        if (!DataMod->ADOConn->Connected()) DataMod->ADOConn->Open();
        // Starts with the query closed, so that an open query after FormCreate is the work of
        // FormCreate.
        DataMod->qryYM->Close();
        frm = frmMain = new TfrmMain();
        frm->setObjectName(QStringLiteral("frmMain"));
        ConnectWindows(frm, frmhtml);
        frm->FormCreate();
        // Drops what creation recorded, so that a test counts only its own calls.
        facility.Calls.clear();
    }
    // Runs after each test, including the failed ones. Tests that closed the window leave GMusic
    // null, and deleting null does nothing.
    void cleanup() {
        delete frm;
        frm = frmMain = nullptr;
        delete GMusic;
        GMusic = nullptr;
        // An error box that no test asked for thus fails the test during which it appeared.
        QCOMPARE(boxes.size(), 0);
    }

    void creation() {
        QCOMPARE(GStyleCounter, 1);
        QCOMPARE(Child<TImage>("bgImage")->Picture()->Width(), 798);
        QCOMPARE(frm->findChild<TPicShow*>(QStringLiteral("PicShow"))->BgPicture()->Height(), 352);
        QCOMPARE(frm->FMode, QStringLiteral("t"));
        // The bar of the current mode shows its own picture, here A4 for the picture view, and an
        // unlit bar shows A2.
        QCOMPARE(MarkerLit(Child<TImage>("tImage")), 4);
        QCOMPARE(MarkerLit(Child<TImage>("sImage")), 2);
        QVERIFY(!frm->findChild<TPicShow*>(QStringLiteral("PicShow"))->isHidden());
        QVERIFY(frm->findChild<QFrame*>(QStringLiteral("panelweb"))->isHidden());
        QVERIFY(Child<TEdit>("txtym")->isHidden());
        QVERIFY(DataMod->qryYM->Active());
        QCOMPARE(TreeShape(frm->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))),
                 QStringLiteral("根茎类(根类(人参 黄芪) 茎类(人参)) 花类(花(红花))"));
        QCOMPARE(TreeShape(frmhtml->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))),
                 TreeShape(frm->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))));
        // Nothing is shown or selected until the reader picks a drug.
        QVERIFY(frm->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))->selectedItems().isEmpty());
        QVERIFY(frm->findChild<TPicShow*>(QStringLiteral("PicShow"))->Picture()->Empty());
        QCOMPARE(Caption(), QString());
        QCOMPARE(facility.Chimes(), 0);
    }

    // This disc lacks mainbg. The exception must leave FormCreate before the query is opened and
    // before either tree gets a node.
    void creationStopsAtAMissingPicture() {
        QTemporaryDir other;
        WriteCatalogueMdb(other.filePath("db.mdb"), DiscRecords);
        WritePictureLibraries(other.path(), WindowPictures(false));
        QDir::setCurrent(other.path());
        TDataMod* saved = DataMod;
        DataMod = new TDataMod();
        DataMod->DataModuleCreate();
        TfrmMain w;
        ConnectWindows(&w, frmhtml);
        // The viewer tree was filled when init created the regular window. Emptied here, it can
        // prove that the failed creation added nothing.
        frmhtml->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))->clear();
        QVERIFY_THROWS_EXCEPTION(Exception, w.FormCreate());
        QVERIFY(!DataMod->qryYM->Active());
        QCOMPARE(w.findChild<QTreeWidget*>(QStringLiteral("TreeView1"))->topLevelItemCount(), 0);
        QCOMPARE(frmhtml->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))->topLevelItemCount(), 0);
        delete DataMod;
        // The picture libraries are shared by the whole program as well, so restoring the data
        // module and the directory is not enough: the libraries of the main disc are opened again
        // for the tests that follow.
        DataMod = saved;
        QDir::setCurrent(disc.path());
        OpenPictureLibraries(disc.path());
    }

    // The composition measures 800 x 600 and is centred by half the difference: (1024 - 800) / 2 =
    // 112 and (740 - 600) / 2 = 70. A window that is too low gives a negative offset, (572 - 600)
    // / 2 = -14, so the overhang is shared by top and bottom.
    void centring() {
        ShowActive();
        frm->resize(1024, 740);
        QCOMPARE(frm->Composition()->pos(), QPoint(112, 70));
        frm->resize(800, 572);
        QCOMPARE(frm->Composition()->pos(), QPoint(0, -14));
    }

    // The handler is the name of the label plus "Click", and visible lists the controls that
    // remain, parted by blanks.
    void viewModes_data() {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("visible");
        QTest::addColumn<bool>("focusOnNext");
        QTest::newRow("文字注释") << "lblPropertyClick"
                                  << "s"
                                  << "panelweb" << false;
        QTest::newRow("鉴别要点") << "lblxzClick"
                                  << "x"
                                  << "panelweb" << true;
        QTest::newRow("图像") << "lblImageClick"
                              << "t"
                              << "PicShow" << true;
        QTest::newRow("查询") << "lblfindClick"
                              << "c"
                              << "lblbh lblld lblym txtbh txtld txtym btnOK btnPopupMenu" << false;
    }
    void viewModes() {
        QFETCH(QString, handler);
        QFETCH(QString, mode);
        QFETCH(QString, visible);
        QFETCH(bool, focusOnNext);
        ShowActive();
        // Asks for the focus elsewhere first, so that finding it on btnNext afterwards can be put
        // down to the click.
        Child<TEdit>("txtld")->setFocus();
        // "鉴别要点" opens the document viewer modally: "返回" closes it again.
        if (handler == u"lblxzClick") QTimer::singleShot(0, frmhtml, [] { frmhtml->btnexitClick(); });
        // Dropping the five letters of "Click" turns lblxzClick into lblxz, the label to press.
        QTest::mouseClick(Child<TLabel>(handler.chopped(5).toLatin1().constData()), Qt::LeftButton);
        QCOMPARE(frm->FMode, mode);
        const QStringList panes = {"lblbh", "lblld", "lblym",        "txtbh",   "txtld",
                                   "txtym", "btnOK", "btnPopupMenu", "PicShow", "panelweb"};
        // isHidden asks whether the control itself was hidden. Each pane is checked both ways, so
        // one that wrongly stays visible fails as well.
        for (const QString& p : panes)
            QCOMPARE(!frm->findChild<QWidget*>(p)->isHidden(), visible.split(u' ').contains(p));
        const char* bars[] = {"sImage", "xImage", "tImage", "cImage"};
        // The letters of "sxtc" follow the order of the bars, and "1345" holds the number of each
        // lit picture. Mode t has index 2, so tImage must show 4 and the other three bars 2.
        for (int i = 0; i < 4; ++i) {
            const bool lit = QStringLiteral("sxtc").indexOf(mode) == i;
            QCOMPARE(MarkerLit(Child<TImage>(bars[i])), lit ? QStringLiteral("1345")[i].digitValue() : 2);
        }
        // After the viewer the window gets its activation back from the window system, a moment later.
        QTRY_COMPARE(QApplication::focusWidget() == frm->findChild<TXP_Button*>(QStringLiteral("btnNext")),
                     focusOnNext);
    }

    // A mode letter outside s, x, t and c lights no bar and shows no pane. The window need not be
    // on screen, since isHidden does not depend on its parent.
    void unknownModeHidesEverything() {
        frm->SetModeMarker(QStringLiteral("q"));
        frm->ShowModePane(QStringLiteral("q"));
        for (const char* bar : {"sImage", "xImage", "tImage", "cImage"})
            QCOMPARE(MarkerLit(Child<TImage>(bar)), 2);
        for (const char* p : {"txtym", "btnOK", "PicShow", "panelweb"})
            QVERIFY(Child<QWidget>(p)->isHidden());
    }

    void hoverColours() {
        const char* names[] = {"lblProperty", "lblxz", "lblImage", "lblfind", "lblexit"};
        // Lists the aqua labels and puts "?" for one that is neither aqua nor yellow, so an empty
        // result proves that all five are yellow.
        auto aqua = [&] {
            QStringList out;
            for (const char* n : names)
                if (Child<TLabel>(n)->FontColor() == colors::clAqua)
                    out << QString::fromLatin1(n);
                else if (Child<TLabel>(n)->FontColor() != colors::clYellow)
                    out << QStringLiteral("?");
            return out.join(u' ');
        };
        QCOMPARE(aqua(), QString());
        MoveMouseOver(Child<TLabel>("lblProperty"));
        QCOMPARE(aqua(), QStringLiteral("lblProperty"));
        // A move over the background is what turns the labels yellow again; the labels do not
        // reset each other.
        MoveMouseOver(Child<TImage>("bgImage"));
        MoveMouseOver(Child<TLabel>("lblxz"));
        QCOMPARE(aqua(), QStringLiteral("lblxz"));
        // Straight onto another label, without a move over the background: both stay aqua.
        MoveMouseOver(Child<TLabel>("lblexit"));
        QCOMPARE(aqua(), QStringLiteral("lblxz lblexit"));
        MoveMouseOver(Child<TImage>("bgImage"));
        QCOMPARE(aqua(), QString());
    }

    // The tree fills its panel inside the one-pixel bevel; the zoom box has its light cream colour.
    void designedLayout() {
        // The panel is 257 x 385, and one pixel on each side leaves 255 x 383 for the tree, placed
        // at (1, 1).
        ShowActive();
        QCOMPARE(frm->findChild<QFrame*>(QStringLiteral("Paneltvw"))->geometry(), QRect(56, 96, 257, 385));
        QCOMPARE(frm->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))->geometry(),
                 QRect(1, 1, 255, 383));
        QCOMPARE(Child<TXP_CheckBox>("chkZoom")->Color(), QColor(248, 247, 230));
        // Reads a painted pixel too, since the property alone would not show that the colour
        // reaches the screen.
        const QImage shot = Child<TXP_CheckBox>("chkZoom")->grab().toImage();
        QCOMPARE(shot.pixelColor(1, shot.height() - 1), QColor(248, 247, 230)); // below the box
    }

    // A photograph wider than its pane covers the marker bars and the side labels beside it: the
    // picture pane lies above them, below the text pane and the search fields.
    void pictureAboveTheMarkers() {
        ShowActive();
        // Qt keeps sibling widgets in stacking order in the list of children: a later child is
        // drawn over an earlier one. Creating or raising the controls in another order would
        // change these indexes.
        const QObjectList order = Child<QWidget>("PicShow")->parentWidget()->children();
        const qsizetype pic = order.indexOf(Child<QWidget>("PicShow"));
        for (const char* below :
             {"sImage", "xImage", "tImage", "cImage", "lblProperty", "lblImage", "lblexit"})
            QVERIFY2(order.indexOf(Child<QWidget>(below)) < pic, below);
        for (const char* above : {"panelweb", "txtld", "btnOK"})
            QVERIFY2(order.indexOf(Child<QWidget>(above)) > pic, above);
    }

    // A click anywhere in the tree is a click on it: the selected drug is shown and "下幅" gets the
    // focus, also from the empty space below the nodes or an expand button.
    void clickAnywhereInTheTree_data() {
        QTest::addColumn<QString>("where");
        QTest::newRow("empty space") << "empty";
        QTest::newRow("expand button") << "expand";
    }
    void clickAnywhereInTheTree() {
        QFETCH(QString, where);
        ShowActive();
        QTreeWidget* tree = frm->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
        // Selecting from code neither chimes nor shows the drug, so the single chime checked below
        // comes from the click.
        SelectNode(tree, Node(3)); // 黄芪, selected without a click
        tree->setFocus();
        // Four pixels above the lower edge of the viewport lies below the last row, as the tree is
        // mostly collapsed.
        QPoint at(40, tree->viewport()->height() - 4);
        if (where == u"expand") {
            const QRect r = tree->visualItemRect(Node(6)); // 花类, collapsed
            // The rectangle of an item begins to the right of its branch area, so half an
            // indentation further left falls on the expand button.
            at = QPoint(r.left() - tree->indentation() / 2, r.center().y());
        }
        // Guards the test itself: the "empty" point must hit no item, or the row would only repeat
        // an ordinary click on a node.
        QVERIFY(!tree->itemAt(at) || where == u"expand");
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(SelectedNode(tree), Node(3));
        QCOMPARE(GLastDrugName, QStringLiteral("黄芪"));
        QCOMPARE(Caption(), QStringLiteral("根茎类--根类--黄芪"));
        QCOMPARE(facility.Chimes(), 1);
        QCOMPARE(QApplication::focusWidget(), frm->findChild<TXP_Button*>(QStringLiteral("btnNext")));
        // The expand button still does its own work, while the selected drug, not the category
        // beside the button, is shown.
        QCOMPARE(Node(6)->isExpanded(), where == u"expand");
    }

    // The reader can move the selection but never empty it: Ctrl+click and Ctrl+Space on the
    // selected leaf keep it, in both trees.
    void selectionCannotBeEmptied() {
        // Ctrl+click and Ctrl+Space are the gestures by which Qt item views normally deselect an
        // item.
        ShowActive();
        frmhtml->show();
        frmhtml->TreeView1MouseMove(); // the viewer tree opens out
        for (QTreeWidget* tree : {frm->findChild<QTreeWidget*>(QStringLiteral("TreeView1")),
                                  frmhtml->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))}) {
            // Index 3 is 黄芪 in both trees, as they are filled alike. Its neighbour 2, used further
            // down, lies in the same branch and so is visible too.
            QTreeWidgetItem* leaf = NodesInIndexOrder(tree).at(3);
            SelectNode(tree, leaf);
            const QRect r = tree->visualItemRect(leaf);
            QVERIFY(r.isValid());
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier, r.center());
            QCOMPARE(SelectedNode(tree), leaf);
            tree->setFocus();
            QTest::keyClick(tree, Qt::Key_Space, Qt::ControlModifier);
            QCOMPARE(SelectedNode(tree), leaf);
            // A Ctrl+click on another leaf moves the selection there.
            frmhtml->TreeView1MouseMove(); // a click on a leaf folds the viewer tree away again
            QTreeWidgetItem* other = NodesInIndexOrder(tree).at(2);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              tree->visualItemRect(other).center());
            QCOMPARE(SelectedNode(tree), other);
        }
        // The viewer window is shared by the tests, so it must not stay on screen for the next
        // one.
        frmhtml->hide();
    }

    void treeClickShowsTheDrug() {
        ShowActive();
        ClickNode(2); // 人参, the first of two leaves of that name
        QCOMPARE(facility.Chimes(), 1);
        QVERIFY(frm->findChild<TPicShow*>(QStringLiteral("PicShow"))->Busy());
        // The counter holds the style for the next showing: this drug takes 1 and leaves 2 behind.
        QCOMPARE(frm->findChild<TPicShow*>(QStringLiteral("PicShow"))->Style(), 1);
        QCOMPARE(GStyleCounter, 2);
        QCOMPARE(GLastDrugName, QStringLiteral("人参"));
        QCOMPARE(Caption(), QStringLiteral("根茎类--根类--人参"));
        // The pane takes the natural size of the photograph, as the zoom box is not checked.
        QCOMPARE(frm->findChild<TPicShow*>(QStringLiteral("PicShow"))->size(), QSize(200, 150));
        QCOMPARE(QApplication::focusWidget(), frm->findChild<TXP_Button*>(QStringLiteral("btnNext")));
        // Mirrored into the viewer tree: the last leaf of that name.
        QCOMPARE(SelectedIndex(frmhtml->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))), 5);

        // The second 人参 counts as the drug already shown.
        ClickNode(5);
        // The comparison goes by name and not by record, so leaf 5 brings no chime, no transition
        // and no step of the counter, although it belongs to another record.
        QCOMPARE(facility.Chimes(), 1);
        QCOMPARE(GStyleCounter, 2);

        ClickNode(3);
        QCOMPARE(Caption(), QStringLiteral("根茎类--根类--黄芪"));
        QCOMPARE(frm->findChild<TPicShow*>(QStringLiteral("PicShow"))->Style(), 2);
        QCOMPARE(facility.Chimes(), 2);
    }

    // As in the original tree, only the left button selects: a right or middle click on another leaf
    // leaves the selection with the drug on show, so the text buttons still load that drug's page.
    void otherButtonsDoNotSelect_data() {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("right") << Qt::RightButton;
        QTest::newRow("middle") << Qt::MiddleButton;
    }
    // The neighbouring row 3 is in the branch opened by the first click, so it has a rectangle to
    // press. Both a single and a double click are tried, as they arrive as different events.
    void otherButtonsDoNotSelect() {
        QFETCH(Qt::MouseButton, button);
        ShowActive();
        ClickNode(2); // 人参
        QTreeWidget* tree = frm->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
        const QRect r = tree->visualItemRect(Node(3));
        QTest::mouseClick(tree->viewport(), button, {}, r.center());
        QTest::mouseDClick(tree->viewport(), button, {}, r.center());
        QCOMPARE(SelectedNode(tree), Node(2));
        QCOMPARE(facility.Chimes(), 1);
        QCOMPARE(Caption(), QStringLiteral("根茎类--根类--人参"));
    }

    void categoryClickChangesNothing_data() {
        QTest::addColumn<int>("node");
        QTest::newRow("major category") << 0;
        QTest::newRow("minor category") << 1;
    }
    void categoryClickChangesNothing() {
        QFETCH(int, node);
        ShowActive();
        // Puts the cursor on 红花, outside the branch that is clicked, so a cursor moved by the
        // click would be noticed.
        DataMod->qryYM->Last();
        frm->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))->setFocus();
        ClickNode(node);
        QCOMPARE(DataMod->qryYM->Fields(2), QStringLiteral("红花"));
        QCOMPARE(facility.Chimes(), 0);
        QVERIFY(frm->findChild<TPicShow*>(QStringLiteral("PicShow"))->Picture()->Empty());
        QCOMPARE(Caption(), QString());
        // The focus stays in the tree, unlike after a click on a leaf, which passes it to btnNext.
        QCOMPARE(QApplication::focusWidget(), frm->findChild<QTreeWidget*>(QStringLiteral("TreeView1")));
        QVERIFY(frmhtml->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))->selectedItems().isEmpty());
    }

    void navigationAtBothEnds() {
        ShowActive();
        TXP_Button* last = frm->findChild<TXP_Button*>(QStringLiteral("btnLast"));
        QTest::mouseClick(frm->findChild<TXP_Button*>(QStringLiteral("btnFirst")), Qt::LeftButton);
        QCOMPARE(Caption(), QStringLiteral("根茎类--根类--人参"));
        QCOMPARE(QApplication::focusWidget(), frm->findChild<TXP_Button*>(QStringLiteral("btnNext")));
        QCOMPARE(SelectedIndex(frm->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))), 2);
        // Ends the running transition, so that a busy pane after the next call could only mean a
        // new showing.
        frm->findChild<TPicShow*>(QStringLiteral("PicShow"))->Stop();
        last->setFocus();
        // On the first record there is nothing before it: no chime, no transition, and the focus
        // is not taken from btnLast.
        frm->btnPreviousClick();
        QCOMPARE(facility.Chimes(), 1);
        QVERIFY(!frm->findChild<TPicShow*>(QStringLiteral("PicShow"))->Busy());
        QCOMPARE(Caption(), QStringLiteral("根茎类--根类--人参"));
        QCOMPARE(QApplication::focusWidget(), last);

        frm->btnLastClick();
        QCOMPARE(Caption(), QStringLiteral("花类--花--红花"));
        QCOMPARE(facility.Chimes(), 2);
        QCOMPARE(SelectedIndex(frm->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))), 8);
        QCOMPARE(QApplication::focusWidget(), last);
        frm->findChild<TPicShow*>(QStringLiteral("PicShow"))->Stop();
        // Called twice because the first step past the end may leave the cursor in another state
        // than the second; neither may show the drug again.
        frm->btnNextClick();
        frm->btnNextClick();
        QCOMPARE(facility.Chimes(), 2);
        QVERIFY(!frm->findChild<TPicShow*>(QStringLiteral("PicShow"))->Busy());
        QCOMPARE(Caption(), QStringLiteral("花类--花--红花"));

        // After "首幅" the keyboard steps on record by record, the focus staying on "下幅".
        QTest::mouseClick(frm->findChild<TXP_Button*>(QStringLiteral("btnFirst")), Qt::LeftButton);
        // Space presses the focused button, so this works only because the click on btnFirst
        // handed the focus to btnNext.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(Caption(), QStringLiteral("根茎类--根类--黄芪"));
        QCOMPARE(QApplication::focusWidget(), frm->findChild<TXP_Button*>(QStringLiteral("btnNext")));
        // Onto the second record named 人参: the tree selects the first leaf of that name.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(DataMod->qryYM->Fields(1), QStringLiteral("茎类"));
        // The cursor is on the third record, whose own leaf is 5, but the leaf is looked up by
        // name and 2 comes first.
        QCOMPARE(SelectedIndex(frm->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))), 2);
        QCOMPARE(QApplication::focusWidget(), frm->findChild<TXP_Button*>(QStringLiteral("btnNext")));
    }

    // The styles run from 1 to 122 and then start again at 1. With 124 drugs the last two must get
    // 1 and 2.
    void theStyleCounterWraps() {
        QList<TTestRecord> many;
        // The names differ, because a repeated name would count as already shown and not advance
        // the counter. The photograph may be the same for all.
        for (int i = 0; i < 124; ++i)
            many.append({"D", "M", QStringLiteral("drug %1").arg(i), "0001T"});
        // FormCreate has already filled both trees from the disc, so they are emptied before the
        // made-up catalogue goes in.
        frm->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))->clear();
        frmhtml->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))->clear();
        OpenCatalogue(many);
        frm->FillCatalogueTrees();
        QList<int> styles;
        frm->btnFirstClick();
        styles << frm->findChild<TPicShow*>(QStringLiteral("PicShow"))->Style();
        for (int i = 1; i < 124; ++i) {
            frm->btnNextClick();
            styles << frm->findChild<TPicShow*>(QStringLiteral("PicShow"))->Style();
        }
        for (int i = 0; i < 122; ++i)
            QCOMPARE(styles[i], i + 1);
        QCOMPARE(styles[122], 1);
        QCOMPARE(styles[123], 2);
        // One chime from btnFirst and 123 from btnNext: each step really showed its drug.
        QCOMPARE(facility.Chimes(), 124);
    }

    void textViewsRefreshOnlyThePage() {
        ShowActive();
        frm->btnFirstClick(); // 人参 in the picture view
        frm->lblPropertyClick();
        frm->btnNextClick();
        // In the text view the buttons move the cursor and the tree selection only; the name of
        // the last drug, the caption and the photograph stay with 人参.
        frm->btnLastClick();
        QCOMPARE(DataMod->qryYM->Fields(2), QStringLiteral("红花"));
        QCOMPARE(SelectedIndex(frm->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))), 8);
        QCOMPARE(facility.Chimes(), 1);
        QCOMPARE(GLastDrugName, QStringLiteral("人参"));
        QCOMPARE(Caption(), QStringLiteral("根茎类--根类--人参"));
        // Back in the picture view the photograph of the drug shown last is still there.
        frm->lblImageClick();
        // The width of 200 identifies the photograph of 人参; that of 红花, where the cursor is, would
        // be 100.
        QCOMPARE(frm->findChild<TPicShow*>(QStringLiteral("PicShow"))->Picture()->Width(), 200);
        QCOMPARE(facility.Chimes(), 1);
        // Its leaf counts as shown: nothing at all changes.
        ClickNode(2);
        QCOMPARE(facility.Chimes(), 1);
        QCOMPARE(Caption(), QStringLiteral("根茎类--根类--人参"));
        // In the search view only the tree follows the cursor.
        frm->lblfindClick();
        frm->btnLastClick();
        QCOMPARE(SelectedIndex(frm->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))), 8);
        QCOMPARE(facility.Chimes(), 1);
        // A leaf click shows its drug in every view.
        ClickNode(3);
        QCOMPARE(facility.Chimes(), 2);
        QCOMPARE(Caption(), QStringLiteral("根茎类--根类--黄芪"));
        QCOMPARE(QApplication::focusWidget(), frm->findChild<TXP_Button*>(QStringLiteral("btnNext")));
    }

    // The photograph must fit into 320 x 376. The larger of the two relative excesses shrinks both
    // sides: for 300 x 500 the width fits and the height is 124 / 500 = 0.248 too large, so 300 x
    // 0.752 = 225.6 becomes 226 and 500 becomes 376. One that fits keeps its size and is never
    // enlarged.
    void zoom_data() {
        QTest::addColumn<QSize>("natural");
        QTest::addColumn<QSize>("fitted");
        QTest::newRow("640 x 480") << QSize(640, 480) << QSize(320, 240);
        QTest::newRow("800 x 600") << QSize(800, 600) << QSize(320, 240);
        QTest::newRow("300 x 500") << QSize(300, 500) << QSize(226, 376);
        QTest::newRow("330 x 200") << QSize(330, 200) << QSize(320, 194);
        QTest::newRow("320 x 376") << QSize(320, 376) << QSize(320, 376);
        QTest::newRow("100 x 80") << QSize(100, 80) << QSize(100, 80);
    }
    void zoom() {
        QFETCH(QSize, natural);
        QFETCH(QSize, fitted);
        ShowActive();
        TPicShow* pane = frm->findChild<TPicShow*>(QStringLiteral("PicShow"));
        QImage photo(natural, QImage::Format_RGB32);
        photo.fill(Qt::darkGreen);
        // Puts the photograph straight into the pane, without a record, so the size can be tested
        // without a transition or a chime.
        pane->Picture()->SetGraphic(std::make_unique<TBitmap>(photo));
        QCOMPARE(pane->size(), natural);
        const QPoint corner = pane->pos();
        TXP_CheckBox* box = Child<TXP_CheckBox>("chkZoom");
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(box->Checked());
        QCOMPARE(pane->size(), fitted);
        // The pane shrinks towards its top left corner and is not centred again.
        QCOMPARE(pane->pos(), corner);
        // The two properties change places: while AutoSize is on, the pane would go back to the
        // natural size and undo the fit.
        QVERIFY(pane->Stretch() && !pane->AutoSize());
        QCOMPARE(QApplication::focusWidget(), frm->findChild<TXP_Button*>(QStringLiteral("btnNext")));
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(pane->size(), natural);
        QVERIFY(!pane->Stretch() && pane->AutoSize());
        // Zooming only resizes the pane and must not start a transition.
        QVERIFY(!pane->Busy());
    }

    // Before any drug is shown the pane holds only its background: ticking the box must not shrink
    // it to nothing (it would stay gone, as switching AutoSize back on has no photograph to size to).
    void zoomBeforeAnyDrug() {
        ShowActive();
        TPicShow* pane = frm->findChild<TPicShow*>(QStringLiteral("PicShow"));
        QVERIFY(pane->Picture()->Empty());
        // With no photograph there is no natural size to return to, so the size before the first
        // click is the one to keep.
        const QSize design = pane->size();
        TXP_CheckBox* box = Child<TXP_CheckBox>("chkZoom");
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(box->Checked());
        QCOMPARE(pane->size(), design);
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(pane->size(), design);
        // A drug shown afterwards is fitted as usual.
        box->SetChecked(true);
        frm->btnFirstClick();
        // The first drug, 200 x 150, fits as it is and would prove nothing, hence the step to the
        // second.
        frm->btnNextClick(); // 黄芪, 640 x 480
        QCOMPARE(pane->size(), QSize(320, 240));
    }

    // The result is the share to take off, not the scale. A width of 330 is 10 over the limit of
    // 320, and a height of 500 is 124 over 376. The expected values are rounded to float, because
    // that is the precision of the result.
    void zoomReductionIsSinglePrecision() {
        frm->findChild<TPicShow*>(QStringLiteral("PicShow"))
            ->Picture()
            ->SetGraphic(std::make_unique<TBitmap>(QImage(330, 200, QImage::Format_RGB32)));
        QCOMPARE(frm->ZoomReduction(), float(10.0 / 330.0));
        frm->findChild<TPicShow*>(QStringLiteral("PicShow"))
            ->Picture()
            ->SetGraphic(std::make_unique<TBitmap>(QImage(300, 500, QImage::Format_RGB32)));
        QCOMPARE(frm->ZoomReduction(), float(124.0 / 500.0));
    }

    // A new drug is fitted as it is shown while the box is checked.
    void zoomAtShowing() {
        Child<TXP_CheckBox>("chkZoom")->SetChecked(true);
        frm->btnFirstClick();
        frm->btnNextClick(); // 黄芪, 640 x 480
        QCOMPARE(frm->findChild<TPicShow*>(QStringLiteral("PicShow"))->size(), QSize(320, 240));
        // The size is already the fitted one while the transition still runs, so the fit does not
        // wait for its end.
        QVERIFY(frm->findChild<TPicShow*>(QStringLiteral("PicShow"))->Busy());
    }

    void aPictureThatFailsToLoad() {
        // Shows a good drug first, so that there is a caption, a name and a style counter which
        // the failure must leave alone.
        frm->btnFirstClick();
        const QString caption = Caption();
        frm->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))->clear();
        frmhtml->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))->clear();
        // The code 9 leads to the resource A9, which is not in the picture libraries.
        OpenCatalogue({{"D", "M", "good", "0001T"}, {"D", "M", "bad", "9"}});
        frm->FillCatalogueTrees();
        frm->findChild<TPicShow*>(QStringLiteral("PicShow"))->Stop();
        ShowActive();
        // Through a real click, so the application's error box reports it.
        ClickNode(3);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].Kind, TMsgKind::Error);
        QCOMPARE(boxes[0].Text, QStringLiteral("Resource A9 not found"));
        // The box was expected; left in the list, it would fail the check in cleanup.
        boxes.clear();
        // One chime for the first drug and one for the failed attempt: the sound comes before the
        // picture is loaded.
        QCOMPARE(facility.Chimes(), 2);
        QVERIFY(!frm->findChild<TPicShow*>(QStringLiteral("PicShow"))->Busy());
        // Counter, name and caption still belong to 人参, so they change only after a successful
        // load. The cursor, checked below, has already moved to the bad record.
        QCOMPARE(GStyleCounter, 2);
        QCOMPARE(GLastDrugName, QStringLiteral("人参"));
        QCOMPARE(Caption(), caption);
        QCOMPARE(DataMod->qryYM->Fields(2), QStringLiteral("bad"));
        // The next attempt starts again with the chime.
        QVERIFY_THROWS_EXCEPTION(Exception, frm->LocateSelectedDrug());
        QCOMPARE(facility.Chimes(), 3);
    }

    void showingPlaysTheMusic() {
        // Sets another mode beforehand, so that the last check proves that showing the window
        // brings back the picture view.
        frm->FMode = QStringLiteral("s");
        ShowActive();
        QVERIFY(GMusic);
        // The alias given when opening is the one used to play, and leavingByExit finds it again
        // in the close command.
        QCOMPARE(facility.Commands().mid(0, 2),
                 QStringList({"open main.mid alias kestrovamain", "play kestrovamain"}));
        QVERIFY(GMusic->FLoop);
        QVERIFY(GMusic->FTimer);
        QCOMPARE(frm->FMode, QStringLiteral("t"));
    }

    void closingStopsInOrder() {
        ShowActive();
        frm->btnFirstClick();
        // The window is closed during a transition, when the pane still has work in hand.
        QVERIFY(frm->findChild<TPicShow*>(QStringLiteral("PicShow"))->Busy());
        TPicShow* pane = frm->findChild<TPicShow*>(QStringLiteral("PicShow"));
        bool queryClosedFirst = false;
        // The signal is sent while the pane is being destroyed, so the lambda sees the state at
        // that moment. Together with the flag in the facility this fixes the order: music, then
        // query and connection, then the pane.
        connect(pane, &QObject::destroyed, this,
                [&] { queryClosedFirst = !DataMod->qryYM->Active() && !DataMod->ADOConn->Connected(); });
        frm->Close();
        QVERIFY(!GMusic);
        QCOMPARE(facility.Commands().filter(u"close").size(), 1);
        QVERIFY(facility.QueryOpenAtMusicClose);
        QVERIFY(queryClosedFirst);
        QVERIFY(!frm->findChild<TPicShow*>(QStringLiteral("PicShow")));
        // The window only records that it is to be freed; the object is still there to be asked,
        // and cleanup deletes it.
        QCOMPARE(frm->LastCloseAction(), TCloseAction::caFree);
    }

    // Leaving by the label must do the same as closing the window: music stopped once, query
    // closed, window gone from the screen.
    void leavingByExit() {
        ShowActive();
        QTest::mouseClick(Child<TLabel>("lblexit"), Qt::LeftButton);
        QVERIFY(!GMusic);
        QVERIFY(!frm->isVisible());
        QCOMPARE(frm->LastCloseAction(), TCloseAction::caFree);
        QCOMPARE(facility.Commands().filter(u"close kestrovamain").size(), 1);
        QVERIFY(!DataMod->qryYM->Active());
    }

    void tabOrder() {
        ShowActive();
        // The first visible control in the order has the focus when the window opens.
        QCOMPARE(QApplication::focusWidget(), Child<QWidget>("chkZoom"));
        const QStringList order = {"txtld",   "txtbh",   "txtym", "chkZoom",   "btnFirst",    "btnPrevious",
                                   "btnNext", "btnLast", "btnOK", "TreeView1", "btnPopupMenu"};
        // Only the search view shows all eleven controls, and Tab passes over hidden ones.
        frm->lblfindClick();
        Child<TEdit>("txtld")->setFocus();
        QStringList seen;
        for (int i = 0; i < order.size(); ++i) {
            // The name is noted before Tab is pressed, so the list begins with txtld and the last
            // key press goes unrecorded.
            seen << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(seen, order);
    }
};

// Stands in for QTEST_MAIN, which would create a plain QApplication. Without TApplication the
// exception from the click in aPictureThatFailsToLoad would not become an error box.
int main(int argc, char** argv) {
    // The application object plays the toolkit's default error handler.
    TApplication app(argc, argv);
    // Created after the application and so destroyed before it.
    TestFrmMain test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_frmmain.moc"
