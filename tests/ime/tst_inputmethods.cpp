// The input-method list and activation on focus, against a recording backend.
#include "platform/controls/edit.h"
#include "platform/ime/inputmethods.h"

#include <QTest>

namespace {
// The calls that reached the fake backend, in order. The focus test moves the focus into an edit
// box and out again and compares this list after each move.
QStringList GCalls;
class FakeBackend : public TInputMethodBackend {
public:
    QString Framework() const override { return QStringLiteral("fake"); }
    // Out of order and with Pinyin twice, so that the list test covers both sorting and the
    // removal of duplicates.
    QList<QPair<QString, QString>> InputMethods() override {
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
        // Each test starts with a new backend and an empty log.
        TInputMethods::SetBackend(std::make_unique<FakeBackend>());
        GCalls.clear();
    }
    void cleanupTestCase() { TInputMethods::SetBackend(nullptr); }

    void listSortedOnce() {
        QCOMPARE(TInputMethods::Instance().Names(), QStringList({"Bopomofo", "Pinyin", "Wubi"}));
    }

    void focus_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("call");
        // Of the two entries named Pinyin, the first one's id is expected.
        QTest::newRow("named method") << "Pinyin" << int(TImeMode::imDontCare) << "activate pinyin";
        QTest::newRow("unknown name")
            << QString::fromUtf8("中文 (简体) - 智能 ABC") << int(TImeMode::imDontCare) << "default";
        // The name is a known one, yet the closed mode wins and the method is not activated.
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
        // The focus starts elsewhere, so that giving it to the box is a real change.
        other.setFocus();
        QTRY_VERIFY(other.hasFocus());
        // Drops anything recorded while the window was shown and the focus first settled.
        GCalls.clear();
        box.setFocus();
        QTRY_COMPARE(GCalls, QStringList({call}));
        other.setFocus();
        // Leaving the box asks for the default once more, even if entering it already did.
        QTRY_COMPARE(GCalls, QStringList({call, "default"}));
        QCOMPARE(box.inputMethodQuery(Qt::ImEnabled).toBool(), TImeMode(mode) != TImeMode::imClose);
    }
};

QTEST_MAIN(TestInputMethods)
#include "tst_inputmethods.moc"
