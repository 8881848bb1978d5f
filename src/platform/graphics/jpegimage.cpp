#include "platform/graphics/jpegimage.h"

#include "platform/errors/exception.h"

#include <QtEndian>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <exception>
#include <jpeglib.h>
#include <limits>

namespace {
qint64 GPixelBudget = TJPEGImage::KMaxPixels;

constexpr int KMaxScans = TJPEGImage::KMaxScans;

// libjpeg's own progressive script takes 8 passes for subsampled colour, 14 for full-size colour.
constexpr qint64 KPassesPerPixel = TJPEGImage::KPassesPerPixel;

qint64 WorkBudget() {
    return GPixelBudget > std::numeric_limits<qint64>::max() / KPassesPerPixel
               ? std::numeric_limits<qint64>::max()
               : GPixelBudget * KPassesPerPixel;
}

QString TooLarge(int width, int height, int scans) {
    if (scans <= 1)
        return QStringLiteral("JPEG image too large to decode (%1 x %2 pixels)").arg(width).arg(height);
    return QStringLiteral("JPEG image too large to decode (%1 x %2 pixels in %3 scans)")
        .arg(width)
        .arg(height)
        .arg(scans);
}

// What decoding the stream will cost, read from its markers without decoding: every scan's
// components' pixels, summed. Follows libjpeg's way of finding markers in entropy-coded data; only
// pictures of several scans are read to their end.
struct TScanWork {
    qint64 Pixels = 0;
    int Scans = 0;
};

TScanWork ScanWork(const unsigned char* data, size_t size, int width, int height) {
    TScanWork work;
    struct TComponent {
        int Id, H, V;
    };
    TComponent components[4] = {};
    int count = 0, hMax = 1, vMax = 1;
    bool progressive = false;
    const auto be16 = [&](size_t at) { return (size_t(data[at]) << 8) | data[at + 1]; };
    size_t pos = 2;
    while (pos + 1 < size) {
        if (data[pos] != 0xFF) {
            ++pos; // stray bytes before a marker: libjpeg skips them too
            continue;
        }
        while (pos < size && data[pos] == 0xFF)
            ++pos;
        if (pos >= size) break;
        const unsigned marker = data[pos++];
        if (marker == 0xD9) break;
        if (marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x00)
            continue;
        if (pos + 2 > size) break;
        const size_t length = be16(pos);
        if (length < 2 || pos + length > size) break;
        const unsigned char* segment = data + pos + 2;
        const size_t n = length - 2;
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame && n >= 6) {
            progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            count = qMin<int>(segment[5], 4);
            for (int i = 0; i < count && 6 + 3 * size_t(i) + 2 < n; ++i) {
                components[i] = {segment[6 + 3 * i], qMax(1, segment[7 + 3 * i] >> 4),
                                 qMax(1, segment[7 + 3 * i] & 15)};
                hMax = qMax(hMax, components[i].H);
                vMax = qMax(vMax, components[i].V);
            }
        }
        pos += length;
        if (marker != 0xDA) continue;
        ++work.Scans;
        const int inScan = n >= 1 ? segment[0] : 0;
        for (int i = 0; i < inScan && 1 + 2 * size_t(i) < n; ++i) {
            qint64 w = width, h = height;
            for (int c = 0; c < count; ++c)
                if (components[c].Id == segment[1 + 2 * i]) {
                    w = (qint64(width) * components[c].H + hMax - 1) / hMax;
                    h = (qint64(height) * components[c].V + vMax - 1) / vMax;
                }
            work.Pixels += w * h;
        }
        // A sequential picture whose first scan holds every component has no other scan (libjpeg
        // refuses one): its data need not be read.
        if (!progressive && work.Scans == 1 && inScan >= count) return work;
        // The scan's data runs to the next marker that is not a stuffed byte or a restart.
        while (pos + 1 < size) {
            const void* ff = std::memchr(data + pos, 0xFF, size - pos);
            if (!ff) {
                pos = size;
                break;
            }
            pos = size_t(static_cast<const unsigned char*>(ff) - data);
            size_t next = pos + 1;
            while (next < size && data[next] == 0xFF)
                ++next;
            if (next >= size) {
                pos = size;
                break;
            }
            if (data[next] == 0x00 || (data[next] >= 0xD0 && data[next] <= 0xD7)) {
                pos = next + 1;
                continue;
            }
            pos = next - 1; // the marker's last 0xFF
            break;
        }
    }
    return work;
}

// libjpeg reports fatal errors through error_exit, which must not return: it jumps back to the
// routine that set up the decoder. Only plain C data lives in the frames it jumps over.
struct TJpegErrorMgr {
    jpeg_error_mgr Pub;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
    char Warning[JMSG_LENGTH_MAX];
};

extern "C" void JpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<TJpegErrorMgr*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->Message);
    std::longjmp(err->Jump, 1);
}

// Warnings (corrupt data, a premature end) are kept, the first one only; nothing goes to stderr.
extern "C" void JpegEmitMessage(j_common_ptr cinfo, int level) {
    auto* err = reinterpret_cast<TJpegErrorMgr*>(cinfo->err);
    if (level >= 0) return;
    if (err->Warning[0] == 0) (*cinfo->err->format_message)(cinfo, err->Warning);
    cinfo->err->num_warnings++;
}

extern "C" void JpegOutputMessage(j_common_ptr) {}

void InitErrorMgr(jpeg_decompress_struct& cinfo, TJpegErrorMgr& err) {
    cinfo.err = jpeg_std_error(&err.Pub);
    err.Pub.error_exit = JpegErrorExit;
    err.Pub.emit_message = JpegEmitMessage;
    err.Pub.output_message = JpegOutputMessage;
    err.Message[0] = 0;
    err.Warning[0] = 0;
}

struct THeader {
    int Width;
    int Height;
    bool Progressive;
    J_COLOR_SPACE Space;
};

bool ReadHeader(const unsigned char* data, size_t size, THeader* header, char* message) {
    jpeg_decompress_struct cinfo;
    TJpegErrorMgr err;
    InitErrorMgr(cinfo, err);
    if (setjmp(err.Jump)) {
        std::memcpy(message, err.Message, sizeof err.Message);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    header->Width = int(cinfo.image_width);
    header->Height = int(cinfo.image_height);
    header->Progressive = cinfo.progressive_mode;
    header->Space = cinfo.jpeg_color_space;
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// Called from the decoder's progress monitor with the percentage done; returns false to stop.
using TProgressHook = bool (*)(void* context, int percent);

struct TDecodeJob {
    const unsigned char* Data;
    size_t Size;
    unsigned char* Pixels; // width x height BGRA, `Stride` bytes a row
    qsizetype Stride;
    int Width;
    int Height;
    long MemoryLimit;
    TProgressHook Hook;
    void* HookContext;
    int RowsDone;
    int LastPercent;
    int LastScan;
    qint64 Work;
    qint64 WorkLimit;
    char Message[JMSG_LENGTH_MAX];
    char Warning[JMSG_LENGTH_MAX];
};

struct TJpegProgressMgr {
    jpeg_progress_mgr Pub;
    TDecodeJob* Job;
};

extern "C" void JpegProgressMonitor(j_common_ptr cinfo) {
    auto* mgr = reinterpret_cast<TJpegProgressMgr*>(cinfo->progress);
    auto* err = reinterpret_cast<TJpegErrorMgr*>(cinfo->err);
    const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > KMaxScans) {
        std::snprintf(err->Message, sizeof err->Message, "JPEG datastream has more than %d scans", KMaxScans);
        std::longjmp(err->Jump, 1);
    }
    TDecodeJob* scanJob = mgr->Job;
    if (d->input_scan_number != scanJob->LastScan) {
        // Counted again as the scans arrive, should the stream have read otherwise at load.
        scanJob->LastScan = d->input_scan_number;
        for (int i = 0; i < d->comps_in_scan; ++i)
            scanJob->Work +=
                qint64(d->cur_comp_info[i]->downsampled_width) * d->cur_comp_info[i]->downsampled_height;
        if (scanJob->Work > scanJob->WorkLimit) {
            std::snprintf(err->Message, sizeof err->Message,
                          "JPEG image too large to decode (%d x %d pixels in %d scans)", scanJob->Width,
                          scanJob->Height, d->input_scan_number);
            std::longjmp(err->Jump, 1);
        }
    }
    const jpeg_progress_mgr& p = mgr->Pub;
    if (p.total_passes <= 0 || p.pass_limit <= 0) return;
    const double done = (p.completed_passes + double(p.pass_counter) / double(p.pass_limit)) / p.total_passes;
    const int percent = qBound(0, int(done * 100.0), 100);
    TDecodeJob* job = mgr->Job;
    if (percent <= job->LastPercent) return;
    job->LastPercent = percent;
    if (!job->Hook(job->HookContext, percent)) {
        std::snprintf(err->Message, sizeof err->Message, "Decoding was stopped");
        std::longjmp(err->Jump, 1);
    }
}

inline unsigned char Mul255(unsigned a, unsigned b) {
    const unsigned t = a * b + 128;
    return static_cast<unsigned char>((t + (t >> 8)) >> 8);
}

// Adobe's programs write CMYK inverted (255 = no ink) and say so with their APP14 marker; without
// the marker the values are taken as plain ink amounts.
void CmykToBgra(const unsigned char* in, unsigned char* out, int width, bool inverted) {
    for (int x = 0; x < width; ++x, in += 4, out += 4) {
        unsigned c = in[0], m = in[1], y = in[2], k = in[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[0] = Mul255(y, k);
        out[1] = Mul255(m, k);
        out[2] = Mul255(c, k);
        out[3] = 0xFF;
    }
}

// Decodes into job->Pixels, row by row; on a fatal error the rows before job->RowsDone are valid.
bool DecodeRows(TDecodeJob* job) {
    jpeg_decompress_struct cinfo;
    TJpegErrorMgr err;
    TJpegProgressMgr progress;
    InitErrorMgr(cinfo, err);
    if (setjmp(err.Jump)) {
        std::memcpy(job->Message, err.Message, sizeof err.Message);
        std::memcpy(job->Warning, err.Warning, sizeof err.Warning);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = job->MemoryLimit;
    progress.Pub.progress_monitor = JpegProgressMonitor;
    progress.Job = job;
    cinfo.progress = &progress.Pub;
    jpeg_mem_src(&cinfo, job->Data, static_cast<unsigned long>(job->Size));
    jpeg_read_header(&cinfo, TRUE);
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    // BGRA with its alpha forced to 0xFF is exactly QImage::Format_RGB32 on a little-endian machine.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
#else
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_ARGB;
#endif
    jpeg_start_decompress(&cinfo);
    if (int(cinfo.output_width) != job->Width || int(cinfo.output_height) != job->Height) {
        std::snprintf(err.Message, sizeof err.Message, "JPEG image size changed while decoding");
        std::longjmp(err.Jump, 1);
    }
    if (cmyk) {
        const bool inverted = cinfo.saw_Adobe_marker;
        JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                    cinfo.output_width * 4, 1);
        while (cinfo.output_scanline < cinfo.output_height) {
            const JDIMENSION y = cinfo.output_scanline;
            if (jpeg_read_scanlines(&cinfo, row, 1) != 1) break;
            unsigned char* out = job->Pixels + job->Stride * qsizetype(y);
            CmykToBgra(row[0], out, job->Width, inverted);
#if Q_BYTE_ORDER != Q_LITTLE_ENDIAN
            for (int x = 0; x < job->Width; ++x) {
                auto* px = reinterpret_cast<quint32*>(out) + x;
                *px = qFromLittleEndian(*px);
            }
#endif
            job->RowsDone = int(cinfo.output_scanline);
        }
    } else {
        constexpr int Batch = 16;
        JSAMPROW rows[Batch];
        while (cinfo.output_scanline < cinfo.output_height) {
            const JDIMENSION y = cinfo.output_scanline;
            const int n = qMin<int>(Batch, int(cinfo.output_height - y));
            for (int i = 0; i < n; ++i)
                rows[i] = job->Pixels + job->Stride * qsizetype(y + JDIMENSION(i));
            if (jpeg_read_scanlines(&cinfo, rows, JDIMENSION(n)) == 0) break;
            job->RowsDone = int(cinfo.output_scanline);
        }
    }
    jpeg_finish_decompress(&cinfo);
    std::memcpy(job->Warning, err.Warning, sizeof err.Warning);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

struct THookContext {
    TJPEGImage* Image;
    std::shared_ptr<bool> Alive;
    std::exception_ptr Error;
};
} // namespace

qint64 TJPEGImage::PixelBudget() {
    return GPixelBudget;
}

void TJPEGImage::SetPixelBudget(qint64 pixels) {
    GPixelBudget = pixels;
}

TJPEGImage::TJPEGImage(const TJPEGImage& other)
    : TGraphic(other), FData(other.FData), FWidth(other.FWidth), FHeight(other.FHeight),
      FProgressive(other.FProgressive), FColorSpace(other.FColorSpace), FImage(other.FImage),
      FDecodeWarning(other.FDecodeWarning) {}

TJPEGImage::~TJPEGImage() {
    *FAlive = false;
}

namespace {
bool KeepDecoding(void*, int) {
    return true;
}

// A decode of `data` (width x height) within the pixel and work budgets, with no hook yet.
TDecodeJob NewJob(const QByteArray& data, int width, int height) {
    TDecodeJob job{};
    job.Data = reinterpret_cast<const unsigned char*>(data.constData());
    job.Size = size_t(data.size());
    job.Width = width;
    job.Height = height;
    job.MemoryLimit = long(qMin<qint64>(GPixelBudget * 8 + 64 * 1024 * 1024, LONG_MAX));
    job.LastPercent = -1;
    job.WorkLimit = WorkBudget();
    return job;
}

// The pixels of `data` (width x height), black where they did not decode, and the decoder's
// complaint (empty when the image was sound).
std::pair<QImage, QString> DecodeAlone(const QByteArray& data, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) return {};
    TDecodeJob job = NewJob(data, width, height);
    job.Hook = KeepDecoding;
    job.Pixels = image.bits();
    job.Stride = image.bytesPerLine();
    const bool ok = DecodeRows(&job);
    for (int y = job.RowsDone; y < height; ++y)
        std::memset(image.scanLine(y), 0, size_t(image.bytesPerLine()));
    return {image, QString::fromLocal8Bit(ok ? job.Warning : job.Message)};
}
} // namespace

void TJPEGImage::PrepareImage() {
    if (!FImage.isNull() || FData.isEmpty() || FDecoding || FPrepared.valid()) return;
    FPrepared = std::async(std::launch::async, DecodeAlone, FData, FWidth, FHeight);
}

std::unique_ptr<TGraphic> TJPEGImage::Clone() const {
    return std::make_unique<TJPEGImage>(*this);
}

namespace {
// The rule of the load; the header read on the way is given back, and the scans counted.
QString Refused(QByteArrayView data, THeader& header, int* scans = nullptr) {
    char message[JMSG_LENGTH_MAX] = {};
    if (!ReadHeader(reinterpret_cast<const unsigned char*>(data.data()), size_t(data.size()), &header,
                    message))
        return QString::fromLocal8Bit(message);
    if (header.Width <= 0 || header.Height <= 0 || qint64(header.Width) * header.Height > GPixelBudget)
        return TooLarge(header.Width, header.Height, 1);
    const TScanWork work = ScanWork(reinterpret_cast<const unsigned char*>(data.data()), size_t(data.size()),
                                    header.Width, header.Height);
    if (scans) *scans = work.Scans;
    if (work.Pixels > WorkBudget()) return TooLarge(header.Width, header.Height, work.Scans);
    return {};
}
} // namespace

QString TJPEGImage::Refusal(QByteArrayView data) {
    THeader header{};
    int scans = 0;
    const QString refusal = Refused(data, header, &scans);
    if (!refusal.isEmpty()) return refusal;
    // Loaded, but the decoder stops there: the rest of the picture would stay black.
    if (scans > KMaxScans) return QStringLiteral("JPEG datastream has more than %1 scans").arg(KMaxScans);
    return {};
}

void TJPEGImage::LoadFromStream(QByteArrayView data) {
    THeader header{};
    const QString refusal = Refused(data, header);
    if (!refusal.isEmpty()) throw Exception(refusal);
    // The copy is made last so that a failed load leaves the image as it was.
    FData = data.toByteArray();
    FWidth = header.Width;
    FHeight = header.Height;
    FProgressive = header.Progressive;
    switch (header.Space) {
    case JCS_GRAYSCALE:
        FColorSpace = TJPEGColorSpace::jcGrayscale;
        break;
    case JCS_RGB:
        FColorSpace = TJPEGColorSpace::jcRGB;
        break;
    case JCS_YCbCr:
        FColorSpace = TJPEGColorSpace::jcYCbCr;
        break;
    case JCS_CMYK:
        FColorSpace = TJPEGColorSpace::jcCMYK;
        break;
    case JCS_YCCK:
        FColorSpace = TJPEGColorSpace::jcYCCK;
        break;
    default:
        FColorSpace = TJPEGColorSpace::jcUnknown;
        break;
    }
    FPrepared = {};
    FImage = QImage();
    FDecodeWarning.clear();
}

const QImage& TJPEGImage::Image() {
    static const QImage none;
    // A progress handler run by Decode() may have freed this image; then the caller gets nothing.
    if (FImage.isNull() && !FData.isEmpty() && !FDecoding && !Decode()) return none;
    return FImage;
}

bool TJPEGImage::Decode() {
    const std::shared_ptr<bool> alive = FAlive;
    FDecoding = true;
    THookContext context{this, alive, nullptr};
    auto notify = [](THookContext& c, TProgressStage stage, int percent) {
        if (!*c.Alive || c.Error || !c.Image->OnProgress) return;
        try {
            // A copy: the handler may replace the callback or free the image.
            auto handler = c.Image->OnProgress;
            handler(stage, percent);
        } catch (...) {
            c.Error = std::current_exception();
        }
    };

    notify(context, TProgressStage::psStarting, 0);
    if (!*alive) return false;
    if (FPrepared.valid()) {
        // Decoded already, or being decoded: the pixels are taken as they come.
        auto [pixels, warning] = FPrepared.get();
        FDecoding = false;
        if (pixels.isNull()) {
            FImage = QImage(1, 1, QImage::Format_RGB32);
            FImage.fill(Qt::black);
            FDecodeWarning = QStringLiteral("Not enough memory for a %1 x %2 image").arg(FWidth).arg(FHeight);
        } else {
            FImage = pixels;
            FDecodeWarning = warning;
        }
        notify(context, TProgressStage::psRunning, 100);
        notify(context, TProgressStage::psEnding, 100);
        if (context.Error) std::rethrow_exception(context.Error);
        return *alive;
    }

    // The compressed bytes are held by a local reference, so a handler that frees the image cannot
    // free them under the decoder.
    const QByteArray data = FData;
    QImage image(FWidth, FHeight, QImage::Format_RGB32);
    TDecodeJob job = NewJob(data, FWidth, FHeight);
    job.HookContext = &context;
    job.Hook = [](void* ctx, int percent) {
        auto& c = *static_cast<THookContext*>(ctx);
        // A handler's error is raised once the pixels are complete; only freeing the image stops.
        if (*c.Alive && !c.Error && c.Image->OnProgress) {
            try {
                auto handler = c.Image->OnProgress;
                handler(TProgressStage::psRunning, percent);
            } catch (...) {
                c.Error = std::current_exception();
            }
        }
        return bool(*c.Alive);
    };
    bool ok = false;
    if (image.isNull()) {
        std::snprintf(job.Message, sizeof job.Message, "Not enough memory for a %d x %d image", FWidth,
                      FHeight);
    } else {
        job.Pixels = image.bits();
        job.Stride = image.bytesPerLine();
        ok = DecodeRows(&job);
    }
    if (!*alive) return false;
    FDecoding = false;
    if (!image.isNull()) {
        // What did not decode stays black.
        for (int y = job.RowsDone; y < FHeight; ++y)
            std::memset(image.scanLine(y), 0, size_t(image.bytesPerLine()));
    } else {
        image = QImage(1, 1, QImage::Format_RGB32);
        image.fill(Qt::black);
    }
    FImage = image;
    FDecodeWarning = QString::fromLocal8Bit(ok ? job.Warning : job.Message);
    if (job.LastPercent < 0) notify(context, TProgressStage::psRunning, 100);
    notify(context, TProgressStage::psEnding, 100);
    if (context.Error) std::rethrow_exception(context.Error);
    return *alive;
}
