#pragma once
// Decoding of the values the database reader takes from Access records: text in either file format
// and memo (long text) values over their chain of long-value records. Plain C++ without Qt or
// libmdb, shared by the helper process and its tests and fuzz target. Every offset and length read
// from the file is checked against the buffer it points into.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct TJetFormat {
    bool Jet4 = true;
    size_t PageSize = 4096;     // Jet 3: 2048
    size_t RowCountOffset = 12; // Jet 3: 8
};

// Text as stored in a Text or Memo value, to well-formed UTF-16. Jet 4: UCS-2, or Unicode
// compression when it starts with FF FE (a zero byte switches between one- and two-byte characters);
// a lone surrogate becomes U+FFFD. Jet 3: code page 936 (GBK); a byte that does not decode becomes '?'.
std::u16string DecodeJetText(const TJetFormat& format, const unsigned char* data, size_t length);

// UTF-8 as libmdb writes the values it formats itself (numbers, dates), to UTF-16; a byte that does
// not decode becomes U+FFFD.
std::u16string Utf8ToUtf16(const char* data, size_t length);

// Where row `row` of a data page lies: false when the page does not hold such a row or the row's
// bounds are not inside the page.
bool FindPageRow(const TJetFormat& format, const unsigned char* page, unsigned row, size_t& start,
                 size_t& length);

// Returns the page's bytes (PageSize of them), or nullptr when the page cannot be read.
using TPageReader = std::function<const unsigned char*(uint32_t page)>;

// The raw bytes of a memo value from its field in the record (the 12-byte header, followed by the
// data when it is stored inline). Values of any length are read whole. False with `error` set when
// the header or the chain is damaged (unknown flags, a missing page or row, a loop, too short).
bool ReadMemoBytes(const TJetFormat& format, const unsigned char* field, size_t fieldLength,
                   const TPageReader& readPage, uint64_t fileSize, std::string& bytes, std::string& error);
