// The 122 transition styles: ends, monotonic reveal, determinism, frames drawn step by step equal to
// frames drawn from scratch, and all styles distinct.
#include "platform/picshow/transitions.h"

#include <QSet>
#include <QTest>

namespace {

QImage Textured(int w, int h, int seed) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(
                x, y,
                qRgb((x * 13 + y * 3 + seed * 50) & 255, (y * 11 + x * x + seed * 7) & 255, 60 + seed * 40));
    return img;
}

} // namespace

class TestTransitions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyStyle_data() {
        QTest::addColumn<int>("style");
        for (int s = 0; s <= picshow::MaxStyle; ++s)
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(s).arg(picshow::StyleDef(s).Name))) << s;
    }
    void everyStyle() {
        QFETCH(int, style);
        // Odd sizes catch rounding at the edges; the two images differ in every pixel (blue).
        for (const QSize size : {QSize(37, 23), QSize(64, 64), QSize(1, 5)}) {
            const QImage from = Textured(size.width(), size.height(), 0);
            const QImage to = Textured(size.width(), size.height(), 1);
            QCOMPARE(picshow::RenderTransition(style, 0, from, to), from);
            QCOMPARE(picshow::RenderTransition(style, 100, from, to), to);

            const bool mask = picshow::IsMaskFamily(picshow::StyleDef(style).Family);
            picshow::TTransitionRenderer stepper;
            QImage previous = from;
            for (int p = 0; p <= 100; p += 4) {
                const QImage stepped = stepper.Render(style, p, from, to);
                const QImage fresh = picshow::RenderTransition(style, p, from, to);
                QCOMPARE(stepped, fresh);
                QCOMPARE(picshow::RenderTransition(style, p, from, to), fresh); // deterministic
                if (mask) {
                    // Every pixel is old or new, and a new one stays new.
                    for (int y = 0; y < size.height(); ++y)
                        for (int x = 0; x < size.width(); ++x) {
                            const QRgb px = fresh.pixel(x, y);
                            const bool isNew = px == to.pixel(x, y);
                            QVERIFY2(isNew || px == from.pixel(x, y),
                                     qPrintable(QStringLiteral("%1,%2 at %3").arg(x).arg(y).arg(p)));
                            if (previous.pixel(x, y) == to.pixel(x, y)) QVERIFY(isNew);
                        }
                }
                previous = fresh;
            }
        }
    }

    // A frame of a style that changes mid-way is that style's frame, drawn in full.
    void styleChangeMidway() {
        const QImage from = Textured(50, 40, 0), to = Textured(50, 40, 1);
        picshow::TTransitionRenderer r;
        r.Render(1, 20, from, to);
        r.Render(44, 40, from, to);
        QCOMPARE(r.Frame(), picshow::RenderTransition(44, 40, from, to));
        r.Render(44, 60, from, to);
        QCOMPARE(r.Frame(), picshow::RenderTransition(44, 60, from, to));
        // Backwards, and a new target of the same size.
        r.Render(44, 30, from, to);
        QCOMPARE(r.Frame(), picshow::RenderTransition(44, 30, from, to));
        const QImage other = Textured(50, 40, 2);
        r.Render(44, 50, from, other);
        QCOMPARE(r.Frame(), picshow::RenderTransition(44, 50, from, other));
        // A copy taken by a painter or a test is not changed by later frames.
        const QImage kept = r.Frame();
        r.Render(44, 90, from, other);
        QCOMPARE(kept, picshow::RenderTransition(44, 50, from, other));
    }

    void otherFormatsAndBadInput() {
        const QImage from = Textured(20, 10, 0).convertToFormat(QImage::Format_RGB32);
        const QImage to = Textured(20, 10, 1).convertToFormat(QImage::Format_RGB32);
        const QImage f = picshow::RenderTransition(3, 50, from, to);
        QCOMPARE(f.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(f.pixel(5, 0), to.pixel(5, 0));
        QCOMPARE(f.pixel(5, 9), from.pixel(5, 9));
        // Out-of-range numbers draw as style 0; a size mismatch shows the target.
        QCOMPARE(picshow::RenderTransition(999, 50, Textured(8, 8, 0), Textured(8, 8, 1)), Textured(8, 8, 1));
        QCOMPARE(picshow::RenderTransition(5, 50, Textured(8, 8, 0), Textured(9, 8, 1)), Textured(9, 8, 1));
        QVERIFY(picshow::RenderTransition(5, 50, QImage(), QImage()).isNull());
    }

    // 122 different transitions: no two styles draw the same frames.
    void stylesAreDistinct() {
        const QImage from = Textured(96, 72, 0), to = Textured(96, 72, 1);
        QSet<QByteArray> seen;
        for (int s = 1; s <= picshow::MaxStyle; ++s) {
            QByteArray key;
            for (int p : {25, 50, 75}) {
                const QImage f = picshow::RenderTransition(s, p, from, to);
                QVERIFY2(f != from && f != to,
                         qPrintable(QStringLiteral("style %1 at %2 shows no change").arg(s).arg(p)));
                key += QByteArray(reinterpret_cast<const char*>(f.constBits()), int(f.sizeInBytes()));
            }
            const QByteArray digest = QByteArray::number(qHash(key)) + QByteArray::number(key.size());
            QVERIFY2(!seen.contains(key), qPrintable(QStringLiteral("style %1 repeats another").arg(s)));
            seen.insert(key);
        }
    }

    void maskLevelsSpreadOverTheTransition() {
        // A mask reveals something by a quarter and leaves something for the last quarter.
        for (int s = 1; s <= picshow::MaxStyle; ++s) {
            if (!picshow::IsMaskFamily(picshow::StyleDef(s).Family)) continue;
            const auto levels = picshow::MaskLevels(s, 80, 60);
            QCOMPARE(levels.size(), std::size_t(80 * 60));
            const auto [lo, hi] = std::minmax_element(levels.begin(), levels.end());
            QVERIFY2(*lo >= 1 && *lo <= 25 && *hi > 75 && *hi <= 100, qPrintable(QString::number(s)));
        }
    }
};

QTEST_MAIN(TestTransitions)
#include "tst_transitions.moc"
