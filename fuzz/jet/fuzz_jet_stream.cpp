// The program's checks of the reader process's output on arbitrary bytes: a complete, well-formed
// stream is accepted, anything else throws Exception.
#include "platform/errors/exception.h"
#include "platform/jet/readerclient.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        ParseCheckStream(bytes, "db.mdb");
    } catch (const Exception&) {
    }
    try {
        (void)ParseTableStream(bytes, "db.mdb", "t", {"a", "b"});
    } catch (const Exception&) {
    }
    return 0;
}
