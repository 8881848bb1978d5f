#pragma once
// Whether bytes hold a JPEG image the program can show whole: one the program's own rule takes
// (TJPEGImage::Refusal: its size and its scans), decoded to the last line by libjpeg, with no error
// and no warning about damaged data on the way.
#include <QByteArrayView>
#include <QString>

// Empty when the image is sound; otherwise what is wrong, in libjpeg's words.
QString JpegProblem(QByteArrayView bytes);
