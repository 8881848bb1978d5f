#pragma once
// The two text pages of a drug and the background colour every page gets. Plain routines, so that
// the browser window's loading steps and the tests share one rule.
#include <QString>

// The file stem of the key-points page: the first w, whichever its case, becomes a lower-case x.
QString KeyPointsName(const QString& wm);

// The page to load for a record's `wm`: its own file when one exists (names found without regard to
// case), else the fallback page, whose existence is not tested. A `wm` that would leave its folder
// (it holds a path separator or a NUL) has no page of its own.
QString AnnotationPagePath(const QString& appDir, const QString& wm);
QString KeyPointsPagePath(const QString& appDir, const QString& wm);

// The page background: red, green and blue as read from Color.ini; only their low bytes count.
struct THtmlBgColor {
    qint32 R = 224;
    qint32 G = 169;
    qint32 B = 220;
};

// Section "HTML BackgroundColor", keys "R", "G", "B" of `appDir`/Color.ini (found without regard to
// case); the default of a value when the file, the key or an integer is missing.
THtmlBgColor ReadHtmlBgColor(const QString& appDir);

// R + G * 256 + B * 65536 from the low byte of each: red in the lowest byte.
qint32 HtmlBgColorValue(qint32 r, qint32 g, qint32 b);
inline qint32 HtmlBgColorValue(const THtmlBgColor& colour) {
    return HtmlBgColorValue(colour.R, colour.G, colour.B);
}
