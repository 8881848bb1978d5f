/*
 * Draws a graphic's decoded pixels and swaps the graphic a picture holds, forwarding its progress
 * and announcing each change.
 */
#include "platform/graphics/picture.h"

#include <QPainter>

void TGraphic::Draw(QPainter& painter, const QRectF& dest) {
    const QImage& img = Image();
    if (!img.isNull()) painter.drawImage(dest, img);
}

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic) {
    FGraphic = std::move(graphic);
    if (FGraphic)
        FGraphic->OnProgress = [this](TProgressStage stage, int percent) {
            Q_EMIT OnProgress(stage, percent);
        };
    Q_EMIT OnChange();
}

void TPicture::Assign(const TPicture& other) {
    // Self-assignment returns early, so nothing is cloned and OnChange is not emitted.
    if (&other == this) return;
    SetGraphic(other.FGraphic ? other.FGraphic->Clone() : nullptr);
}
