// The viewer's banner as the program carries it: the stored JPEG is the picture our drawing makes.
#include "banner/viewerbanner.h"
#include "platform/graphics/jpegimage.h"

#include <QFile>
#include <QTest>

class TestBanner : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void storedBannerIsTheDrawnOne() {
        QFile f(QStringLiteral(KESTROVA_SOURCE_DIR "/src/viewer/banner.jpg"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        TJPEGImage stored;
        stored.LoadFromStream(f.readAll());
        QCOMPARE(stored.Width(), 800);
        QCOMPARE(stored.Height(), 81);
        QVERIFY(!stored.ProgressiveEncoding());

        // Every pixel within JPEG's error of the drawing: regenerate with `kestrova-disc banner`.
        const QImage drawn = DrawViewerBanner();
        const QImage& image = stored.Image();
        int worst = 0;
        for (int y = 0; y < 81; ++y)
            for (int x = 0; x < 800; ++x) {
                const QColor a = image.pixelColor(x, y), b = drawn.pixelColor(x, y);
                worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                  std::abs(a.blue() - b.blue())});
            }
        QVERIFY2(worst <= 24, qPrintable(QString::number(worst)));
    }

    // What the bar looks like: dark blue inside, a light frame near the edge, no text.
    void darkBlueBarWithLightFrame() {
        const QImage b = DrawViewerBanner();
        QCOMPARE(b.size(), QSize(800, 81));
        for (const QPoint p : {QPoint(400, 20), QPoint(50, 60), QPoint(750, 40)}) {
            const QColor c = b.pixelColor(p);
            QVERIFY(c.blue() > c.red() + 40 && c.blue() > c.green() + 30 && c.value() < 160);
        }
        for (const QPoint p : {QPoint(3, 40), QPoint(400, 3), QPoint(796, 40), QPoint(400, 77)})
            QVERIFY(b.pixelColor(p).lightness() > 180);
        // A plain bar: along its middle row nothing but the gradient's one colour between the frames.
        const QColor middle = b.pixelColor(10, 40);
        for (int x = 10; x < 790; ++x)
            QCOMPARE(b.pixelColor(x, 40), middle);
    }
};

QTEST_MAIN(TestBanner)
#include "tst_banner.moc"
