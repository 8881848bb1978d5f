#include "disc/jpegcheck.h"

#include "platform/graphics/jpegimage.h"

#include <QtGlobal>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <vector>

namespace {
// Base has to stay the first member: libjpeg hands the callbacks a pointer to it, which they cast
// back to the whole struct.
struct TErrorManager {
    jpeg_error_mgr Base;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
    bool Warned = false;
};

void OnError(j_common_ptr info) {
    auto* e = reinterpret_cast<TErrorManager*>(info->err);
    (*info->err->format_message)(info, e->Message);
    std::longjmp(e->Jump, 1);
}

// libjpeg reports damaged data (a premature end, corrupt segments) as warnings and goes on.
void OnMessage(j_common_ptr info, int level) {
    auto* e = reinterpret_cast<TErrorManager*>(info->err);
    // A negative level is a warning, the others are trace messages. Later warnings do not
    // overwrite the first.
    if (level < 0 && !e->Warned) {
        (*info->err->format_message)(info, e->Message);
        e->Warned = true;
    }
}

// The setjmp frame: `row` belongs to the caller, so its changes survive a jump back here.
bool Decode(QByteArrayView bytes, TErrorManager& err, std::vector<unsigned char>& row) {
    jpeg_decompress_struct info{};
    info.err = jpeg_std_error(&err.Base);
    err.Base.error_exit = OnError;
    err.Base.emit_message = OnMessage;
    if (setjmp(err.Jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    row.resize(size_t(info.output_width) * size_t(info.output_components));
    JSAMPROW rows[1] = {row.data()};
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, rows, 1);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}
} // namespace

QString JpegProblem(QByteArrayView bytes) {
    if (bytes.size() < 4) return QStringLiteral("not a JPEG image (too short)");
    // What the program refuses to load (its size, its scans) is never decoded here either.
    const QString refusal = TJPEGImage::Refusal(bytes);
    if (!refusal.isEmpty()) return refusal;
    TErrorManager err{};
    std::vector<unsigned char> row;
    if (!Decode(bytes, err, row) || err.Warned) return QString::fromLocal8Bit(err.Message);
    return {};
}
