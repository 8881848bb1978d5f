/*
 * Finds the share by which a photograph must shrink and turns it into whole-pixel sizes.
 */
#include "data/zoom.h"

#include <cmath>

float ZoomReductionOf(int width, int height) {
    const float rw = width > 320 ? float((long double)(width - 320) / width) : 0.0f;
    if (height > 376) {
        const float rh = float((long double)(height - 376) / height);
        // The larger share makes both sides fit: 640 x 400 gives 0.5 and 0.06, so 0.5, and the
        // size 320 x 200.
        return rw > rh ? rw : rh;
    }
    return rw;
}

int RoundHalfEven(long double value) {
    const long double lower = std::floor(value);
    const long double fraction = value - lower;
    if (fraction > 0.5L) return int(lower) + 1;
    if (fraction < 0.5L) return int(lower);
    return std::fmod(lower, 2.0L) == 0 ? int(lower) : int(lower) + 1;
}

QSize ZoomedSize(int width, int height, float reduction) {
    const long double keep = 1.0L - (long double)reduction;
    return QSize(RoundHalfEven(width * keep), RoundHalfEven(height * keep));
}
