#pragma once
// JPEG encoding for the authoring kit and for tests: pictures for the sample disc, and fixtures in
// every colour space the program must read.
#include <QByteArray>
#include <QImage>

enum class TJpegEncodeSpace {
    YCbCr,     // the usual colour JPEG
    Grayscale, // one component
    Rgb,       // three components stored as RGB, with Adobe's "no transform" marker
    AdobeCmyk, // four components, Adobe marker, inverted as Adobe's programs write it
    AdobeYcck, // YCCK with the Adobe marker, inverted CMYK underneath
    PlainCmyk, // four components, no Adobe marker, plain ink amounts
};

struct TJpegEncodeOptions {
    int Quality = 90;
    bool Progressive = false;
    TJpegEncodeSpace Space = TJpegEncodeSpace::YCbCr;
    // Chroma subsampled 2 x 2 (libjpeg's default) or kept at full size.
    bool Subsample = true;
    // When above 0: progressive in this many scans (at most 1 + 693 per component), each costing
    // the decoder a pass but carrying next to nothing: the DC scan, then single coefficients in
    // successive-approximation steps. A picture built to keep a decoder busy.
    int Scans = 0;
};

// Throws Exception when the image is null or libjpeg refuses it.
QByteArray EncodeJpeg(const QImage& image, const TJpegEncodeOptions& options);
QByteArray EncodeJpeg(const QImage& image, int quality);
