/*
 * Stores query results as one text buffer per column, with end offsets and NULL flags beside it.
 * The append methods extend all three together, and a value's index in them is its row, so every
 * column must get one value per row. Reorder and KeepColumns then reshape the finished set.
 */
#include "platform/jet/rowset.h"

#include "platform/errors/exception.h"

#include <cstring>

TRowSet::TRowSet(int columns) : FColumns(size_t(columns)) {}

// Only checks, and enlarges nothing. Keeping the total within KMaxColumnChars is what lets an
// offset fit in 32 bits.
void TRowSet::Grow(TColumn& c, size_t units) {
    if (units > KMaxColumnChars - c.Chars.size())
        throw Exception(QStringLiteral("The result is too large: a column holds more than 4 G characters"));
}

void TRowSet::Append(int column, QStringView value) {
    TColumn& c = FColumns[column];
    Grow(c, size_t(value.size()));
    c.Chars.append(reinterpret_cast<const char16_t*>(value.utf16()), size_t(value.size()));
    c.End.push_back(uint32_t(c.Chars.size()));
    c.Null.push_back(0);
}

// Repeats the last offset: "ab" followed by NULL gives End {0, 2, 2}, and only the flag tells it
// from an empty text.
void TRowSet::AppendNull(int column) {
    TColumn& c = FColumns[column];
    c.End.push_back(uint32_t(c.Chars.size()));
    c.Null.push_back(1);
}

bool TRowSet::AppendUtf16Le(int column, const char* bytes, size_t byteCount) {
    if (byteCount % 2) return false;
    TColumn& c = FColumns[column];
    const size_t units = byteCount / 2;
    if (units > KMaxColumnChars - c.Chars.size()) return false;
    const size_t at = c.Chars.size();
    c.Chars.resize(at + units);
    char16_t* out = c.Chars.data() + at;
    // The program runs on little-endian machines only, so the bytes are the units as they stand.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
    std::memcpy(out, bytes, byteCount);
    // Accepts a high surrogate only with a low one right after it: D83D DE00 passes, either half
    // alone does not.
    for (size_t i = 0; i < units; ++i) {
        const char16_t u = out[i];
        if (u < 0xD800 || u > 0xDFFF) continue;
        if (u <= 0xDBFF && i + 1 < units && out[i + 1] >= 0xDC00 && out[i + 1] <= 0xDFFF) {
            ++i;
            continue;
        }
        // Takes the copied text back; the offset and the flag are not yet added, so the column is
        // as before.
        c.Chars.resize(at);
        return false;
    }
    c.End.push_back(uint32_t(c.Chars.size()));
    c.Null.push_back(0);
    return true;
}

// Missing values become NULL and surplus ones are ignored.
void TRowSet::AppendRow(const QStringList& values) {
    for (int i = 0; i < ColumnCount(); ++i) {
        if (i < values.size() && !values[i].isNull())
            Append(i, values[i]);
        else
            AppendNull(i);
    }
}

// Each entry names the old row that moves to that place: {2, 0, 1} puts the third row first.
void TRowSet::Reorder(const std::vector<int>& order) {
    for (TColumn& c : FColumns) {
        TColumn sorted;
        sorted.Chars.reserve(c.Chars.size());
        sorted.End.reserve(c.End.size());
        sorted.Null.reserve(c.Null.size());
        for (int row : order) {
            const size_t start = c.End[row];
            sorted.Chars.append(c.Chars, start, c.End[row + 1] - start);
            sorted.End.push_back(uint32_t(sorted.Chars.size()));
            sorted.Null.push_back(c.Null[row]);
        }
        c = std::move(sorted);
    }
}

void TRowSet::KeepColumns(int count) {
    if (count < ColumnCount()) FColumns.resize(size_t(count));
}
