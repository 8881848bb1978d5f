#pragma once
// The rows of a query result, stored column by column: each column's text in one buffer with the end
// of every value. A filter then scans one column's memory from start to end instead of chasing a
// string per value, and a result of 100,000 rows costs a few buffers rather than 700,000 strings.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <string>
#include <vector>

class TRowSet {
public:
    explicit TRowSet(int columns = 0);

    int ColumnCount() const { return int(FColumns.size()); }
    int RowCount() const { return FColumns.empty() ? 0 : int(FColumns[0].End.size()) - 1; }

    // Rows are appended value by value, each row's columns in order. A column holds at most
    // KMaxColumnChars characters in all; Append throws Exception beyond that.
    static constexpr size_t KMaxColumnChars = 0xFFFFFFFFu;
    void Append(int column, QStringView value);
    void AppendNull(int column);
    // A value as UTF-16LE bytes from the reader; false (nothing appended) unless the length is even
    // and the text well-formed (no lone surrogate).
    bool AppendUtf16Le(int column, const char* bytes, size_t byteCount);
    // A whole row of texts (a null QString is NULL).
    void AppendRow(const QStringList& values);

    bool IsNull(int row, int column) const { return FColumns[column].Null[row] != 0; }
    // NULL reads as the empty text.
    QStringView Value(int row, int column) const {
        const TColumn& c = FColumns[column];
        const uint32_t start = c.End[row];
        return QStringView(c.Chars.data() + start, qsizetype(c.End[row + 1] - start));
    }
    QString Text(int row, int column) const { return Value(row, column).toString(); }

    // Puts the rows in the given order (a permutation of 0 .. RowCount()-1).
    void Reorder(const std::vector<int>& order);
    // Drops the columns from `count` on.
    void KeepColumns(int count);

private:
    struct TColumn {
        std::u16string Chars;
        // Where each value starts, and after the last where it ends: 4 bytes a value keep a column
        // scan's memory small.
        std::vector<uint32_t> End{0};
        std::vector<uint8_t> Null;
    };
    static void Grow(TColumn& c, size_t units);
    std::vector<TColumn> FColumns;
};
