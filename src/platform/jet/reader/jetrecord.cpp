#include "platform/jet/reader/jetrecord.h"

#include <cerrno>
#include <iconv.h>
#include <unordered_set>
#include <vector>

namespace {

uint16_t Get16(const unsigned char* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t Get32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

void Utf16ToUtf8(const std::vector<uint16_t>& units, std::string& out) {
    out.reserve(out.size() + units.size() * 3);
    for (size_t i = 0; i < units.size(); ++i) {
        const uint32_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, u);
        }
    }
}

std::string DecodeJet4(const unsigned char* d, size_t n) {
    std::vector<uint16_t> units;
    units.reserve(n);
    if (n >= 2 && d[0] == 0xFF && d[1] == 0xFE) {
        // Unicode compression, read the way Access's other readers read it: any zero byte at the
        // start of a character toggles the mode.
        bool compressed = true;
        size_t i = 2;
        while (i < n) {
            if (d[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                units.push_back(d[i++]);
            } else if (i + 1 < n) {
                units.push_back(Get16(d + i));
                i += 2;
            } else {
                break; // half a character at the end
            }
        }
    } else {
        for (size_t i = 0; i + 1 < n; i += 2)
            units.push_back(Get16(d + i));
    }
    std::string out;
    Utf16ToUtf8(units, out);
    return out;
}

// One converter for the process: opening one per value would cost more than the conversion.
class TGbkConverter {
public:
    TGbkConverter() : FCd(iconv_open("UTF-8", "CP936")) {}
    ~TGbkConverter() {
        if (FCd != iconv_t(-1)) iconv_close(FCd);
    }
    void Convert(const unsigned char* d, size_t n, std::string& out) {
        size_t i = 0;
        while (i < n) {
            if (d[i] < 0x80) {
                out += char(d[i++]);
                continue;
            }
            size_t runEnd = i;
            while (runEnd < n && d[runEnd] >= 0x80)
                ++runEnd;
            // A double-byte character's second byte may be ASCII: take one more byte when there is one.
            if (runEnd < n) ++runEnd;
            if (FCd == iconv_t(-1)) {
                out += '?';
                ++i;
                continue;
            }
            char* in = reinterpret_cast<char*>(const_cast<unsigned char*>(d + i));
            size_t inLeft = runEnd - i;
            std::string buffer(inLeft * 4 + 4, '\0');
            char* outPtr = buffer.data();
            size_t outLeft = buffer.size();
            iconv(FCd, nullptr, nullptr, nullptr, nullptr);
            const size_t r = iconv(FCd, &in, &inLeft, &outPtr, &outLeft);
            out.append(buffer.data(), buffer.size() - outLeft);
            i = size_t(reinterpret_cast<unsigned char*>(in) - d);
            if (r == size_t(-1) && (errno == EILSEQ || errno == EINVAL) && inLeft > 0) {
                out += '?';
                ++i;
            } else if (r == size_t(-1) && inLeft > 0) {
                out += '?';
                ++i;
            }
        }
    }

private:
    iconv_t FCd;
};

} // namespace

std::string DecodeJetText(const TJetFormat& format, const unsigned char* data, size_t length) {
    if (!data || length == 0) return {};
    if (format.Jet4) return DecodeJet4(data, length);
    static TGbkConverter converter;
    std::string out;
    out.reserve(length * 3 / 2);
    converter.Convert(data, length, out);
    return out;
}

bool FindPageRow(const TJetFormat& format, const unsigned char* page, unsigned row, size_t& start,
                 size_t& length) {
    const size_t rco = format.RowCountOffset;
    if (!page || rco + 2 > format.PageSize) return false;
    const unsigned rows = Get16(page + rco);
    if (row >= rows || rco + 2 + size_t(rows) * 2 > format.PageSize) return false;
    const size_t begin = Get16(page + rco + 2 + size_t(row) * 2) & 0x1FFF;
    const size_t end = row == 0 ? format.PageSize : Get16(page + rco + size_t(row) * 2) & 0x1FFF;
    const size_t headerEnd = rco + 2 + size_t(rows) * 2;
    if (begin < headerEnd || end > format.PageSize || begin > end) return false;
    start = begin;
    length = end - begin;
    return true;
}

bool ReadMemoBytes(const TJetFormat& format, const unsigned char* field, size_t fieldLength,
                   const TPageReader& readPage, uint64_t fileSize, std::string& bytes, std::string& error) {
    bytes.clear();
    constexpr size_t kHeader = 12;
    if (!field || fieldLength < kHeader) {
        error = "memo header too short";
        return false;
    }
    const uint32_t word = Get32(field);
    const uint32_t declared = word & 0x3FFFFFFF;
    const uint32_t flags = word & 0xC0000000;
    if (flags == 0x80000000) {
        // Inline: the data follows the header within the record.
        const size_t available = fieldLength - kHeader;
        bytes.assign(reinterpret_cast<const char*>(field + kHeader), std::min<size_t>(available, declared));
        return true;
    }
    if (declared > fileSize) {
        error = "memo longer than the file";
        return false;
    }
    auto readRow = [&](uint32_t pointer, const unsigned char*& data, size_t& length) {
        const unsigned char* page = readPage(pointer >> 8);
        size_t start = 0;
        if (!page || !FindPageRow(format, page, pointer & 0xFF, start, length)) return false;
        data = page + start;
        return true;
    };
    uint32_t pointer = Get32(field + 4);
    if (flags == 0x40000000) {
        const unsigned char* data = nullptr;
        size_t length = 0;
        if (!readRow(pointer, data, length)) {
            error = "memo record missing";
            return false;
        }
        if (length < declared) {
            error = "memo record shorter than its length";
            return false;
        }
        bytes.assign(reinterpret_cast<const char*>(data), declared);
        return true;
    }
    if (flags != 0) {
        error = "unknown memo flags";
        return false;
    }
    // A chain of long-value records, each starting with the pointer to the next.
    bytes.reserve(declared);
    std::unordered_set<uint32_t> seen;
    while (bytes.size() < declared) {
        if ((pointer >> 8) == 0 || !seen.insert(pointer).second) {
            error = (pointer >> 8) == 0 ? "memo chain ends early" : "memo chain loops";
            return false;
        }
        const unsigned char* data = nullptr;
        size_t length = 0;
        if (!readRow(pointer, data, length) || length < 4) {
            error = "memo record missing";
            return false;
        }
        const uint32_t next = Get32(data);
        const size_t take = std::min<size_t>(length - 4, declared - bytes.size());
        bytes.append(reinterpret_cast<const char*>(data + 4), take);
        pointer = next;
    }
    return true;
}
