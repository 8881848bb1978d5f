#pragma once
// The image control: draws its picture at the top left, centred or stretched over the control, and
// lets its parent show through wherever the picture does not cover it.
#include "platform/graphics/picture.h"

#include <QWidget>

class TImage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Center READ Center WRITE setCenter)
    Q_PROPERTY(bool Stretch READ Stretch WRITE setStretch)
    Q_PROPERTY(bool Transparent READ Transparent WRITE setTransparent)
public:
    explicit TImage(QWidget* parent = nullptr);
    ~TImage() override;

    // Owned by the control; its changes repaint the control.
    TPicture* Picture() const { return FPicture; }
    // Assigning copies `picture`'s graphic.
    void SetPicture(const TPicture* picture);

    bool Center() const { return FCenter; }
    void setCenter(bool value);
    bool Stretch() const { return FStretch; }
    void setStretch(bool value);
    // Drawn without its transparent parts when off; a JPEG looks the same either way.
    bool Transparent() const { return FTransparent; }
    void setTransparent(bool value);

    // Where the picture lands within the control: stretched over it or at its natural size, at the
    // top left or centred (offsets halved towards zero).
    QRect DestRect() const;

Q_SIGNALS:
    void OnClick();
    // While the picture decodes on its first drawing: stage 0, then 1 (with the percentage), then 2.
    void OnProgress(TProgressStage stage, int percent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void PictureChanged();
    void UpdateOpaque();

    TPicture* FPicture;
    bool FCenter = false;
    bool FStretch = false;
    bool FTransparent = false;
    bool FPressed = false;
};
