// The input-method menu: items from the framework's list, their names back from their captions
// whatever accelerator marks the menu added, ownership, and where the menu opens.
#include "browser/inputmethodmenu.h"
#include "platform/ime/inputmethods.h"

#include <QPointer>
#include <QTest>
#include <QTimer>
#include <algorithm>

namespace {
// Checks the input-method menu against a fixed list of methods in place of a real framework.
// FakeBackend hands five name-and-id pairs to TInputMethods; the tests take the names from there,
// build a menu with NewInputMethodMenu, and turn its captions back into names through StripHotkey.
// The installed backend lives in a singleton and outlasts a test, so a test that depends on it
// installs its own or none. The menu belongs to the widget passed in, and no test deletes it by
// hand.
class FakeBackend : public TInputMethodBackend {
public:
    QString Framework() const override { return QStringLiteral("fake"); }
    QList<QPair<QString, QString>> InputMethods() override {
        // Wubi comes twice with different ids, so the five pairs give four names. "A&B" has an &
        // that a caption must double, and the Chinese name has a " - " that must survive the
        // stripping.
        return {
            {"Wubi", "wbx"}, {"中文 - 拼音", "pinyin"}, {"A&B", "ab"}, {"Wubi", "wbx2"}, {"Bopomofo", "b"}};
    }
    void Activate(const QString&) override {}
    void ActivateDefault() override {}
    QString Current() override { return {}; }
};
} // namespace

class TestInputMethodMenu : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanupTestCase() { TInputMethods::SetBackend(nullptr); }

    void stripHotkey_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "Pinyin"
                               << "Pinyin";
        QTest::newRow("mark inside") << "Pi&nyin"
                                     << "Pinyin";
        QTest::newRow("mark first") << "&Pinyin"
                                    << "Pinyin";
        QTest::newRow("doubled") << "A&&B"
                                 << "A&B";
        // Read from the left: the first two & make one plain &, the third marks B and goes.
        QTest::newRow("doubled then mark") << "A&&&B"
                                           << "A&B";
        QTest::newRow("bracketed mark appended") << "中文 - 拼音(&Z)"
                                                 << "中文 - 拼音";
        QTest::newRow("full-width bracketed mark") << "中文 - 拼音（&Z）"
                                                   << "中文 - 拼音";
        // Brackets go only when they hold a single mark and its letter. Here && is a plain &, so
        // they belong to the name.
        QTest::newRow("brackets kept around a plain &") << "x(&&)"
                                                        << "x(&)";
        QTest::newRow("brackets of the name kept") << "中文 (简体) - 智能 ABC"
                                                   << "中文 (简体) - 智能 ABC";
        QTest::newRow("lone & at the end") << "abc&"
                                           << "abc";
        QTest::newRow("empty") << ""
                               << "";
    }
    void stripHotkey() {
        QFETCH(QString, caption);
        QFETCH(QString, name);
        QCOMPARE(StripHotkey(caption), name);
    }

    // The menu unrolls from its top edge down: a growing strip of it shows, then all of it.
    void unrollsTopToBottom() {
        TInputMethods::SetBackend(std::make_unique<FakeBackend>());
        QWidget owner;
        TPopupMenu* menu = NewInputMethodMenu(&owner, TInputMethods::Instance().Names());
        QList<QRect> shown;
        QTimer sampler;
        // Runs from the event loop inside the wait below. The mask is the part of the menu showing
        // at that moment, so its bounding rectangle is the strip.
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            if (menu->isVisible()) shown << menu->mask().boundingRect();
        });
        sampler.start(5);
        menu->Popup(100, 100);
        // An empty mask means the menu is no longer clipped. It is also empty before the unrolling
        // starts, so the sample count keeps the wait from ending too early.
        QTRY_VERIFY_WITH_TIMEOUT(menu->mask().isEmpty() && shown.size() > 3, 2000);
        sampler.stop();
        const int h = menu->height();
        QVERIFY(h > 20);
        QList<int> heights;
        for (const QRect& r : shown) {
            // A sample without a mask says nothing about a strip's height.
            if (r.isEmpty()) continue;
            QCOMPARE(r.top(), 0);
            QCOMPARE(r.width(), menu->width());
            heights << r.height();
        }
        QVERIFY2(heights.size() >= 3, "the menu opened whole at once");
        // The first strip must be under half the height, so that growth is seen from early on. The
        // order check below accepts equal neighbours, as two samples may fall within one step.
        QVERIFY(heights.first() < h / 2);
        QVERIFY(std::is_sorted(heights.begin(), heights.end()));
        menu->close();
    }

    void itemsFromTheList() {
        TInputMethods::SetBackend(std::make_unique<FakeBackend>());
        const QStringList names = TInputMethods::Instance().Names();
        QCOMPARE(names.size(), 4); // each name once
        // On the heap, because the test deletes it below to see what goes with it.
        QWidget* owner = new QWidget;
        TPopupMenu* menu = NewInputMethodMenu(owner, names);
        QCOMPARE(menu->parent(), owner);
        QCOMPARE(menu->MenuAnimation(), TMenuAnimations(TMenuAnimation::maTopToBottom));
        const QList<QAction*> items = menu->actions();
        QStringList back;
        for (QAction* item : items) {
            QCOMPARE(item->parent(), owner);
            back << StripHotkey(item->text());
        }
        QCOMPARE(back, names);
        // Even with the marks some desktops add to every caption, the names come back.
        for (QAction* item : items)
            item->setText(item->text().contains(u'中') ? item->text() + "(&Q)" : "&" + item->text());
        back.clear();
        for (QAction* item : items)
            back << StripHotkey(item->text());
        QCOMPARE(back, names);

        // A QPointer turns null when its object is destroyed, so the check after the delete
        // touches no freed memory.
        QList<QPointer<QObject>> owned{menu};
        for (QAction* item : items)
            owned << item;
        delete owner;
        for (const QPointer<QObject>& o : owned)
            QVERIFY(o.isNull());
    }

    void noFrameworkNoItems() {
        TInputMethods::SetBackend(nullptr);
        QWidget owner;
        TPopupMenu* menu = NewInputMethodMenu(&owner, {});
        QVERIFY(menu->actions().isEmpty());
    }

    void popupAtThePoint() {
        QWidget owner;
        // The names are given directly here, not taken from TInputMethods.
        TPopupMenu* menu = NewInputMethodMenu(&owner, {"Pinyin", "Wubi"});
        menu->Popup(120, 90);
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QCOMPARE(menu->geometry().topLeft(), QPoint(120, 90));
        menu->close();
    }
};

QTEST_MAIN(TestInputMethodMenu)
#include "tst_inputmethodmenu.moc"
