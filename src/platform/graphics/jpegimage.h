#pragma once
// The JPEG graphic: loading reads only the header and keeps a copy of the compressed bytes; the
// pixels are decoded the first time the image is drawn, reporting progress as it goes.
#include "platform/graphics/picture.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QString>
#include <future>
#include <memory>

enum class TJPEGColorSpace { jcUnknown, jcGrayscale, jcRGB, jcYCbCr, jcCMYK, jcYCCK };

class TJPEGImage : public TGraphic {
public:
    TJPEGImage() = default;
    TJPEGImage(const TJPEGImage& other);
    TJPEGImage& operator=(const TJPEGImage&) = delete;
    ~TJPEGImage() override;

    // Reads the header of `data` and keeps its own copy of the bytes. Bytes that do not start with a
    // valid header, or a header beyond the pixel budget, raise Exception and leave the image as it was.
    void LoadFromStream(QByteArrayView data);
    void LoadFromStream(const char* data, size_t size) {
        LoadFromStream(QByteArrayView(data, qsizetype(size)));
    }

    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }
    // Decodes on first use, with OnProgress stages psStarting, psRunning (one or more) and psEnding.
    // Damage behind the header gives what decoded: a cut stream ends in grey, and the rows after a
    // fatal error stay black.
    const QImage& Image() override;
    std::unique_ptr<TGraphic> Clone() const override;
    // Decodes on a thread of its own; Image() waits for the pixels where it would have decoded them,
    // and OnProgress hears psStarting, psRunning (100) and psEnding then.
    void PrepareImage() override;

    bool ProgressiveEncoding() const { return FProgressive; }
    TJPEGColorSpace ColorSpace() const { return FColorSpace; }
    bool Decoded() const { return !FImage.isNull(); }
    const QByteArray& Data() const { return FData; }
    // The decoder's complaint about damage found while decoding, empty when the image was sound.
    const QString& DecodeWarning() const { return FDecodeWarning; }

    // The most pixels a picture may have (8192 x 8192); the authoring kit refuses what is larger.
    static constexpr qint64 KMaxPixels = qint64(64) * 1024 * 1024;
    // Largest width x height accepted at load (KMaxPixels): beyond it a header is refused rather than
    // decoded into gigabytes. Fuzzers lower it to keep runs quick.
    static qint64 PixelBudget();
    static void SetPixelBudget(qint64 pixels);
    // Real pictures have a handful of scans; a stream with thousands of tiny ones only burns time.
    static constexpr int KMaxScans = 1000;
    // Each scan costs the decoder a pass over the pixels of its components, however little it
    // carries; a picture may cost this many passes over the whole pixel budget.
    static constexpr qint64 KPassesPerPixel = 16;
    // The whole rule for a picture, as the program applies it and the authoring kit checks it: a
    // header libjpeg reads, at most PixelBudget() pixels and scans that cost at most KPassesPerPixel
    // passes over the budget (else LoadFromStream refuses it, with this text), and at most KMaxScans
    // scans (else the decoder stops there and the rest stays black). Empty when the picture passes.
    static QString Refusal(QByteArrayView data);

private:
    // False when a progress handler freed the image meanwhile.
    bool Decode();

    QByteArray FData;
    int FWidth = 0;
    int FHeight = 0;
    bool FProgressive = false;
    TJPEGColorSpace FColorSpace = TJPEGColorSpace::jcUnknown;
    QImage FImage;
    QString FDecodeWarning;
    bool FDecoding = false;
    // PrepareImage's decode: the pixels and the decoder's complaint.
    std::future<std::pair<QImage, QString>> FPrepared;
    // Cleared by the destructor, so a progress handler that frees the image is noticed afterwards.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
