#pragma once
// The document viewer's banner: an 800 x 81 dark-blue bar with a thin light frame and no text. The
// program carries it as a JPEG resource (src/viewer/banner.jpg); this is where it is drawn, and
// `kestrova-disc banner FILE` writes it again.
#include <QByteArray>
#include <QImage>

QImage DrawViewerBanner();
// The banner as stored with the program.
QByteArray ViewerBannerJpeg();
