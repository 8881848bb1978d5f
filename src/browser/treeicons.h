#pragma once
// The catalogue tree's image list: three 16 x 16 pictures drawn here, with an alpha mask and no
// background colour. 0 a globe on a stand (major category), 1 a sprig of small red flowers (minor
// category), 2 a red rose (drug).
#include <QIcon>
#include <QPixmap>

class TImageList {
public:
    static constexpr int KSize = 16;
    static constexpr int KCount = 3;

    // The one list the trees share; built on first use (needs the application object).
    static const TImageList& Instance();

    const QPixmap& Pixmap(int index) const { return FPixmaps[index]; }
    // What a node of the given image index shows: its own picture normally, and picture 0 when it is
    // selected, since the trees never set a selected-image index of their own.
    const QIcon& NodeIcon(int index) const { return FIcons[index]; }
    // The image index of a node icon made by NodeIcon, or -1.
    int IndexOf(const QIcon& icon) const;

private:
    TImageList();
    QPixmap FPixmaps[KCount];
    QIcon FIcons[KCount];
};

// The three pictures as drawn, for the image list and for anyone who wants to look at them.
QPixmap DrawGlobeIcon();
QPixmap DrawFlowerSprigIcon();
QPixmap DrawRoseIcon();
