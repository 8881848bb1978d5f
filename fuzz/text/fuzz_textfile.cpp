// The preface's text reader on arbitrary bytes: it always ends with lines free of line breaks and
// NULs, and never more lines than there were bytes.
#include "platform/fs/textfile.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList lines = StringsFromBytes(bytes);
    if (lines.size() > qsizetype(size)) __builtin_trap();
    for (const QString& line : lines)
        if (line.contains(u'\r') || line.contains(u'\n') || line.contains(QChar(0))) __builtin_trap();
    // Plain ASCII without NULs comes back as it was, line breaks aside.
    bool ascii = true;
    for (char c : bytes)
        ascii = ascii && c > 0 && c != '\r';
    if (ascii) {
        QByteArray expected = bytes;
        if (expected.endsWith('\n')) expected.chop(1);
        if (lines.join(u'\n').toLatin1() != expected) __builtin_trap();
    }
    return 0;
}
