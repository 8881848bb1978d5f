/*
 * Checks the arithmetic that centres one length in another, then the same rule applied to both
 * axes of a real widget inside its parent.
 */
#include "data/centring.h"

#include <QTest>
#include <QWidget>

class TestCentring : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void offsets_data() {
        QTest::addColumn<int>("outer");
        QTest::addColumn<int>("inner");
        QTest::addColumn<int>("offset");
        QTest::newRow("1024 wide") << 1024 << 800 << 112;
        QTest::newRow("740 high") << 740 << 600 << 70;
        QTest::newRow("800 wide") << 800 << 800 << 0;
        QTest::newRow("572 high") << 572 << 600 << -14;
        // Odd differences pin the rounding: halves go to the even neighbour, so 803 - 800 gives
        // 1.5 and then 2, while 805 - 800 gives 2.5 and also 2. Truncation would fail the rows for
        // 3 and 7, rounding away from zero those for 1 and 5.
        QTest::newRow("diff 1") << 801 << 800 << 0;
        QTest::newRow("diff 3") << 803 << 800 << 2;
        QTest::newRow("diff -3") << 797 << 800 << -2;
        QTest::newRow("diff -1") << 799 << 800 << 0;
        QTest::newRow("diff 5") << 805 << 800 << 2;
        QTest::newRow("diff -5") << 795 << 800 << -2;
        QTest::newRow("diff 7") << 807 << 800 << 4;
    }
    void offsets() {
        QFETCH(int, outer);
        QFETCH(int, inner);
        QFETCH(int, offset);
        QCOMPARE(CentreOffset(outer, inner), offset);
    }
    void placesControl() {
        QWidget window;
        window.resize(1024, 740);
        QWidget panel(&window);
        panel.resize(800, 600);
        CentreControl(&window, &panel);
        QCOMPARE(panel.pos(), QPoint(112, 70));
        window.resize(800, 572);
        CentreControl(&window, &panel);
        QCOMPARE(panel.pos(), QPoint(0, -14));
    }
};

QTEST_MAIN(TestCentring)
#include "tst_centring.moc"
