// The search pane of the browser window on a disc of our own making: the boxes' settings, the
// search flows through Enter and "确定", the stroke box's check, failures, and the input-method menu
// against a recording framework.
#include "browser/cataloguetree.h"
#include "browser/frmmain.h"
#include "browser/windowpair.h"
#include "data/datamod.h"
#include "data/pictures.h"
#include "music/mci.h"
#include "platform/controls/edit.h"
#include "platform/controls/label.h"
#include "platform/controls/messagebox.h"
#include "platform/controls/popupmenu.h"
#include "platform/controls/xpbutton.h"
#include "platform/ime/inputmethods.h"
#include "platform/jet/ado.h"
#include "platform/mm/recordingfacility.h"
#include "platform/picshow/picshow.h"
#include "platform/web/webbrowser.h"
#include "searchdisc.h"
#include "viewer/frmhtml.h"

#include <QDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {
// Drives the browser window's search pane by keys, clicks and direct calls, and checks the filter,
// trees, caption, message and input-method calls that follow. A search goes from the three boxes
// to a filter on qryYM, and from the records passing it to both trees and the image view. One data
// module and one viewer window serve the whole run, while init builds a new browser window for
// each test, so init also resets the shared query and globals. Sounds, message boxes and
// input-method switches are recorded in facility, boxes and GImeCalls instead of reaching the
// desktop.
const QString NothingFound = QStringLiteral("没能按您输入的条件检索到任何东西，请再次确认您的检索条件！");
// In the form TreeShape gives. A search with all three boxes empty brings back this same tree.
const QString WholeCatalogue =
    QStringLiteral("根茎类(根类(人参 黄芪) 茎类(红参)) 花类(花(红花 O'Brien花)) 果实类(果(山楂))");

// The switches in the order they came, as "default" or "activate " with the id. The backend
// belongs to TInputMethods once installed, so the tests read its calls from here.
QStringList GImeCalls;
class TRecordingBackend : public TInputMethodBackend {
public:
    QString Framework() const override { return QStringLiteral("recording"); }
    QList<QPair<QString, QString>> InputMethods() override {
        // Deliberately unsorted, with Pinyin under two ids: menuAtCreation expects sorted names
        // without the repeat, and choosingAnInputMethod expects the first id, "pinyin", not "p2".
        return {{"Wubi", "wbx"},
                {"Pinyin", "pinyin"},
                {"中文 - 双拼", "shuangpin"},
                {"A&B", "ab"},
                {"Pinyin", "p2"}};
    }
    void Activate(const QString& id) override { GImeCalls << "activate " + id; }
    void ActivateDefault() override { GImeCalls << "default"; }
    QString Current() override { return {}; }
};

// Goes down to the leaves: a leaf gives its bare text, a group its text and its children in
// brackets, such as "花(红花 O'Brien花)".
QString NodeShape(const QTreeWidgetItem* node) {
    if (node->childCount() == 0) return node->text(0);
    QStringList children;
    for (int i = 0; i < node->childCount(); ++i)
        children << NodeShape(node->child(i));
    return node->text(0) + '(' + children.join(' ') + ')';
}
// "A(X(a b)) B(Y(c))": every node's text, children in brackets.
QString TreeShape(const QTreeWidget* tree) {
    QStringList roots;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        roots << NodeShape(tree->topLevelItem(i));
    return roots.join(' ');
}
} // namespace

class TestSearch : public QObject {
    Q_OBJECT
    QTemporaryDir disc;
    // The program is handed its address, so cleanupTestCase withdraws it before this object goes.
    TRecordingMediaFacility facility;
    QList<TMessageBoxCall> boxes;
    // Called from within the message-box handler, while the program still waits for the answer.
    // init empties it, so that a lambda holding one test's locals is not called in the next.
    std::function<void()> onBox;
    // The same window as the global frmMain. The two are set and nulled together.
    TfrmMain* frm = nullptr;

    template <typename T> T* Child(const char* name) {
        // A wrong name ends the whole run through qFatal, so callers may use the result without a
        // null check.
        T* w = frm->findChild<T*>(QString::fromLatin1(name));
        if (!w) qFatal("no control %s", name);
        return w;
    }
    TEdit* ld() { return Child<TEdit>("txtld"); }
    TEdit* bh() { return Child<TEdit>("txtbh"); }
    TEdit* ym() { return Child<TEdit>("txtym"); }
    QString Caption() { return Child<TLabel>("lblContext")->text(); }
    // Gives an empty string when no node is selected.
    QString Selected() {
        const QTreeWidgetItem* node = SelectedNode(frm->findChild<QTreeWidget*>(QStringLiteral("TreeView1")));
        return node ? node->text(0) : QString();
    }
    // Counts an exact text in the recorded calls, so clearing facility.Calls also starts this
    // count again.
    int Chimes() const { return int(facility.Calls.count(QStringLiteral("sound chimes.wav 1"))); }

    void ShowSearchPane() {
        frm->show();
        // The boxes can take the keyboard focus only in an active window, and the focus tests
        // below depend on that.
        QVERIFY(QTest::qWaitForWindowActive(frm));
        frm->lblfindClick();
    }
    // Sets the texts without key events and without moving the focus, so the check made on leaving
    // the stroke box is not set off by it.
    void Type(const QString& l, const QString& b, const QString& y) {
        ld()->setText(l);
        bh()->setText(b);
        ym()->setText(y);
    }
    // A real mouse click, not a call of the handler: the press moves the focus to the button
    // before the click is handled, and okEmptiesTheStrokeBoxFirst depends on that order.
    void ClickOK() { QTest::mouseClick(Child<TXP_Button>("btnOK"), Qt::LeftButton); }
    // A search that succeeds, from the search pane.
    void Search(const QString& l, const QString& b, const QString& y) {
        // A search that finds something leaves for the image view and hides the boxes, so every
        // search goes back to the pane first.
        frm->lblfindClick();
        Type(l, b, y);
        ClickOK();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(disc.isValid());
        WriteSearchDisc(disc.path());
        // The disc is written and made the current folder before the data module and the windows
        // are created; none of them is handed its path here.
        QDir::setCurrent(disc.path());
        SetMediaFacility(&facility);
        facility.Devices = 1;
        // Answers Ok at once, so no real box holds up the run. The call is stored before onBox
        // runs and is there for onBox to see.
        SetMessageBoxHandler([this](const TMessageBoxCall& c) {
            boxes << c;
            if (onBox) onBox();
            return TMsgResult::Ok;
        });
        // Must come before the first FormCreate, because the window builds its input-method menu
        // from this list at creation.
        TInputMethods::SetBackend(std::make_unique<TRecordingBackend>());
        // noMatch expects this title as the caption of the message box.
        SetApplicationTitle(QStringLiteral("Kestrova"));
        DataMod = new TDataMod();
        DataMod->DataModuleCreate();
        frmhtml = new Tfrmhtml();
    }
    void cleanupTestCase() {
        // The reverse of the order of creation: the viewer window goes before the data module.
        delete frmhtml;
        delete DataMod;
        SetMediaFacility(nullptr);
        TInputMethods::SetBackend(nullptr);
    }
    void init() {
        boxes.clear();
        onBox = nullptr;
        // The name of the drug shown last is a global and would carry over from the previous test.
        GLastDrugName.clear();
        frmhtml->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))->clear();
        if (!DataMod->ADOConn->Connected()) DataMod->ADOConn->Open();
        // The query outlives the window, and with it the previous test's filter and any rows put
        // in by OpenRows. It is closed and its filter switched off and emptied, so that the new
        // window starts from the whole catalogue.
        DataMod->qryYM->Close();
        DataMod->qryYM->SetFiltered(false);
        DataMod->qryYM->SetFilter(QString());
        frm = frmMain = new TfrmMain();
        frm->setObjectName(QStringLiteral("frmMain"));
        ConnectWindows(frm, frmhtml);
        frm->FormCreate();
        // Whatever creating the window recorded is dropped here, so a test counts only the calls
        // it causes itself.
        facility.Calls.clear();
        GImeCalls.clear();
    }
    void cleanup() {
        // After menuAtCreation the pointer is already null, and deleting null does nothing.
        delete frm;
        frm = frmMain = nullptr;
        // Not freed with the window. It is nulled as well, so the next window does not find a
        // pointer to a deleted object.
        delete GMusic;
        GMusic = nullptr;
    }

    void boxSettings() {
        QCOMPARE(bh()->MaxLength(), 2);
        QCOMPARE(ld()->ImeMode(), TImeMode::imClose);
        QCOMPARE(bh()->ImeMode(), TImeMode::imClose);
        QCOMPARE(ym()->ImeMode(), TImeMode::imDontCare);
        QCOMPARE(ld()->ImeName(), QStringLiteral("中文 (简体) - 五笔加加"));
        QCOMPARE(bh()->ImeName(), QStringLiteral("中文 (简体) - 五笔加加"));
        QCOMPARE(ym()->ImeName(), QStringLiteral("中文 (简体) - 智能 ABC"));
        // The limit of two characters also cuts text set from code, not only typed text.
        bh()->setText(QStringLiteral("123"));
        QCOMPARE(bh()->text(), QStringLiteral("12"));
    }

    void searchFlows_data() {
        QTest::addColumn<QString>("ld");
        QTest::addColumn<QString>("bh");
        QTest::addColumn<QString>("ym");
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QString>("caption");
        // The start of the Latin name is enough, and two records share it. The caption names the
        // first match, which is also the first leaf of the tree.
        QTest::newRow("Latin name") << "Panax"
                                    << ""
                                    << ""
                                    << "根茎类(根类(人参) 茎类(红参))"
                                    << "根茎类--根类--人参";
        QTest::newRow("strokes 6") << ""
                                   << "6"
                                   << ""
                                   << "根茎类(茎类(红参)) 花类(花(红花))"
                                   << "根茎类--茎类--红参";
        QTest::newRow("strokes 12") << ""
                                    << "12"
                                    << ""
                                    << "花类(花(O'Brien花)) 果实类(果(山楂))"
                                    << "花类--花--O'Brien花";
        // The conditions are joined by "and". Strokes 6 alone gives 红参 and 红花, both of which begin
        // with 红, so it is "Car" that leaves only 红花.
        QTest::newRow("all three") << "Car"
                                   << "6"
                                   << "红"
                                   << "花类(花(红花))"
                                   << "花类--花--红花";
        // The name goes into the filter as a quoted literal. An apostrophe not escaped there would
        // end the literal after the O and spoil the expression.
        QTest::newRow("a quote in the name") << ""
                                             << ""
                                             << "O'B"
                                             << "花类(花(O'Brien花))"
                                             << "花类--花--O'Brien花";
        // The outer blanks are left out of the search, a stroke box with only a blank counts as
        // empty, and "panax" matches "Panax". Of the two Panax records 人参 drops out, as its name
        // does not begin with 红.
        QTest::newRow("blanks around, letter case") << "  panax "
                                                    << " "
                                                    << " 红 "
                                                    << "根茎类(茎类(红参))"
                                                    << "根茎类--茎类--红参";
        QTest::newRow("all empty") << ""
                                   << ""
                                   << "" << WholeCatalogue << "根茎类--根类--人参";
    }
    void searchFlows() {
        // These locals hide the accessor methods of the same names, which is why the checks below
        // say this->ld().
        QFETCH(QString, ld);
        QFETCH(QString, bh);
        QFETCH(QString, ym);
        QFETCH(QString, tree);
        QFETCH(QString, caption);
        ShowSearchPane();
        // Something narrower first, so that the whole catalogue coming back is seen.
        Search("Astra", "", "");
        QCOMPARE(TreeShape(frm->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))),
                 QStringLiteral("根茎类(根类(黄芪))"));
        // The first search has shown 黄芪 and recorded its sounds. Both traces go, so that the chime
        // counted below comes from the second search.
        GLastDrugName.clear();
        facility.Calls.clear();
        Search(ld, bh, ym);
        QCOMPARE(boxes.size(), 0);
        QCOMPARE(TreeShape(frm->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))), tree);
        QCOMPARE(TreeShape(frmhtml->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))), tree);
        // The image view on the first match, its leaf selected, the focus on "下幅".
        QCOMPARE(frm->FMode, QStringLiteral("t"));
        QVERIFY(!frm->findChild<TPicShow*>(QStringLiteral("PicShow"))->isHidden());
        QVERIFY(this->ld()->isHidden());
        QCOMPARE(Caption(), caption);
        // Takes the caption from its third part on: "根茎类--根类--人参" gives "人参".
        QCOMPARE(Selected(), caption.section("--", 2));
        // One chime for the whole search, although two trees were filled.
        QCOMPARE(Chimes(), 1);
        QTRY_VERIFY(frm->findChild<TXP_Button*>(QStringLiteral("btnNext"))->hasFocus());
        // The texts stay in the boxes.
        QCOMPARE(this->ld()->text(), ld);
        QCOMPARE(this->ym()->text(), ym);
        // Holds for the row with three empty boxes too: the filter is then on, yet every record
        // passes.
        QVERIFY(DataMod->qryYM->Filtered());
    }

    // Enter in any box (either Enter key) runs the same search as "确定"; other keys go to the box.
    void enterInEachBox_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("key");
        QTest::newRow("Latin name, Return") << "txtld" << int(Qt::Key_Return);
        QTest::newRow("strokes, Return") << "txtbh" << int(Qt::Key_Return);
        QTest::newRow("name, Return") << "txtym" << int(Qt::Key_Return);
        QTest::newRow("name, keypad Enter") << "txtym" << int(Qt::Key_Enter);
    }
    void enterInEachBox() {
        QFETCH(QString, box);
        QFETCH(int, key);
        ShowSearchPane();
        Type("Panax", "6", "");
        // The temporary byte array lives until the end of this statement, so the pointer is valid
        // throughout the lookup.
        TEdit* edit = Child<TEdit>(box.toLatin1().constData());
        edit->setFocus();
        // An ordinary letter must end up in the box and start no search.
        QTest::keyClick(edit, Qt::Key_Z);
        QCOMPARE(DataMod->qryYM->Filtered(), false);
        // The Z has changed the text of the box under test, so all three are set again before
        // Enter.
        Type("Panax", "6", "");
        QTest::keyClick(edit, Qt::Key(key));
        QCOMPARE(boxes.size(), 0);
        // The empty name adds no clause, and the strokes are compared as a number, without quotes.
        QCOMPARE(DataMod->qryYM->Filter(), QStringLiteral("ld LIKE 'Panax%' and bh = 6"));
        QCOMPARE(TreeShape(frm->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))),
                 QStringLiteral("根茎类(茎类(红参))"));
        QCOMPARE(Caption(), QStringLiteral("根茎类--茎类--红参"));
    }

    // No match: the message, the trees still showing the previous list, the cursor on nothing.
    void noMatch() {
        ShowSearchPane();
        Search("Panax", "", "");
        // Kept for the check after the failed search: the caption must still name the drug shown
        // here.
        const QString caption = Caption();
        frm->lblPropertyClick();
        QCOMPARE(frm->findChild<TWebBrowser*>(QStringLiteral("WebBrowser1"))->LocationURL().fileName(),
                 QStringLiteral("w1.htm"));
        facility.Calls.clear();
        // The Latin name matches at its beginning only: "ginseng" is inside "Panax ginseng".
        Search("ginseng", "", "");
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].Text, NothingFound);
        QCOMPARE(boxes[0].Caption, QStringLiteral("Kestrova"));
        QCOMPARE(boxes[0].Kind, TMsgKind::Information);
        QCOMPARE(TreeShape(frm->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))),
                 QStringLiteral("根茎类(根类(人参) 茎类(红参))"));
        QCOMPARE(TreeShape(frmhtml->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))),
                 QStringLiteral("根茎类(根类(人参) 茎类(红参))"));
        // Still in the search pane, where a search that finds something would have gone to "t".
        QCOMPARE(frm->FMode, QStringLiteral("c"));
        QVERIFY(frm->findChild<TPicShow*>(QStringLiteral("PicShow"))->isHidden());
        // The filter passing nothing stays in force.
        QCOMPARE(DataMod->qryYM->Filter(), QStringLiteral("ld LIKE 'ginseng%'"));
        QCOMPARE(DataMod->qryYM->RecordCount(), 0);
        // Navigation and the tree then show nothing.
        frm->lblImageClick();
        frm->btnFirstClick();
        frm->btnNextClick();
        frm->btnLastClick();
        // The trees still list the earlier matches, so this is 红参: a leaf that can be clicked
        // although its record does not pass the present filter.
        QTreeWidgetItem* leaf =
            frm->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))->topLevelItem(0)->child(1)->child(0);
        SelectNode(frm->findChild<QTreeWidget*>(QStringLiteral("TreeView1")), leaf);
        frm->TreeView1Click();
        QCOMPARE(Caption(), caption);
        // Counted since the failed search: neither the buttons nor the click on the leaf showed a
        // picture.
        QCOMPARE(Chimes(), 0);
        // A text view has no page name to form: the fallback page.
        frm->lblPropertyClick();
        QCOMPARE(frm->findChild<TWebBrowser*>(QStringLiteral("WebBrowser1"))->LocationURL().fileName(),
                 QStringLiteral("sx.htm"));
        QCOMPARE(frmhtml->findChild<TWebBrowser*>(QStringLiteral("WebBrowser1"))->LocationURL().fileName(),
                 QStringLiteral("sx.htm"));
        // Until the next search that finds something.
        Search("", "", "");
        // Still the one message from the failed search; the empty search adds none.
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(TreeShape(frm->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))), WholeCatalogue);
    }

    // A stroke text that is not all digits ends the search before the filter is touched.
    void strokeTextNotDigits() {
        ShowSearchPane();
        Search("Panax", "", "");
        const QString tree = TreeShape(frm->findChild<QTreeWidget*>(QStringLiteral("TreeView1")));
        frm->lblfindClick();
        // A whole number, which the box itself keeps when it is left, as strokeBoxLeft shows. The
        // search is stricter and takes digits only.
        Type("", "-1", "");
        QTest::keyClick(bh(), Qt::Key_Return);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].Text, NothingFound);
        // Neither the filter text nor the records passing it have changed: the two Panax records
        // are still there.
        QCOMPARE(DataMod->qryYM->Filter(), QStringLiteral("ld LIKE 'Panax%'"));
        QCOMPARE(DataMod->qryYM->RecordCount(), 2);
        QCOMPARE(TreeShape(frm->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))), tree);
        QCOMPARE(frm->FMode, QStringLiteral("c"));
    }

    // "a" in the stroke box: removed on leaving it, silently.
    void strokeBoxLeft() {
        ShowSearchPane();
        bh()->setFocus();
        QTRY_VERIFY(bh()->hasFocus());
        // The letter is accepted while typing. The check comes only when the focus leaves, here
        // with Tab to the name box.
        QTest::keyClicks(bh(), QStringLiteral("a"));
        QCOMPARE(bh()->text(), QStringLiteral("a"));
        QTest::keyClick(bh(), Qt::Key_Tab);
        QTRY_VERIFY(ym()->hasFocus());
        QCOMPARE(bh()->text(), QString());
        // A whole number stays, sign and all.
        bh()->setFocus();
        QTRY_VERIFY(bh()->hasFocus());
        QTest::keyClicks(bh(), QStringLiteral("-1"));
        // Leaves the box by a direct move of the focus this time; the check does not depend on the
        // Tab key.
        ld()->setFocus();
        QTRY_VERIFY(ld()->hasFocus());
        QCOMPARE(bh()->text(), QStringLiteral("-1"));
        QCOMPARE(boxes.size(), 0);
    }

    // Enter with "a" still in the stroke box gives the message; the box keeps its text while the
    // message box has the focus.
    void enterWithALetterInTheStrokeBox() {
        ShowSearchPane();
        bh()->setFocus();
        QTRY_VERIFY(bh()->hasFocus());
        QTest::keyClicks(bh(), QStringLiteral("a"));
        bool boxWasActive = false;
        // Holds boxWasActive by reference, so it may run only while this test does.
        onBox = [&] {
            // A modal box of its own, as the real one is, that takes the focus from the window.
            QDialog box;
            // Fires only once exec below has started its event loop, so the box is already opening
            // when the wait begins. Accepting it then ends exec and lets the handler return.
            QTimer::singleShot(0, &box, [&] {
                boxWasActive = QTest::qWaitForWindowActive(&box);
                box.accept();
            });
            box.exec();
        };
        QTest::keyClick(bh(), Qt::Key_Return);
        // Shows that the focus really left the stroke box. Otherwise the text kept below would
        // prove nothing.
        QVERIFY(boxWasActive);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].Text, NothingFound);
        QCOMPARE(bh()->text(), QStringLiteral("a"));
        // The search ended before it touched the filter, so the query is as init left it.
        QVERIFY(!DataMod->qryYM->Filtered());
        QCOMPARE(DataMod->qryYM->Filter(), QString());
        QCOMPARE(TreeShape(frm->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))), WholeCatalogue);
    }

    // "确定" takes the focus on the mouse press: the stroke box is emptied first, and the search runs
    // without a stroke clause.
    void okEmptiesTheStrokeBoxFirst() {
        ShowSearchPane();
        ld()->setText(QStringLiteral("Panax"));
        bh()->setFocus();
        QTRY_VERIFY(bh()->hasFocus());
        QTest::keyClicks(bh(), QStringLiteral("a"));
        // The same letter as in the test before, but the press takes the focus first. The box is
        // emptied on losing it, and the search then sees no stroke text at all, hence no message.
        ClickOK();
        QCOMPARE(boxes.size(), 0);
        QCOMPARE(bh()->text(), QString());
        QCOMPARE(DataMod->qryYM->Filter(), QStringLiteral("ld LIKE 'Panax%'"));
        QCOMPARE(TreeShape(frm->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))),
                 QStringLiteral("根茎类(根类(人参) 茎类(红参))"));
    }

    // The data-access layer rejects the expression (here a catalogue whose Latin-name field
    // is named otherwise): the message, and the records passing before still pass.
    void rejectedExpression_data() {
        QTest::addColumn<bool>("filteredBefore");
        QTest::newRow("filtering off") << false;
        QTest::newRow("filtering on") << true;
    }
    void rejectedExpression() {
        QFETCH(bool, filteredBefore);
        ShowSearchPane();
        if (filteredBefore) Search("", "", "红");
        TADOQuery* q = DataMod->qryYM;
        std::vector<QStringList> rows;
        // Item 0 of each record is left out; the other seven go in by position under the names
        // given below. The fifth is called "latin" there, so a clause on ld has no field to refer
        // to.
        for (const QList<QVariant>& r : SearchDiscRecords())
            rows.push_back({r[1].toString(), r[2].toString(), r[3].toString(), r[4].toString(),
                            r[5].toString(), r[6].toString(), r[7].toString()});
        q->OpenRows({"dl", "xl", "ym", "bh", "latin", "wm", "tm"}, rows);
        // The state is read after the rows were exchanged, as this is what the failed search must
        // leave behind.
        const QString filter = q->Filter();
        const int count = q->RecordCount();
        // On the last record, so that a fall back to the first one during the failed search would
        // be noticed. With the filter on 红 the choice is between 红参 and 红花.
        q->Last();
        const QString current = q->Fields(2);
        const QString tree = TreeShape(frm->findChild<QTreeWidget*>(QStringLiteral("TreeView1")));
        Search("Panax", "", "");
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].Text, NothingFound);
        QCOMPARE(q->Filtered(), filteredBefore);
        QCOMPARE(q->Filter(), filter);
        QCOMPARE(q->RecordCount(), count);
        QCOMPARE(q->Fields(2), current);
        QCOMPARE(TreeShape(frm->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))), tree);
        // The fields it has still search.
        Search("", "12", "");
        // An empty Latin name adds no clause on ld, so "bh = 12" works on these same rows and no
        // second message appears.
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(TreeShape(frm->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))),
                 QStringLiteral("花类(花(O'Brien花)) 果实类(果(山楂))"));
    }

    void menuAtCreation() {
        QVERIFY(GInputMethodMenu);
        QCOMPARE(GInputMethodMenu->parent(), frm);
        auto* menu = qobject_cast<TPopupMenu*>(GInputMethodMenu);
        QVERIFY(menu);
        QCOMPARE(menu->MenuAnimation(), TMenuAnimations(TMenuAnimation::maTopToBottom));
        QStringList names;
        // The pointers turn null when their objects are destroyed and can be read after the window
        // has gone.
        QList<QPointer<QObject>> owned{menu};
        for (QAction* item : menu->actions()) {
            QCOMPARE(item->parent(), frm);
            names << StripHotkey(item->text());
            owned << item;
        }
        // Five entries from the backend give four names: sorted, and Pinyin once.
        QCOMPARE(names, QStringList({"A&B", "Pinyin", "Wubi", "中文 - 双拼"}));
        // The & is doubled in the caption, since a single one would be taken as the accelerator
        // mark for B.
        QCOMPARE(menu->actions()[0]->text(), QStringLiteral("A&&B"));
        // The menu and its items go with the window.
        delete frm;
        // cleanup deletes frm as well, so it must be null by then or the window would be deleted
        // twice.
        frm = frmMain = nullptr;
        QVERIFY(!GInputMethodMenu);
        for (const QPointer<QObject>& o : owned)
            QVERIFY(o.isNull());
    }

    void menuOpensAtTheButton() {
        ShowSearchPane();
        const QString before = ym()->ImeName();
        QTest::mouseClick(Child<TXP_Button>("btnPopupMenu"), Qt::LeftButton);
        QTRY_VERIFY(GInputMethodMenu->isVisible());
        // The menu's top left corner lies on the button's own, in screen coordinates, so it opens
        // over the button and not below it.
        QCOMPARE(GInputMethodMenu->geometry().topLeft(),
                 Child<TXP_Button>("btnPopupMenu")->mapToGlobal(QPoint(0, 0)));
        // Closing it without a choice changes nothing.
        GInputMethodMenu->close();
        QCOMPARE(ym()->ImeName(), before);
    }

    // Choosing an item gives the name box that input method from its next focus on; the other two
    // boxes keep theirs.
    void choosingAnInputMethod_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("decoration");
        QTest::addColumn<QString>("id");
        // Two entries of the backend bear this name; the id of the first is the one expected.
        QTest::newRow("plain") << "Pinyin"
                               << ""
                               << "pinyin";
        QTest::newRow("with a '&'") << "A&B"
                                    << ""
                                    << "ab";
        QTest::newRow("bracketed mark added") << "中文 - 双拼"
                                              << "(&S)"
                                              << "shuangpin";
    }
    void choosingAnInputMethod() {
        QFETCH(QString, name);
        QFETCH(QString, decoration);
        QFETCH(QString, id);
        ShowSearchPane();
        // The name box gets the focus once and loses it again, so that the calls from this first
        // round can be cleared and the item is chosen while another box has the focus.
        ym()->setFocus();
        QTRY_VERIFY(ym()->hasFocus());
        ld()->setFocus();
        QTRY_VERIFY(ld()->hasFocus());
        GImeCalls.clear();
        QAction* item = nullptr;
        // Captions are compared through StripHotkey, because the caption "A&&B" would not equal
        // the name "A&B".
        for (QAction* a : GInputMethodMenu->actions())
            if (StripHotkey(a->text()) == name) item = a;
        QVERIFY(item);
        // The mark is added after the menu was built, so the name must be recovered from the
        // caption as it reads when the item is chosen.
        item->setText(item->text() + decoration);
        item->trigger();
        QCOMPARE(ym()->ImeName(), name);
        QCOMPARE(ld()->ImeName(), QStringLiteral("中文 (简体) - 五笔加加"));
        QCOMPARE(bh()->ImeName(), QStringLiteral("中文 (简体) - 五笔加加"));
        // The choice alone switches nothing, because the name box does not have the focus yet.
        QCOMPARE(GImeCalls, QStringList());
        ym()->setFocus();
        // Entering the box goes back to the default first and then activates the chosen method by
        // its id, not by its name.
        QTRY_COMPARE(GImeCalls, QStringList({"default", "activate " + id}));
        bh()->setFocus();
        // The method chosen for the name box does not follow the focus into the stroke box, where
        // the last call is the return to the default.
        QTRY_COMPARE(GImeCalls.last(), QStringLiteral("default"));
    }
};

QTEST_MAIN(TestSearch)
#include "tst_search.moc"
