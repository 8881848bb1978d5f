// The program's icon at every size of the theme: square, transparent outside the seal, the seal red,
// the character in it light and kept inside it, and the same pixels every time it is drawn.
#include "icon/programicon.h"

#include <QTest>

class TestIcon : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everySize() {
        for (int size : ProgramIconSizes()) {
            const QImage icon = DrawProgramIcon(size);
            QCOMPARE(icon.size(), QSize(size, size));
            QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
            QCOMPARE(qAlpha(icon.pixel(size - 1, size - 1)), 0);
            // Inside the seal's edge: red where the character is not, light where it is.
            int red = 0, light = 0, total = 0;
            const int m = size / 6;
            for (int y = m; y < size - m; ++y)
                for (int x = m; x < size - m; ++x) {
                    const QRgb c = icon.pixel(x, y);
                    ++total;
                    if (qAlpha(c) == 255 && qRed(c) > 110 && qGreen(c) < 80 && qBlue(c) < 70) ++red;
                    if (qRed(c) > 200 && qGreen(c) > 180 && qBlue(c) > 160) ++light;
                }
            QVERIFY2(red > total / 4,
                     qPrintable(QStringLiteral("%1: red %2 of %3").arg(size).arg(red).arg(total)));
            QVERIFY2(light > total / 12,
                     qPrintable(QStringLiteral("%1: light %2 of %3").arg(size).arg(light).arg(total)));
            // The character stays off the seal's outer edge.
            for (int i = 0; i < size; ++i)
                for (const QPoint p : {QPoint(i, 1), QPoint(i, size - 2), QPoint(1, i), QPoint(size - 2, i)})
                    QVERIFY2(
                        qGreen(icon.pixel(p)) < 150,
                        qPrintable(
                            QStringLiteral("%1: light at the edge, %2,%3").arg(size).arg(p.x()).arg(p.y())));
            QCOMPARE(DrawProgramIcon(size), icon);
        }
    }
};

QTEST_MAIN(TestIcon)
#include "tst_icon.moc"
