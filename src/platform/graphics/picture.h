#pragma once
// Graphics and picture objects in the manner of the original toolkit: a TPicture holds one graphic
// (a JPEG image, a bitmap) and tells its owner when it changes. Assigning copies the graphic.
#include <QImage>
#include <QObject>
#include <QRect>
#include <functional>
#include <memory>

class QPainter;

// Decompression progress of a graphic, as the original JPEG graphic reported it.
enum class TProgressStage { psStarting = 0, psRunning = 1, psEnding = 2 };

class TGraphic {
public:
    virtual ~TGraphic() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool Empty() const { return Width() <= 0 || Height() <= 0; }
    // The pixels, decoded on first use (format RGB32 or ARGB32_Premultiplied). Damage that a
    // decoder finds behind a valid header gives what decoded; never an error.
    virtual const QImage& Image() = 0;
    // Draws the graphic scaled into `dest`.
    virtual void Draw(QPainter& painter, const QRectF& dest);
    virtual std::unique_ptr<TGraphic> Clone() const = 0;
    // Starts decoding the pixels on a thread of their own, for a graphic drawn soon; Image() takes
    // them (JPEG only; the others hold theirs already).
    virtual void PrepareImage() {}

    // Called with each stage while the graphic decodes (JPEG only).
    std::function<void(TProgressStage stage, int percent)> OnProgress;
};

// A graphic that already holds its pixels.
class TBitmap : public TGraphic {
public:
    explicit TBitmap(QImage image = {}) : FImage(std::move(image)) {}
    int Width() const override { return FImage.width(); }
    int Height() const override { return FImage.height(); }
    const QImage& Image() override { return FImage; }
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TBitmap>(FImage); }

private:
    QImage FImage;
};

class TPicture : public QObject {
    Q_OBJECT
public:
    explicit TPicture(QObject* parent = nullptr) : QObject(parent) {}

    TGraphic* Graphic() const { return FGraphic.get(); }
    // Takes ownership; nullptr empties the picture. The graphic's OnProgress then reports through
    // the picture's OnProgress signal.
    void SetGraphic(std::unique_ptr<TGraphic> graphic);
    // The picture then holds its own copy of `graphic`.
    void Assign(const TGraphic& graphic) { SetGraphic(graphic.Clone()); }
    void Assign(const TPicture& other);
    void Clear() { SetGraphic(nullptr); }

    int Width() const { return FGraphic ? FGraphic->Width() : 0; }
    int Height() const { return FGraphic ? FGraphic->Height() : 0; }
    bool Empty() const { return !FGraphic || FGraphic->Empty(); }

Q_SIGNALS:
    void OnChange();
    // While the graphic decodes (JPEG only).
    void OnProgress(TProgressStage stage, int percent);

private:
    std::unique_ptr<TGraphic> FGraphic;
};
