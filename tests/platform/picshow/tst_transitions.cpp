// The 122 transition styles: ends, monotonic reveal, determinism, frames drawn step by step equal to
// frames drawn from scratch, and all styles distinct.
#include "kestrova-disc/command.h"
#include "platform/errors/exception.h"
#include "platform/picshow/transitions.h"
#include "transitions/contactsheet.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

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
        for (int s = 0; s <= picshow::KMaxStyle; ++s)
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
        for (int s = 1; s <= picshow::KMaxStyle; ++s) {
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

    // The vector kernels against the plain formulas, at widths where the vector paths run, at each
    // kernel level the processor has.
    void kernels_data() {
        QTest::addColumn<int>("level");
        for (int level = 2; level >= 0; --level)
            if (picshow::LimitKernels(level) == level)
                QTest::newRow(qPrintable(QStringLiteral("level %1").arg(level))) << level;
        picshow::LimitKernels(2);
    }
    void kernels() {
        QFETCH(int, level);
        picshow::LimitKernels(level);
        blendsFollowTheirFormula();
        stretchesSampleTheNearestPixel();
        picshow::LimitKernels(2);
    }

private:
    void blendsFollowTheirFormula() {
        const QImage from = Textured(301, 7, 0), to = Textured(301, 7, 1);
        for (int p : {1, 13, 50, 77, 99}) {
            const int k = int(std::lround(128.0 * p / 100));
            const QImage f = picshow::RenderTransition(118, p, from, to); // cross-fade
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 301; ++x) {
                    const QRgb a = from.pixel(x, y), b = to.pixel(x, y), got = f.pixel(x, y);
                    const auto mix = [&](int ca, int cb) { return (ca * (128 - k) + cb * k + 64) >> 7; };
                    QCOMPARE(qRed(got), mix(qRed(a), qRed(b)));
                    QCOMPARE(qGreen(got), mix(qGreen(a), qGreen(b)));
                    QCOMPARE(qBlue(got), mix(qBlue(a), qBlue(b)));
                    QCOMPARE(qAlpha(got), 255);
                }
        }
        // Through black: dark at the middle, each half a fade of its own picture.
        QCOMPARE(picshow::RenderTransition(119, 50, from, to).pixel(100, 3), qRgb(0, 0, 0));
        const QRgb quarter = picshow::RenderTransition(119, 25, from, to).pixel(100, 3);
        QCOMPARE(qRed(quarter), (qRed(from.pixel(100, 3)) * 64 + 64) >> 7);
        const QRgb late = picshow::RenderTransition(119, 75, from, to).pixel(100, 3);
        QCOMPARE(qBlue(late), (qBlue(to.pixel(100, 3)) * 64 + 64) >> 7);
    }

    void stretchesSampleTheNearestPixel() {
        const int w = 640, h = 48;
        const QImage from = Textured(w, h, 0), to = Textured(w, h, 1);
        for (int p : {8, 30, 52, 76, 96}) {
            // Stretch from the left edge: the new picture squeezed into the first sw columns.
            const int sw = int(std::lround(w * p / 100.0));
            const QImage f = picshow::RenderTransition(112, p, from, to);
            for (int y = 0; y < h; y += 7)
                for (int x = 0; x < w; ++x) {
                    const QRgb want = x < sw
                                          ? to.pixel(std::min(w - 1, int((2ll * x + 1) * w / (2ll * sw))), y)
                                          : from.pixel(x, y);
                    QCOMPARE(f.pixel(x, y), want);
                }
        }
    }

private Q_SLOTS:
    void contactSheetCommand() {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("sheet.png"));
        QCOMPARE(TransitionsCommand({out}), 0);
        const QImage sheet(out);
        // Two columns of 61 styles, each a row of six frames under its label.
        QVERIFY(sheet.width() > 1500 && sheet.height() > 61 * 140);
        QCOMPARE(sheet.pixel(2, 2), qRgb(48, 48, 52));
        // The sample pictures differ everywhere they are compared.
        const QImage a = SampleLandscape(80, 60), b = SamplePortrait(80, 60);
        QVERIFY(a != b);
        QVERIFY_THROWS_EXCEPTION(Exception, TransitionsCommand({}));
    }

    void maskLevelsSpreadOverTheTransition() {
        // A mask reveals something by a quarter and leaves something for the last quarter.
        for (int s = 1; s <= picshow::KMaxStyle; ++s) {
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
