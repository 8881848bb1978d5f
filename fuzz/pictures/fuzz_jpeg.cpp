// The JPEG graphic on arbitrary bytes: the header read either succeeds or raises, and a decode after
// a good header always yields an image of the header's size.
#include "platform/errors/exception.h"
#include "platform/graphics/jpegimage.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Small pictures keep each run quick; the budget check itself is the same.
    TJPEGImage::SetPixelBudget(4 * 1024 * 1024);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TJPEGImage jpeg;
    try {
        jpeg.LoadFromStream(reinterpret_cast<const char*>(data), size);
    } catch (const Exception&) {
        return 0;
    }
    int stages = 0;
    jpeg.OnProgress = [&](TProgressStage, int percent) {
        if (percent < 0 || percent > 100) __builtin_trap();
        ++stages;
    };
    const QImage& img = jpeg.Image();
    if (img.width() != jpeg.Width() || img.height() != jpeg.Height()) {
        // Only a failed allocation gives another size; it is never a silent success.
        if (jpeg.DecodeWarning().isEmpty()) __builtin_trap();
    }
    if (stages < 3) __builtin_trap();
    volatile QRgb corner = img.isNull() ? 0 : img.pixel(img.width() - 1, img.height() - 1);
    (void)corner;
    return 0;
}
