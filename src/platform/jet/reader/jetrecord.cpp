/*
 * Turns bytes from Access records into UTF-16 text and gathers memo values that lie outside their
 * record. DecodeJetText chooses between the Jet 4 decoder and one shared GBK converter;
 * undecodable text is replaced and never reported as an error. ReadMemoBytes follows row pointers
 * through the caller's page reader, with FindPageRow checking the bounds, and returns false with a
 * message on damage. It delivers raw bytes, to be decoded once they are complete, since a
 * character may be split between two records.
 */
#include "platform/jet/reader/jetrecord.h"

#include <cerrno>
#include <iconv.h>
#include <unordered_set>

namespace {

// Built byte by byte, so the pointer needs no alignment.
uint16_t Get16(const unsigned char* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t Get32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Lone surrogates become U+FFFD, so that what leaves the reader is always well-formed.
void RepairSurrogates(std::u16string& units) {
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u < 0xD800 || u > 0xDFFF) continue;
        // A high surrogate followed by a low one is a valid pair; both are skipped and left
        // unchanged.
        if (u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            ++i;
            continue;
        }
        units[i] = 0xFFFD;
    }
}

// After the FF FE mark, the bytes 41 00 42 30 give 'A', a switch to two-byte mode, and U+3042.
// Without the mark the data is plain two-byte units, and an odd last byte is dropped.
std::u16string DecodeJet4(const unsigned char* d, size_t n) {
    std::u16string units;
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
                units.push_back(char16_t(d[i++]));
            } else if (i + 1 < n) {
                units.push_back(Get16(d + i));
                i += 2;
            } else {
                break; // half a character at the end
            }
        }
    } else {
        units.resize(n / 2);
        for (size_t i = 0; i < n / 2; ++i)
            units[i] = Get16(d + 2 * i);
    }
    RepairSurrogates(units);
    return units;
}

// One converter for the process: opening one per value would cost more than the conversion.
// iconv's own "no converter" value.
const iconv_t KNoConverter = iconv_t(-1); // NOLINT(performance-no-int-to-ptr): the API defines it so

// Owns the iconv descriptor. The descriptor carries conversion state, so two threads must not
// convert through it at once.
class TGbkConverter {
public:
    TGbkConverter() : FCd(iconv_open("UTF-16LE", "CP936")) {}
    ~TGbkConverter() {
        if (FCd != KNoConverter) iconv_close(FCd);
    }
    void Convert(const unsigned char* d, size_t n, std::u16string& out) {
        size_t i = 0;
        while (i < n) {
            if (d[i] < 0x80) {
                out += char16_t(d[i++]);
                continue;
            }
            size_t runEnd = i;
            while (runEnd < n && d[runEnd] >= 0x80)
                ++runEnd;
            // A double-byte character's second byte may be ASCII: take one more byte when there is one.
            if (runEnd < n) ++runEnd;
            if (FCd == KNoConverter) {
                out += '?';
                ++i;
                continue;
            }
            char* in = reinterpret_cast<char*>(const_cast<unsigned char*>(d + i));
            size_t inLeft = runEnd - i;
            // One unit per input byte is enough, as a double-byte character becomes one unit; two
            // more are spare.
            std::u16string buffer(inLeft + 2, u'\0');
            char* outPtr = reinterpret_cast<char*>(buffer.data());
            size_t outLeft = buffer.size() * 2;
            // Clears any state left by an earlier run that stopped in the middle of a character.
            iconv(FCd, nullptr, nullptr, nullptr, nullptr);
            const size_t r = iconv(FCd, &in, &inLeft, &outPtr, &outLeft);
            // Host order is little-endian on every machine the program runs on; UTF-16LE is taken as is.
            out.append(buffer.data(), buffer.size() - outLeft / 2);
            // iconv has moved `in` to the first byte it did not consume, and the loop resumes
            // there.
            i = size_t(reinterpret_cast<unsigned char*>(in) - d);
            // A byte it cannot convert (or any other stop short of the end) becomes '?'.
            if (r == size_t(-1) && inLeft > 0) {
                out += '?';
                ++i;
            }
        }
    }

private:
    iconv_t FCd;
};

} // namespace

std::u16string DecodeJetText(const TJetFormat& format, const unsigned char* data, size_t length) {
    if (!data || length == 0) return {};
    if (format.Jet4) return DecodeJet4(data, length);
    static TGbkConverter converter;
    std::u16string out;
    out.reserve(length);
    converter.Convert(data, length, out);
    RepairSurrogates(out);
    return out;
}

// A bad sequence costs one byte, not its full length, so decoding picks up at the next byte that
// can start a character. E2 82 at the end of the data therefore gives two U+FFFD.
std::u16string Utf8ToUtf16(const char* data, size_t length) {
    std::u16string out;
    out.reserve(length);
    const auto* d = reinterpret_cast<const unsigned char*>(data);
    size_t i = 0;
    while (i < length) {
        const unsigned char b = d[i];
        uint32_t c = 0;
        size_t extra = 0;
        if (b < 0x80) {
            out += char16_t(b);
            ++i;
            // C0 and C1 are left out because they could only begin overlong forms.
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            c = b & 0x1F;
            extra = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            c = b & 0x0F;
            extra = 2;
        } else if (b >= 0xF0 && b <= 0xF4) {
            c = b & 0x07;
            extra = 3;
        } else {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        bool ok = i + extra < length; // the continuation bytes are all there
        for (size_t k = 1; ok && k <= extra; ++k) {
            if ((d[i + k] & 0xC0) != 0x80)
                ok = false;
            else
                c = c << 6 | (d[i + k] & 0x3F);
        }
        // The smallest value that needs this many bytes; anything below it is an overlong encoding
        // and is refused.
        const uint32_t minimum = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
        if (!ok || c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        // U+1F600 leaves F600 after the subtraction, which splits into 3D and 200 and gives the
        // pair D83D DE00.
        if (c >= 0x10000) {
            out += char16_t(0xD800 + ((c - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += char16_t(c);
        }
        i += extra + 1;
    }
    return out;
}

// Rows fill the page from its end downwards, so a row ends where the one before it begins and row
// 0 ends at the page's end. With offsets 4000 and 3900 for rows 0 and 1, row 1 starts at 3900 and
// is 100 bytes long. An empty row is accepted.
bool FindPageRow(const TJetFormat& format, const unsigned char* page, unsigned row, size_t& start,
                 size_t& length) {
    const size_t rco = format.RowCountOffset;
    if (!page || rco + 2 > format.PageSize) return false;
    const unsigned rows = Get16(page + rco);
    // The whole offset table must fit in the page before an entry is read from it.
    if (row >= rows || rco + 2 + size_t(rows) * 2 > format.PageSize) return false;
    // The low 13 bits are the offset; the upper three are not part of it.
    const size_t begin = Get16(page + rco + 2 + size_t(row) * 2) & 0x1FFF;
    const size_t end = row == 0 ? format.PageSize : Get16(page + rco + size_t(row) * 2) & 0x1FFF;
    const size_t headerEnd = rco + 2 + size_t(rows) * 2;
    // A row may not begin inside the header or the offset table.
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
    // The low 30 bits are the length and the top two say how the data is stored: 0x40000010 is 16
    // bytes in a single record.
    const uint32_t declared = word & 0x3FFFFFFF;
    const uint32_t flags = word & 0xC0000000;
    if (flags == 0x80000000) {
        // Inline: the data follows the header within the record.
        const size_t available = fieldLength - kHeader;
        // Inline data shorter than its declared length is cut to what is there and is not treated
        // as an error.
        bytes.assign(reinterpret_cast<const char*>(field + kHeader), std::min<size_t>(available, declared));
        return true;
    }
    // Bounds the reserve below, whose size comes from the file. A fileSize of 0 refuses any memo
    // that is neither inline nor empty.
    if (declared > fileSize) {
        error = "memo longer than the file";
        return false;
    }
    // A pointer holds the page in its upper 24 bits and the row in the low 8: 0x1203 is row 3 of
    // page 0x12. `data` points into the page reader's buffer, which the next read may overwrite,
    // so callers copy from it first.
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
    // A chain that returns to a record holding nothing but its pointer would add no bytes and
    // never end.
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
        // The first four bytes are the next pointer. The last record may be longer than needed, so
        // the copy stops at the declared length, and the pointer it holds is not followed.
        const size_t take = std::min<size_t>(length - 4, declared - bytes.size());
        bytes.append(reinterpret_cast<const char*>(data + 4), take);
        pointer = next;
    }
    return true;
}
