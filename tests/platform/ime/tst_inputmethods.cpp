// The input-method list and activation on focus, against a recording backend.
#include "platform/controls/edit.h"
#include "platform/ime/inputmethods.h"

#include <QTest>

namespace {
// A fake backend writes each activation it is asked for into GCalls, and the focus test compares
// that list with the calls that moving the focus should cause. Name listing and the choice between
// a method and the default are thus checked without a real input method. GCalls is shared, so
// every test starts with a fresh backend and an empty list. The IBus test stands apart: it feeds
// text straight to the parser.
QStringList GCalls;
class FakeBackend : public TInputMethodBackend {
public:
    QString Framework() const override { return QStringLiteral("fake"); }
    QList<QPair<QString, QString>> InputMethods() override {
        // The names are out of order and Pinyin comes twice, so sorting and merging both show. The
        // focus test expects "activate pinyin", so the first id listed has to win over pinyin2.
        return {{"Wubi", "wbx"}, {"Pinyin", "pinyin"}, {"Bopomofo", "bopomofo"}, {"Pinyin", "pinyin2"}};
    }
    void Activate(const QString& id) override { GCalls << "activate " + id; }
    void ActivateDefault() override { GCalls << "default"; }
    QString Current() override { return {}; }
};
} // namespace

class TestInputMethods : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        TInputMethods::SetBackend(std::make_unique<FakeBackend>());
        // Cleared after the swap, so that a call made while backends change does not count.
        GCalls.clear();
    }
    void cleanupTestCase() { TInputMethods::SetBackend(nullptr); }

    void listSortedOnce() {
        QCOMPARE(TInputMethods::Instance().Names(), QStringList({"Bopomofo", "Pinyin", "Wubi"}));
    }

    // IBus's set-up engines, as its configuration tool prints them.
    void ibusPreloadList_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("names");
        const QString before = "SCHEMA: org.freedesktop.ibus.general\n  use-xmodmap: true\n";
        QTest::newRow("two engines") << before + "  preload-engines: ['xkb:us::eng', 'libpinyin']\n"
                                     << QStringList({"xkb:us::eng", "libpinyin"});
        // "@as []" is GVariant text for an empty string array; the 'x' on the next line must not
        // be taken for an engine.
        QTest::newRow("none set up") << before + "  preload-engines: @as []\n  engines-order: ['x']\n"
                                     << QStringList();
        QTest::newRow("no such line") << before << QStringList();
        QTest::newRow("only the preload line counts")
            << before + "  engines-order: ['table:wubi']\n  preload-engines: ['libpinyin']\n"
            << QStringList({"libpinyin"});
    }
    void ibusPreloadList() {
        QFETCH(QString, output);
        QFETCH(QStringList, names);
        QCOMPARE(IBusPreloadEnginesFrom(output), names);
    }

    void focus_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("call");
        QTest::newRow("named method") << "Pinyin" << int(TImeMode::imDontCare) << "activate pinyin";
        QTest::newRow("unknown name")
            << QString::fromUtf8("中文 (简体) - 智能 ABC") << int(TImeMode::imDontCare) << "default";
        QTest::newRow("closed") << "Pinyin" << int(TImeMode::imClose) << "default";
    }
    void focus() {
        QFETCH(QString, name);
        QFETCH(int, mode);
        QFETCH(QString, call);
        QWidget w;
        TEdit box(&w);
        QLineEdit other(&w);
        box.SetImeName(name);
        box.SetImeMode(TImeMode(mode));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        other.setFocus();
        QTRY_VERIFY(other.hasFocus());
        // Showing the window can already have moved the focus and recorded calls, so the list is
        // emptied only once the other box has it.
        GCalls.clear();
        box.setFocus();
        QTRY_COMPARE(GCalls, QStringList({call}));
        other.setFocus();
        // Leaving the box gives one more "default", even where entering it gave "default" too.
        QTRY_COMPARE(GCalls, QStringList({call, "default"}));
        QCOMPARE(box.inputMethodQuery(Qt::ImEnabled).toBool(), TImeMode(mode) != TImeMode::imClose);
    }
};

QTEST_MAIN(TestInputMethods)
#include "tst_inputmethods.moc"
