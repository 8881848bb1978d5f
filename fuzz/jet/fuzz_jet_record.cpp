// The reader's decoding of record values on arbitrary bytes: text in both formats, and memo values
// whose header and long-value pages all come from the input.
#include "platform/jet/reader/jetrecord.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    TJetFormat format;
    format.Jet4 = (data[0] & 1) != 0;
    format.PageSize = format.Jet4 ? 4096 : 2048;
    format.RowCountOffset = format.Jet4 ? 12 : 8;
    ++data;
    --size;
    (void)DecodeJetText(format, data, size);

    // The first 16 bytes (at most) are the memo field; the rest are pages 1, 2, ... of the file.
    const size_t fieldLength = size < 16 ? size : 16;
    std::vector<std::vector<uint8_t>> pages;
    for (size_t at = fieldLength; at < size; at += format.PageSize) {
        std::vector<uint8_t> page(format.PageSize, 0);
        for (size_t i = 0; i < format.PageSize && at + i < size; ++i)
            page[i] = data[at + i];
        pages.push_back(std::move(page));
    }
    const TPageReader read = [&](uint32_t page) -> const unsigned char* {
        return page >= 1 && page <= pages.size() ? pages[page - 1].data() : nullptr;
    };
    std::string bytes, error;
    if (ReadMemoBytes(format, data, fieldLength, read, uint64_t(pages.size() + 1) * format.PageSize, bytes,
                      error))
        (void)DecodeJetText(format, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return 0;
}
