// The JPEG graphic, the picture object and the image control: header-only loading, decoding on first
// use in every colour space, damage, the pixel budget, progress stages, and how the control draws.
#include "jpeg/jpegencoder.h"
#include "platform/errors/exception.h"
#include "platform/graphics/image.h"
#include "platform/graphics/jpegimage.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

namespace {
// Smooth gradients with a few flat blocks: easy on JPEG, so a decode can be compared closely.
QImage TestImage(int w = 96, int h = 64) {
    QImage img(w, h, QImage::Format_RGB32);
    // Red rises with x and green with y, scaled to the size asked for: at the default width, x =
    // 48 gives red 48 * 255 / 96 = 127. Blue stays at 128.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, 128));
    QPainter p(&img);
    p.fillRect(8, 8, 24, 16, QColor(200, 30, 40));
    p.fillRect(48, 32, 24, 16, QColor(20, 160, 220));
    return img;
}

// Mean absolute difference per channel, from 0 for equal pictures up to 255. With grey set the
// order matters: a is the decoded picture and b the coloured source.
double MeanError(const QImage& a, const QImage& b, bool grey = false) {
    // Far above any tolerance used here, so a wrong size fails the check instead of reading pixels
    // out of range.
    if (a.size() != b.size()) return 1e9;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            // In the grey case adding 500 rounds the division: the block (200, 30, 40) weighs
            // 59800 + 17610 + 4560 + 500 = 82470, which gives 82.
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // The decoded grey (its red) against the source's luma as the encoder weighs it.
            if (grey)
                sum += std::abs(qRed(p) - (qRed(q) * 299 + qGreen(q) * 587 + qBlue(q) * 114 + 500) / 1000);
            else
                sum += (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                        std::abs(qBlue(p) - qBlue(q))) /
                       3.0;
        }
    return sum / (a.width() * a.height());
}

// Reads the header only and leaves the pixels undecoded. An exception from the load passes
// through, which the budget test relies on.
TJPEGImage Loaded(const QByteArray& bytes) {
    TJPEGImage j;
    j.LoadFromStream(bytes);
    return j;
}

// Patches the frame size in a JPEG's SOF marker.
QByteArray WithFrameSize(QByteArray jpeg, int w, int h) {
    // Starts behind the two-byte SOI and looks for the first baseline, extended or progressive
    // frame marker. The bound keeps i + 8, the last byte written, inside the array.
    for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
        const uchar m = uchar(jpeg[i + 1]);
        if (uchar(jpeg[i]) == 0xFF && (m == 0xC0 || m == 0xC1 || m == 0xC2)) {
            // Behind the marker come two bytes of length and one of precision, then height before
            // width, high byte first. 65500 is 0xFFDC and is written as FF DC.
            jpeg[i + 5] = char(h >> 8);
            jpeg[i + 6] = char(h & 0xFF);
            jpeg[i + 7] = char(w >> 8);
            jpeg[i + 8] = char(w & 0xFF);
            return jpeg;
        }
    }
    // Empty when no frame marker was found; a row built on it would then meet the message for an
    // empty file and fail.
    return {};
}
} // namespace

// Test table columns and QFETCH handle their cells through Qt's metatype system, so the enum has
// to be known to it.
Q_DECLARE_METATYPE(TJpegEncodeSpace)

class TestJpeg : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void headerOnlyLoadKeepsOwnCopy() {
        QByteArray bytes = EncodeJpeg(TestImage(), TJpegEncodeOptions{90, true});
        TJPEGImage j;
        j.LoadFromStream(bytes.constData(), size_t(bytes.size()));
        QCOMPARE(j.Width(), 96);
        QCOMPARE(j.Height(), 64);
        QVERIFY(j.ProgressiveEncoding());
        QCOMPARE(j.ColorSpace(), TJPEGColorSpace::jcYCbCr);
        // Size, colour space and the progressive flag above were all answered from the header,
        // before any pixel was decoded.
        QVERIFY(!j.Decoded());
        const QByteArray original = bytes;
        bytes.fill('\0'); // the caller's buffer may go away
        QCOMPARE(j.Data(), original);
        QVERIFY(MeanError(j.Image(), TestImage()) < 3);
        QVERIFY(j.Decoded());
        QVERIFY(j.DecodeWarning().isEmpty());
    }

    void badHeaderRaisesDecoderMessage_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QByteArray good = EncodeJpeg(TestImage(), 90);
        QTest::newRow("empty") << QByteArray() << "Empty input file";
        QTest::newRow("not a jpeg") << QByteArray("GIF89a....") << "Not a JPEG file: starts with 0x47 0x49";
        QTest::newRow("SOI only") << QByteArray("\xFF\xD8", 2) << "JPEG datastream contains no image";
        QTest::newRow("cut in the tables")
            << good.left(300) << "Invalid JPEG file structure: missing SOS marker";
        // 65500 is the longest side libjpeg accepts, so the refusal comes from the area:
        // 4,290,250,000 pixels, more than a signed 32-bit integer holds.
        QTest::newRow("65500 x 65500")
            << WithFrameSize(good, 65500, 65500) << "JPEG image too large to decode (65500 x 65500 pixels)";
        QTest::newRow("zero width") << WithFrameSize(good, 0, 64) << "Empty JPEG image (DNL not supported)";
    }
    void badHeaderRaisesDecoderMessage() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        // A good picture goes in first, so that each failing load has something to spoil.
        TJPEGImage j = Loaded(EncodeJpeg(TestImage(40, 30), 80));
        try {
            j.LoadFromStream(bytes);
            QFAIL("no error");
        } catch (const Exception& e) {
            QCOMPARE(e.Message(), message);
        }
        // A failed load leaves what was loaded before.
        QCOMPARE(j.Width(), 40);
        // Decoding now shows that the earlier file's data survived the failed load, not just its
        // recorded size.
        QCOMPARE(j.Image().size(), QSize(40, 30));
    }

    void pixelBudgetIsAdjustable() {
        // The budget is static and shared by all pictures, so it is put back at the end for the
        // tests that follow.
        const qint64 saved = TJPEGImage::PixelBudget();
        // 6143, one less than the picture's 6144 pixels. The next step sets exactly 6144, which
        // passes: the limit itself is allowed.
        TJPEGImage::SetPixelBudget(96 * 64 - 1);
        QVERIFY_THROWS_EXCEPTION(Exception, Loaded(EncodeJpeg(TestImage(), 80)));
        TJPEGImage::SetPixelBudget(96 * 64);
        QCOMPARE(Loaded(EncodeJpeg(TestImage(), 80)).Width(), 96);
        TJPEGImage::SetPixelBudget(saved);
    }

    // Each scan costs a pass over its components' pixels: a picture within the pixel budget that
    // would take more than 16 passes over it is refused at load, with the size and the scans; the
    // ordinary progressive scripts pass. The decoder counts again as the scans arrive.
    void scanWorkBudget_data() {
        QTest::addColumn<TJpegEncodeSpace>("space");
        QTest::addColumn<bool>("subsample");
        QTest::addColumn<int>("scans"); // 0: libjpeg's own progressive script
        QTest::addColumn<bool>("loads");
        // A scan count of -1 asks for a baseline file; above 0 it is the exact number of scans to
        // write.
        QTest::newRow("baseline") << TJpegEncodeSpace::YCbCr << true << -1 << true;
        QTest::newRow("progressive, subsampled") << TJpegEncodeSpace::YCbCr << true << 0 << true;
        QTest::newRow("progressive, full-size colour") << TJpegEncodeSpace::YCbCr << false << 0 << true;
        QTest::newRow("progressive, grey") << TJpegEncodeSpace::Grayscale << true << 0 << true;
        // Grey has a single component, so a scan costs exactly one pass: 16 scans meet the limit
        // and 17 exceed it.
        QTest::newRow("16 passes of grey") << TJpegEncodeSpace::Grayscale << true << 16 << true;
        QTest::newRow("17 passes of grey") << TJpegEncodeSpace::Grayscale << true << 17 << false;
        // 999 stays under the decoder's separate limit of 1000 scans, so it is the work budget
        // that refuses this file.
        QTest::newRow("999 scans") << TJpegEncodeSpace::YCbCr << true << 999 << false;
        QTest::newRow("999 scans, CMYK") << TJpegEncodeSpace::AdobeCmyk << true << 999 << false;
    }
    void scanWorkBudget() {
        QFETCH(TJpegEncodeSpace, space);
        QFETCH(bool, subsample);
        QFETCH(int, scans);
        QFETCH(bool, loads);
        TJpegEncodeOptions o;
        o.Space = space;
        o.Subsample = subsample;
        // Both 0 and a positive count mean progressive; only -1 does not, and the line below turns
        // it into 0 for the encoder.
        o.Progressive = scans >= 0;
        o.Scans = qMax(0, scans);
        const QByteArray bytes = EncodeJpeg(TestImage(), o);
        const qint64 saved = TJPEGImage::PixelBudget();
        // Exactly this picture's area, so size alone never refuses it and 16 passes come to 16 *
        // 6144 = 98304 pixels.
        TJPEGImage::SetPixelBudget(96 * 64);
        TJPEGImage j;
        try {
            j.LoadFromStream(bytes);
            // Reached only if the load did not throw, so a file that should have been refused
            // fails here; the catch checks the opposite case.
            QVERIFY(loads);
            QCOMPARE(j.Image().size(), QSize(96, 64));
            QVERIFY(j.DecodeWarning().isEmpty());
        } catch (const Exception& e) {
            QVERIFY2(!loads, qPrintable(e.Message()));
            QCOMPARE(
                e.Message(),
                QStringLiteral("JPEG image too large to decode (96 x 64 pixels in %1 scans)").arg(scans));
        }
        if (scans > 1) {
            // Loaded under a larger budget and decoded under a smaller: the decoder stops the stream.
            TJPEGImage::SetPixelBudget(96 * 64 * 100);
            // With 6144 / 4 = 1536 pixels as the budget, 16 passes' worth covers the picture just
            // four times, so even the 16-scan file is stopped.
            TJPEGImage late;
            late.LoadFromStream(bytes);
            TJPEGImage::SetPixelBudget(96 * 64 / 4);
            // Going over the budget during a decode does not throw as it does at load: the image
            // keeps its full size and the reason goes to DecodeWarning.
            QCOMPARE(late.Image().size(), QSize(96, 64));
            // Compared only up to the scan count, since that number depends on where the decoder
            // stopped.
            QVERIFY(late.DecodeWarning().startsWith(
                QStringLiteral("JPEG image too large to decode (96 x 64 pixels in")));
        }
        TJPEGImage::SetPixelBudget(saved);
    }

    void colourSpacesDecode_data() {
        QTest::addColumn<TJpegEncodeSpace>("space");
        QTest::addColumn<bool>("progressive");
        QTest::addColumn<TJPEGColorSpace>("reported");
        QTest::addColumn<double>("tolerance");
        QTest::newRow("YCbCr") << TJpegEncodeSpace::YCbCr << false << TJPEGColorSpace::jcYCbCr << 3.0;
        QTest::newRow("YCbCr progressive")
            << TJpegEncodeSpace::YCbCr << true << TJPEGColorSpace::jcYCbCr << 3.0;
        QTest::newRow("grey") << TJpegEncodeSpace::Grayscale << false << TJPEGColorSpace::jcGrayscale << 2.0;
        QTest::newRow("RGB") << TJpegEncodeSpace::Rgb << false << TJPEGColorSpace::jcRGB << 3.0;
        // This row and the plain CMYK one report the same space and must both come out as the
        // source picture. Adobe files by custom store the inks inverted, so one treatment for both
        // would turn one of them into a negative.
        QTest::newRow("Adobe CMYK") << TJpegEncodeSpace::AdobeCmyk << false << TJPEGColorSpace::jcCMYK << 4.0;
        QTest::newRow("Adobe CMYK progressive")
            << TJpegEncodeSpace::AdobeCmyk << true << TJPEGColorSpace::jcCMYK << 4.0;
        QTest::newRow("Adobe YCCK") << TJpegEncodeSpace::AdobeYcck << false << TJPEGColorSpace::jcYCCK << 4.0;
        QTest::newRow("plain CMYK") << TJpegEncodeSpace::PlainCmyk << false << TJPEGColorSpace::jcCMYK << 4.0;
    }
    void colourSpacesDecode() {
        QFETCH(TJpegEncodeSpace, space);
        QFETCH(bool, progressive);
        QFETCH(TJPEGColorSpace, reported);
        QFETCH(double, tolerance);
        TJpegEncodeOptions o;
        o.Quality = 95;
        o.Progressive = progressive;
        o.Space = space;
        // Full-size colour avoids the blur that halved chroma puts around the flat blocks, which
        // would raise the mean error.
        o.Subsample = false;
        TJPEGImage j = Loaded(EncodeJpeg(TestImage(), o));
        QCOMPARE(j.ColorSpace(), reported);
        QCOMPARE(j.ProgressiveEncoding(), progressive);
        const QImage& img = j.Image();
        QCOMPARE(img.format(), QImage::Format_RGB32);
        // The colours are gone from a grey file, so its pixels are held against the source's luma
        // instead.
        const bool grey = space == TJpegEncodeSpace::Grayscale;
        const double err = MeanError(img, TestImage(), grey);
        QVERIFY2(err < tolerance, qPrintable(QString::number(err)));
        // Format_RGB32 needs an opaque fourth byte.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                QCOMPARE(qAlpha(img.pixel(x, y)), 255);
    }

    // The same library with the same settings: pixel for pixel what Qt's own reader makes.
    void sameAsQtDecoder() {
        for (bool progressive : {false, true}) {
            const QByteArray bytes = EncodeJpeg(TestImage(), TJpegEncodeOptions{75, progressive});
            QImage qt;
            QVERIFY(qt.loadFromData(bytes, "JPEG"));
            TJPEGImage j = Loaded(bytes);
            // QImage's comparison also takes the format into account, so Qt's result is brought to
            // RGB32 first. No tolerance is allowed here.
            QCOMPARE(j.Image(), qt.convertToFormat(QImage::Format_RGB32));
        }
    }

    void damageBehindHeaderShowsWhatDecoded_data() {
        QTest::addColumn<int>("cutPercent");
        QTest::addColumn<bool>("scramble");
        QTest::newRow("cut at 60%") << 60 << false;
        QTest::newRow("cut right after the header") << 0 << false;
        QTest::newRow("garbage in the middle") << 100 << true;
    }
    void damageBehindHeaderShowsWhatDecoded() {
        QFETCH(int, cutPercent);
        QFETCH(bool, scramble);
        const QByteArray full = EncodeJpeg(TestImage(256, 256), 90);
        // FF DA marks the start of a scan; this finds where the tables end and the compressed data
        // is about to begin.
        const qsizetype sos = full.indexOf(QByteArray("\xFF\xDA", 2));
        QVERIFY(sos > 0);
        // For three components the scan header takes 12 bytes behind its two-byte marker, so sos +
        // 14 keeps the whole header and no picture data. A cut of 100 keeps the file whole for the
        // garbage row.
        QByteArray bytes = cutPercent == 0 ? full.left(sos + 14) : full.left(full.size() * cutPercent / 100);
        // Overwrites 200 bytes from the middle on with a fixed pattern, so each run damages the
        // file in the same way.
        if (scramble)
            for (qsizetype i = full.size() / 2; i < full.size() / 2 + 200; ++i)
                bytes[i] = char(i * 37);
        // The header is intact in all rows, so loading succeeds and the damage shows only once
        // Image() decodes.
        TJPEGImage j = Loaded(bytes);
        QCOMPARE(j.Width(), 256);
        const QImage& img = j.Image();
        QCOMPARE(img.size(), QSize(256, 256));
        QVERIFY(!j.DecodeWarning().isEmpty());
        // 60% of the bytes need not be 60% of the rows, so only the top quarter, 64 of 256, is
        // compared.
        if (cutPercent == 60) {
            // The rows before the cut are those of the whole picture.
            const QImage whole = Loaded(full).Image();
            QVERIFY(MeanError(img.copy(0, 0, 256, 64), whole.copy(0, 0, 256, 64)) < 0.01);
        }
    }

    // A fatal error while decoding (here a stream of endless scans) leaves black where nothing decoded.
    void fatalDecodeErrorLeavesBlack() {
        const QByteArray jpeg = EncodeJpeg(TestImage(), TJpegEncodeOptions{80, true});
        // The stretch from sos to next is the first scan together with any tables written ahead of
        // the second one, so it can be repeated as a unit.
        const qsizetype sos = jpeg.indexOf(QByteArray("\xFF\xDA", 2));
        const qsizetype next = jpeg.indexOf(QByteArray("\xFF\xDA", 2), sos + 2);
        QVERIFY(sos > 0 && next > sos);
        // The first scan again and again: each repeat is only a warning to the decoder.
        const QByteArray bytes = jpeg.left(next) + jpeg.mid(sos, next - sos).repeated(1100) + jpeg.mid(next);
        TJPEGImage j = Loaded(bytes);
        const QImage& img = j.Image();
        QCOMPARE(img.size(), QSize(96, 64));
        // 1100 repeats pass the limit of 1000, and the decoder gives up before it reaches the
        // remaining scans.
        QCOMPARE(j.DecodeWarning(), QStringLiteral("JPEG datastream has more than 1000 scans"));
        // (50, 40) lies in the block that TestImage fills with (20, 160, 220), so black here
        // cannot come from the picture itself.
        QCOMPARE(QColor(img.pixel(50, 40)), QColor(Qt::black));
    }

    void progressStagesOnFirstDecodeOnly() {
        TPicture picture;
        QList<QPair<TProgressStage, int>> calls;
        // Connected before Assign, so a decode set off by assigning would be recorded too.
        connect(&picture, &TPicture::OnProgress, [&](TProgressStage s, int p) { calls.append({s, p}); });
        TJPEGImage source = Loaded(EncodeJpeg(TestImage(640, 480), 80));
        picture.Assign(source);
        QVERIFY(!static_cast<TJPEGImage*>(picture.Graphic())->Decoded()); // assigning does not decode
        QVERIFY(!source.Decoded());
        picture.Graphic()->Image();
        // At least a start, one running report and an end.
        QVERIFY(calls.size() >= 3);
        QCOMPARE(calls.first().first, TProgressStage::psStarting);
        QCOMPARE(calls.last(), qMakePair(TProgressStage::psEnding, 100));
        // Running percentages must rise strictly. Starting from -1 lets the first be 0, and the
        // loop leaves out the first and last calls, which were checked above.
        int last = -1;
        for (int i = 1; i + 1 < calls.size(); ++i) {
            QCOMPARE(calls[i].first, TProgressStage::psRunning);
            QVERIFY(calls[i].second > last);
            last = calls[i].second;
        }
        calls.clear();
        // The second request is answered from the pixels already decoded, so no stage is reported.
        picture.Graphic()->Image();
        QVERIFY(calls.isEmpty());
        // A copy of a decoded image shares its pixels and needs no decoding.
        TPicture copy;
        copy.Assign(picture);
        QVERIFY(static_cast<TJPEGImage*>(copy.Graphic())->Decoded());
    }

    // Decoded on a thread beforehand: the same pixels and complaint as a decode on the spot, the three
    // stages heard when the image is first asked for, and a new load drops what was prepared.
    void preparedDecodeMatchesDecodeOnTheSpot_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray sound = EncodeJpeg(TestImage(640, 480), TJpegEncodeOptions{80, true});
        QTest::newRow("sound") << sound;
        // Losing the last 40% makes the decoder complain, so this row compares a real warning and
        // not two empty ones.
        QTest::newRow("cut short") << sound.left(sound.size() * 6 / 10);
    }
    void preparedDecodeMatchesDecodeOnTheSpot() {
        QFETCH(QByteArray, bytes);
        // The reference: never prepared, so its decode runs inside Image().
        TJPEGImage onTheSpot = Loaded(bytes);
        TPicture picture;
        QList<TProgressStage> stages;
        connect(&picture, &TPicture::OnProgress, [&](TProgressStage s, int) { stages.append(s); });
        picture.Assign(Loaded(bytes));
        picture.Graphic()->PrepareImage();
        QCOMPARE(picture.Graphic()->Image(), onTheSpot.Image());
        QCOMPARE(static_cast<TJPEGImage*>(picture.Graphic())->DecodeWarning(), onTheSpot.DecodeWarning());
        // Exactly one running report, unlike a decode on the spot, which may send several as it
        // advances.
        QCOMPARE(stages, (QList<TProgressStage>{TProgressStage::psStarting, TProgressStage::psRunning,
                                                TProgressStage::psEnding}));

        TJPEGImage reloaded = Loaded(bytes);
        reloaded.PrepareImage();
        const QByteArray other = EncodeJpeg(TestImage(96, 64), 90);
        reloaded.LoadFromStream(other);
        // The prepared picture was 640 x 480 and the new one is 96 x 64, so handing out the stale
        // result would show at once.
        QCOMPARE(reloaded.Image(), Loaded(other).Image());
    }

    // A progress handler may replace the picture that is decoding, or fail; neither harms the decode.
    void progressHandlerFreesOrThrows() {
        TPicture picture;
        picture.Assign(Loaded(EncodeJpeg(TestImage(320, 240), 80)));
        int stages = 0;
        connect(&picture, &TPicture::OnProgress, [&](TProgressStage s, int) {
            ++stages;
            // Clear destroys the graphic while its own Image() call is still on the stack.
            if (s == TProgressStage::psRunning) picture.Clear();
        });
        // g dangles once the handler has cleared the picture, so it serves for this one call and
        // is not touched again.
        TGraphic* g = picture.Graphic();
        QVERIFY(g->Image().isNull()); // freed in the handler: nothing comes back
        QVERIFY(picture.Empty());
        // The start and the running report that cleared the picture; no ending follows from a
        // graphic that is gone.
        QCOMPARE(stages, 2);

        TPicture other;
        other.Assign(Loaded(EncodeJpeg(TestImage(320, 240), 80)));
        int calls = 0;
        connect(&other, &TPicture::OnProgress, [&](TProgressStage, int) {
            ++calls;
            // Thrown at the first stage, the exception comes out of Image() to the caller, and no
            // further stage is sent to the handler.
            throw Exception(QStringLiteral("Resource splash2 not found"));
        });
        QVERIFY_THROWS_EXCEPTION(Exception, other.Graphic()->Image());
        QCOMPARE(calls, 1);
        // Decoded in full all the same.
        QVERIFY(MeanError(other.Graphic()->Image(), TestImage(320, 240)) < 3);
    }

    void pictureAssignCopiesAndSignals() {
        TPicture a, b;
        int changes = 0;
        // Only b is watched, so filling a does not count and the assignment to b is the first
        // change.
        connect(&b, &TPicture::OnChange, [&] { ++changes; });
        a.Assign(Loaded(EncodeJpeg(TestImage(), 80)));
        b.Assign(a);
        QCOMPARE(changes, 1);
        // Each picture holds a graphic of its own, which is why clearing a leaves b's size intact.
        QVERIFY(b.Graphic() != a.Graphic());
        a.Clear();
        QCOMPARE(b.Width(), 96);
        b.Assign(b); // itself: nothing happens
        QCOMPARE(changes, 1);
        b.Clear();
        QCOMPARE(changes, 2);
        QVERIFY(b.Empty());
    }

    void destRect_data() {
        QTest::addColumn<bool>("center");
        QTest::addColumn<bool>("stretch");
        QTest::addColumn<QSize>("control");
        QTest::addColumn<QRect>("expected");
        // Picture 96 x 64.
        QTest::newRow("plain") << false << false << QSize(200, 100) << QRect(0, 0, 96, 64);
        // (201 - 96) / 2 = 52 and (101 - 64) / 2 = 18, the odd halves cut off.
        QTest::newRow("centred") << true << false << QSize(201, 101) << QRect(52, 18, 96, 64);
        QTest::newRow("stretched") << false << true << QSize(200, 100) << QRect(0, 0, 200, 100);
        // Stretching wins: the picture fills the control, and centring has nothing left to move.
        QTest::newRow("both") << true << true << QSize(200, 100) << QRect(0, 0, 200, 100);
        // Halves towards zero: (50 - 96) / 2 = -23, (31 - 64) / 2 = -16.
        QTest::newRow("centred, larger than the control")
            << true << false << QSize(50, 31) << QRect(-23, -16, 96, 64);
    }
    void destRect() {
        QFETCH(bool, center);
        QFETCH(bool, stretch);
        QFETCH(QSize, control);
        QFETCH(QRect, expected);
        // The control is never shown; its size, its two flags and the picture's size are enough
        // for DestRect.
        TImage image;
        image.resize(control);
        image.setCenter(center);
        image.setStretch(stretch);
        image.Picture()->Assign(Loaded(EncodeJpeg(TestImage(), 80)));
        QCOMPARE(image.DestRect(), expected);
    }

    // Drawn over its parent: the parent's colour shows around the picture; decoding at first paint.
    void imageControlDrawsAndReports() {
        QWidget parent;
        parent.resize(200, 100);
        parent.setAutoFillBackground(true);
        QPalette pal;
        pal.setColor(QPalette::Window, QColor(0, 0, 255));
        parent.setPalette(pal);
        TImage image(&parent);
        image.setGeometry(0, 0, 200, 100);
        image.setCenter(true);
        QList<int> stages;
        connect(&image, &TImage::OnProgress, [&](TProgressStage s, int) { stages << int(s); });
        QImage red(40, 20, QImage::Format_RGB32);
        red.fill(QColor(255, 0, 0));
        image.Picture()->Assign(Loaded(EncodeJpeg(red, 95)));
        // Neither assigning nor setting up the control decodes; the first grab below is what
        // paints it.
        QVERIFY(stages.isEmpty());
        const QImage shot = parent.grab().toImage();
        // The stages were stored as plain numbers: 0 is the first one, psStarting, and 2 is
        // psEnding.
        QCOMPARE(stages.first(), 0);
        QCOMPARE(stages.last(), 2);
        // The centred 40 x 20 picture covers x 80 to 119 and y 40 to 59, so (100, 50) is inside it
        // and (5, 5) is not. JPEG is lossy, hence limits and not exact values.
        QVERIFY(qRed(shot.pixel(100, 50)) > 240 && qBlue(shot.pixel(100, 50)) < 16); // the picture
        QCOMPARE(QColor(shot.pixel(5, 5)), QColor(0, 0, 255));                       // the parent
        stages.clear();
        // A repaint uses the decoded pixels and reports nothing.
        parent.grab();
        QVERIFY(stages.isEmpty());

        image.setStretch(true);
        const QImage stretched = parent.grab().toImage();
        // Stretched over the whole control, the picture now reaches the corner that showed the
        // parent before.
        QVERIFY(qRed(stretched.pixel(5, 5)) > 240);

        // Not transparent: a picture's transparent parts are drawn black.
        QImage clear(200, 100, QImage::Format_ARGB32_Premultiplied);
        // As large as the control, so the corner belongs to the picture and its colour depends on
        // how clear pixels are drawn.
        clear.fill(Qt::transparent);
        image.Picture()->Assign(TBitmap(clear));
        QCOMPARE(QColor(parent.grab().toImage().pixel(5, 5)), QColor(Qt::black));
        // The same picture again; the flag alone lets the parent's blue through.
        image.setTransparent(true);
        QCOMPARE(QColor(parent.grab().toImage().pixel(5, 5)), QColor(0, 0, 255));
    }

    void clickNeedsPressAndReleaseInside() {
        TImage image;
        image.resize(50, 50);
        int clicks = 0;
        connect(&image, &TImage::OnClick, [&] { ++clicks; });
        QTest::mouseClick(&image, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(clicks, 1);
        // Neither of the next two counts: the first uses the wrong button, and the second is
        // released at x = 80, beyond the control's width of 50.
        QTest::mouseClick(&image, Qt::RightButton, {}, QPoint(10, 10));
        QTest::mousePress(&image, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseRelease(&image, Qt::LeftButton, {}, QPoint(80, 10));
        QCOMPARE(clicks, 1);
    }
};

int main(int argc, char** argv) {
    // Widgets and grab() need a QApplication, so it has to exist before the tests run and outlive
    // them.
    QApplication app(argc, argv);
    TestJpeg t;
    // The exit code is the number of failed tests, 0 when all passed.
    return QTest::qExec(&t, argc, argv);
}

#include "tst_jpeg.moc"
