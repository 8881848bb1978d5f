#pragma once
// The fixed pictures of the sample disc, each sized for the place the program shows it: the browser
// window's background and picture-pane ground, the view-mode marker bars, the intro's background,
// strip and title band, the preface's background, picture column and author's picture, and the
// credits picture.
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

namespace art {

// The names the program loads from module 1 ("splash2" and "Splash2" are one picture).
QStringList FixedPictureNames();
// The size a fixed picture is drawn at (an invalid size for a name that is not one).
QSize FixedPictureSize(const QString& name);
// Throws Exception for a name that is not a fixed picture. Names are matched without regard to case.
QImage DrawFixedPicture(const QString& name);

} // namespace art
