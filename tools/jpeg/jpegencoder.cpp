/*
 * Turns a QImage into JPEG bytes in memory through libjpeg. EncodeJpeg converts the picture to
 * packed samples in the wanted colour space, collects everything in a TEncodeJob and calls
 * Compress, which makes the libjpeg calls. A libjpeg error jumps back into Compress, which returns
 * false with the message in the job, and EncodeJpeg throws it as an Exception. The pixel buffer
 * and the scan script belong to EncodeJpeg and must outlive the Compress call.
 */
#include "jpeg/jpegencoder.h"

#include "platform/errors/exception.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>

namespace {
// Pub must stay the first member: libjpeg only knows the address of Pub, and EncoderErrorExit
// casts that address back to the whole struct.
struct TErrorMgr {
    jpeg_error_mgr Pub;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

extern "C" void EncoderErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<TErrorMgr*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->Message);
    // libjpeg requires that error_exit does not return, so control goes to the setjmp in Compress.
    // An exception would have to unwind through C frames instead.
    std::longjmp(err->Jump, 1);
}

// Replaces libjpeg's default, which prints warnings to standard error.
extern "C" void EncoderOutputMessage(j_common_ptr) {}

// The DC scan of every component, then for each component and coefficient a first scan and its
// refinements, spread evenly until `scans` are made.
std::vector<jpeg_scan_info> ManyScans(int components, int scans) {
    constexpr int MaxSteps = 11; // successive approximation down from bit 10, as libjpeg allows
    std::vector<jpeg_scan_info> script;
    jpeg_scan_info dc{};
    dc.comps_in_scan = components;
    for (int c = 0; c < components; ++c)
        dc.component_index[c] = c;
    script.push_back(dc);
    const int pairs = components * 63;
    // One scan is already spent on DC. With 3 components there are 189 pairs and at most 2079
    // further scans; a request beyond that is cut down to it.
    const int rest = std::clamp(scans - 1, 0, pairs * MaxSteps);
    for (int i = 0; i < pairs; ++i) {
        // The first rest % pairs coefficients get one step more. For 3 components and 200 scans,
        // rest is 199, so the first 10 pairs get 2 steps and the other 179 get 1. When rest is
        // below pairs, the later coefficients get no scan at all.
        const int steps = rest / pairs + (i < rest % pairs ? 1 : 0);
        for (int s = 0; s < steps; ++s) {
            jpeg_scan_info scan{};
            scan.comps_in_scan = 1;
            scan.component_index[0] = i / 63;
            scan.Ss = scan.Se = 1 + i % 63;
            // Each refinement must start at the bit where the previous scan stopped. With 3 steps
            // the (Ah, Al) pairs are (0, 2), (2, 1) and (1, 0), so the last step reaches full
            // precision.
            scan.Ah = s == 0 ? 0 : steps - s;
            scan.Al = steps - 1 - s;
            script.push_back(scan);
        }
    }
    return script;
}

struct TEncodeJob {
    const std::vector<unsigned char>* Pixels; // width x height x components
    int Width, Height, Components;
    J_COLOR_SPACE InSpace, JpegSpace;
    bool AdobeMarker;
    TJpegEncodeOptions Options;
    unsigned char* Out;
    unsigned long OutSize;
    char Message[JMSG_LENGTH_MAX];
    const std::vector<jpeg_scan_info>* Script;
};

// Only plain C data in this frame: error_exit jumps back into it.
bool Compress(TEncodeJob* job) {
    jpeg_compress_struct cinfo;
    TErrorMgr err;
    cinfo.err = jpeg_std_error(&err.Pub);
    err.Pub.error_exit = EncoderErrorExit;
    err.Pub.output_message = EncoderOutputMessage;
    // Returns 0 when first called and 1 when EncoderErrorExit jumps here. The message is copied
    // out because err dies with this frame.
    if (setjmp(err.Jump)) {
        snprintf(job->Message, sizeof job->Message, "%s", err.Message);
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    // Out starts as null, so libjpeg allocates the buffer itself; the caller releases it with
    // free.
    jpeg_mem_dest(&cinfo, &job->Out, &job->OutSize);
    cinfo.image_width = JDIMENSION(job->Width);
    cinfo.image_height = JDIMENSION(job->Height);
    cinfo.input_components = job->Components;
    cinfo.in_color_space = job->InSpace;
    jpeg_set_defaults(&cinfo);
    // This call also sets the marker flag and the sampling factors, so the changes to both have to
    // follow it.
    jpeg_set_colorspace(&cinfo, job->JpegSpace);
    cinfo.write_Adobe_marker = job->AdobeMarker ? TRUE : FALSE;
    // TRUE keeps the quantisation values within 255, as baseline JPEG demands.
    jpeg_set_quality(&cinfo, job->Options.Quality, TRUE);
    if (!job->Options.Subsample)
        for (int c = 0; c < cinfo.num_components; ++c) {
            cinfo.comp_info[c].h_samp_factor = 1;
            cinfo.comp_info[c].v_samp_factor = 1;
        }
    if (job->Options.Progressive) jpeg_simple_progression(&cinfo);
    // The script replaces the one jpeg_simple_progression may have set, so it makes the file
    // progressive even when Options.Progressive is false.
    if (job->Script && !job->Script->empty()) {
        cinfo.scan_info = job->Script->data();
        cinfo.num_scans = int(job->Script->size());
    }
    jpeg_start_compress(&cinfo, TRUE);
    const size_t stride = size_t(job->Width) * size_t(job->Components);
    // jpeg_write_scanlines advances next_scanline, which both ends the loop and selects the next
    // row.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(job->Pixels->data() + stride * cinfo.next_scanline);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}
} // namespace

QByteArray EncodeJpeg(const QImage& image, int quality) {
    TJpegEncodeOptions options;
    options.Quality = quality;
    return EncodeJpeg(image, options);
}

QByteArray EncodeJpeg(const QImage& source, const TJpegEncodeOptions& options) {
    if (source.isNull()) throw Exception(QStringLiteral("Cannot encode an empty image as JPEG"));
    // Gives three bytes per pixel in the order R, G, B, whatever the source format was.
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    const int w = image.width(), h = image.height();
    TEncodeJob job{};
    job.Width = w;
    job.Height = h;
    job.Options = options;
    std::vector<unsigned char> pixels;
    switch (options.Space) {
    case TJpegEncodeSpace::YCbCr:
    case TJpegEncodeSpace::Rgb:
        job.Components = 3;
        job.InSpace = JCS_RGB;
        job.JpegSpace = options.Space == TJpegEncodeSpace::Rgb ? JCS_RGB : JCS_YCbCr;
        job.AdobeMarker = options.Space == TJpegEncodeSpace::Rgb;
        break;
    case TJpegEncodeSpace::Grayscale:
        job.Components = 1;
        job.InSpace = JCS_GRAYSCALE;
        job.JpegSpace = JCS_GRAYSCALE;
        break;
    case TJpegEncodeSpace::AdobeCmyk:
    case TJpegEncodeSpace::AdobeYcck:
    case TJpegEncodeSpace::PlainCmyk:
        job.Components = 4;
        job.InSpace = JCS_CMYK;
        job.JpegSpace = options.Space == TJpegEncodeSpace::AdobeYcck ? JCS_YCCK : JCS_CMYK;
        job.AdobeMarker = options.Space != TJpegEncodeSpace::PlainCmyk;
        break;
    }
    pixels.resize(size_t(w) * size_t(h) * size_t(job.Components));
    unsigned char* out = pixels.data();
    // Also true for Rgb, but the value is only read in the four-component branch.
    const bool inverted = job.AdobeMarker;
    for (int y = 0; y < h; ++y) {
        // Fetched anew for each row because QImage pads its scan lines to 4 bytes, while the
        // output is packed without gaps.
        const uchar* in = image.constScanLine(y);
        for (int x = 0; x < w; ++x, in += 3) {
            const int r = in[0], g = in[1], b = in[2];
            if (job.Components == 3) {
                *out++ = uchar(r);
                *out++ = uchar(g);
                *out++ = uchar(b);
            } else if (job.Components == 1) {
                *out++ = uchar((r * 299 + g * 587 + b * 114 + 500) / 1000);
            } else {
                // Black takes what the three colours share; each colour ink the rest.
                const int k = 255 - std::max({r, g, b});
                // For r, g, b of 200, 100, 50, k is 55 and d is 200, giving c 0, m 127 and ye 191;
                // inverted, the four bytes are 255, 128, 64, 200. Pure black has d 0, and the test
                // then sets the colour inks to 0 instead of dividing by zero.
                const int d = 255 - k;
                const int c = d ? (d - r) * 255 / d : 0;
                const int m = d ? (d - g) * 255 / d : 0;
                const int ye = d ? (d - b) * 255 / d : 0;
                for (int v : {c, m, ye, k})
                    *out++ = uchar(inverted ? 255 - v : v);
            }
        }
    }
    job.Pixels = &pixels;
    const std::vector<jpeg_scan_info> script =
        options.Scans > 0 ? ManyScans(job.Components, options.Scans) : std::vector<jpeg_scan_info>();
    job.Script = &script;
    if (!Compress(&job)) {
        free(job.Out);
        throw Exception(QStringLiteral("JPEG encoding failed: %1").arg(QString::fromLocal8Bit(job.Message)));
    }
    // QByteArray copies the bytes here, so libjpeg's buffer can be freed right after.
    QByteArray result(reinterpret_cast<const char*>(job.Out), qsizetype(job.OutSize));
    free(job.Out);
    return result;
}
