// What assistive tools are told of our controls: the tree's rows, numbered as the tree's events number
// them, and the controls' extents in the screen's pixels (the test runs under a scale factor of 1.5).
#include "platform/controls/access.h"
#include "platform/controls/edit.h"
#include "platform/controls/treeview.h"
#include "platform/controls/xpbutton.h"

#include <QAccessible>
#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

namespace {
// A window with a tree (two categories, the first open with two drugs) and two buttons.
struct TWindow {
    QWidget Window;
    TTreeView* Tree = new TTreeView;
    TXP_Button* First = new TXP_Button;
    TXP_Button* Next = new TXP_Button;
    TEdit* Box = new TEdit;
    QTreeWidgetItem* Category = nullptr;
    TWindow() {
        auto* layout = new QVBoxLayout(&Window);
        Tree->setHeaderHidden(true);
        Category = new QTreeWidgetItem(Tree, {QStringLiteral("根及根茎类")});
        new QTreeWidgetItem(Category, {QStringLiteral("人参")});
        new QTreeWidgetItem(Category, {QStringLiteral("三七")});
        new QTreeWidgetItem(new QTreeWidgetItem(Tree, {QStringLiteral("果实种子类")}),
                            {QStringLiteral("枸杞子")});
        Category->setExpanded(true);
        First->setText(QStringLiteral("首幅"));
        Next->setText(QStringLiteral("下幅"));
        for (QWidget* w : {static_cast<QWidget*>(Tree), static_cast<QWidget*>(First),
                           static_cast<QWidget*>(Next), static_cast<QWidget*>(Box)})
            layout->addWidget(w);
        Window.resize(240, 320);
        Window.show();
        Window.activateWindow();
    }
};
} // namespace

class TestAccess : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { assist::Install(); }

    // The rows as the tree's own events number them: its header's place first, then the rows in view
    // order, which follows a category opened or closed.
    void treeRowsInViewOrder() {
        TWindow w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.Window));
        QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(w.Tree);
        QCOMPARE(tree->role(), QAccessible::Tree);
        const auto names = [tree] {
            QStringList out;
            for (int i = 1; i < tree->childCount(); ++i)
                out << tree->child(i)->text(QAccessible::Name);
            return out;
        };
        QCOMPARE(names(), (QStringList{"根及根茎类", "人参", "三七", "果实种子类"}));
        QAccessibleInterface* drug = tree->child(3);
        QCOMPARE(tree->indexOfChild(drug), 3);
        QCOMPARE(drug->role(), QAccessible::TreeItem);
        QVERIFY(tree->child(1)->state().expanded);

        w.Category->setExpanded(false);
        w.Tree->topLevelItem(1)->setExpanded(true);
        QCOMPARE(names(), (QStringList{"根及根茎类", "果实种子类", "枸杞子"}));
        QVERIFY(!tree->child(1)->state().expanded && tree->child(1)->state().expandable);
        QCOMPARE(tree->tableInterface()->rowCount(), 3);
        QCOMPARE(tree->tableInterface()->cellAt(2, 0)->text(QAccessible::Name), QStringLiteral("枸杞子"));
    }

    // Extents in the screen's pixels: a button's and a tree row's, the scale factor times their
    // place in the program's own.
    void extentsInScreenPixels() {
        TWindow w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.Window));
        const qreal f = w.Window.screen()->devicePixelRatio();
        QCOMPARE(f, 1.5);
        const auto device = [f](QPoint at, QSize size) {
            return QRectF(QPointF(at) * f, QSizeF(size) * f).toAlignedRect();
        };
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(w.Next);
        QCOMPARE(button->role(), QAccessible::Button);
        QCOMPARE(button->text(QAccessible::Name), QStringLiteral("下幅"));
        QCOMPARE(button->rect(), device(w.Next->mapToGlobal(QPoint(0, 0)), w.Next->size()));

        QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(w.Tree);
        // The header's place first, then the rows in view order.
        QAccessibleInterface* row = tree->child(2);
        QVERIFY(row);
        QCOMPARE(row->text(QAccessible::Name), QStringLiteral("人参"));
        QCOMPARE(tree->indexOfChild(row), 2);
        const QRect r = w.Tree->visualItemRect(w.Category->child(0));
        QCOMPARE(row->rect(), device(w.Tree->viewport()->mapToGlobal(r.topLeft()), r.size()));
        QCOMPARE(tree->childAt(row->rect().center().x(), row->rect().center().y()), row);

        // An edit box: its extents, and its characters within them, the caret where the box has it.
        w.Box->setText(QStringLiteral("Ginseng"));
        w.Box->setCursorPosition(3);
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(w.Box);
        QCOMPARE(box->rect(), device(w.Box->mapToGlobal(QPoint(0, 0)), w.Box->size()));
        QAccessibleTextInterface* text = box->textInterface();
        QVERIFY(text);
        QCOMPARE(text->cursorPosition(), 3);
        QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("Ginseng"));
        const QRect g = text->characterRect(0), n = text->characterRect(6);
        QVERIFY(box->rect().contains(g) && box->rect().contains(n) && g.right() < n.left());
        QCOMPARE(text->offsetAtPoint(n.center()), 6);
    }
};

QTEST_MAIN(TestAccess)
#include "tst_access.moc"
