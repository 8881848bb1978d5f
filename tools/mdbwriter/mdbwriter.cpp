#include "mdbwriter/mdbwriter.h"
#include "common/atomicwrite.h"

#include "platform/errors/exception.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr int KPageSize = 4096;
constexpr int KDataHeader = 14;      // type, 1, free space, owner, write stamp, row count
constexpr int KMaxRowsPerPage = 255; // a row pointer's row number is one byte
constexpr int KMaxRowSize = KPageSize - KDataHeader - 2;
constexpr int KMapRowSize = 69; // type byte + start page + 64-byte bitmap, or type + 17 pointers
constexpr int KInlineMapPages = 64 * 8;
constexpr int KMapPageBits = (KPageSize - 4) * 8; // pages covered by one usage-map page
constexpr int KMapPagePointers = (KMapRowSize - 1) / 4;
constexpr int KLongValueChunk = 4072;      // data bytes of one record of a long-value chain
constexpr int KMaxInlineLongValue = 64;    // longer memos go to long-value pages
constexpr int KMaxCompressedMemo = 1024;   // characters; longer memos are never compressed
constexpr qint64 KMaxLongValue = 0xFFFFFF; // byte length the readers' chain walk accepts
constexpr int KMaxPages = 0x80000;         // 2 GB, the format's limit
constexpr quint32 KTableTag = 1625;        // structure tag Access puts in every table definition
constexpr quint32 KContainerRoot = 0x0F000000;
constexpr quint32 KSystemFlag = 0x80000000;
constexpr quint16 KGeneralSortOrder = 0x0409;
constexpr quint16 KCodePageGbk = 936;
constexpr double KCreationDate = 36526.0; // 2000-01-01: fixed, so equal input gives an equal file

// Column type codes and flags of the table definition.
enum : quint8 {
    ColInteger = 0x03,
    ColLong = 0x04,
    ColDateTime = 0x08,
    ColBinary = 0x09,
    ColText = 0x0A,
    ColOle = 0x0B,
    ColMemo = 0x0C
};
enum : quint8 { FlagFixed = 0x01, FlagUpdatable = 0x02, FlagHidden = 0x10, FlagSid = 0x20 };
enum : quint8 { ExtCompressed = 0x01 };

void Put16(QByteArray& b, int at, quint16 v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}
void Put32(QByteArray& b, int at, quint32 v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}
void Put64(QByteArray& b, int at, quint64 v) {
    for (int i = 0; i < 8; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}
quint16 Get16(const QByteArray& b, int at) {
    return quint8(b[at]) | quint16(quint8(b[at + 1]) << 8);
}
void Append16(QByteArray& b, quint16 v) {
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}
void Append32(QByteArray& b, quint32 v) {
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}
QByteArray Ucs2(const QString& s) {
    QByteArray b;
    b.reserve(s.size() * 2);
    for (QChar c : s)
        Append16(b, c.unicode());
    return b;
}
quint32 RowPointer(int page, int row) {
    return (quint32(page) << 8) | quint32(row);
}

// The masked part of the database definition page is XORed with RC4 under a fixed key.
void Rc4Mask(char* data, int length) {
    const quint8 key[4] = {0xC7, 0xDA, 0x39, 0x6B};
    quint8 s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = quint8(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % 4]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    for (int n = 0, i = 0, j = 0; n < length; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        data[n] = char(quint8(data[n]) ^ s[(s[i] + s[j]) & 0xFF]);
    }
}

// Jet 4 text is UCS-2: a character beyond it (a surrogate pair) reads back as "??" and a NUL cuts
// the text short, so neither is stored.
void CheckUcs2(const QString& s) {
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c.unicode() == 0) throw Exception(QStringLiteral("the text holds a NUL character"));
        if (c.isSurrogate()) {
            const bool pair = c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate();
            const uint u = pair ? QChar::surrogateToUcs4(c, s[i + 1]) : c.unicode();
            throw Exception(QStringLiteral("the text holds U+%1, a character outside UCS-2")
                                .arg(QString::number(u, 16).toUpper()));
        }
    }
}

// Text as Access stores it: plain UCS-2, or Unicode compression (FF FE, then one byte per character
// of U+0001..U+00FF and two per other character, a zero byte switching between the two) when the
// column allows it and that is shorter. A character whose low byte is zero would read as a switch, so
// a string holding one is never compressed.
QByteArray EncodeText(const QString& s, bool compress) {
    CheckUcs2(s);
    QByteArray plain = Ucs2(s);
    bool compressible = compress;
    for (QChar c : s)
        if ((c.unicode() & 0xFF) == 0) compressible = false;
    if (compressible) {
        QByteArray packed("\xFF\xFE", 2);
        bool oneByte = true;
        for (QChar c : s) {
            const quint16 u = c.unicode();
            if ((u < 0x100) != oneByte) {
                packed.append('\0');
                oneByte = !oneByte;
            }
            if (oneByte)
                packed.append(char(u));
            else
                Append16(packed, u);
        }
        // A plain string beginning with U+FEFF would itself read as compressed.
        if (packed.size() < plain.size() || s.startsWith(QChar(0xFEFF))) return packed;
    }
    if (s.startsWith(QChar(0xFEFF)))
        throw Exception(QStringLiteral("text beginning with U+FEFF cannot be stored in this form"));
    return plain;
}

struct TColDef {
    QString Name;
    int Num = 0; // position in the row: values, null mask; the definition may list columns in another order
    quint8 Type = ColText;
    int Size = 0; // bytes: the fixed width, or the most a Text or Binary value takes
    bool Fixed = false;
    bool Compressed = false;
    quint8 Flags = FlagUpdatable;
    int FixedOffset = 0;
    int VarIndex = 0;
};

struct TTableDef {
    QString Name;
    bool System = false;
    QList<TColDef> Cols;
    const QList<QList<QVariant>>* Rows = nullptr;
    int FixedSize = 0;
    int VarCount = 0;
    int TdefPage = 0;
    std::vector<int> DataPages;
};

class TWriter {
public:
    QByteArray Build(QList<TTableDef>& tables);

private:
    std::vector<QByteArray> Pages;
    int LongValuePage = -1;
    int MapPage = 1;

    int NewPage(quint8 type, quint32 owner);
    static bool RowFits(const QByteArray& page, int size);
    static int AddRow(QByteArray& page, const QByteArray& row);
    quint32 AddLongValue(const QByteArray& record);
    quint32 AddMapRow(const QByteArray& row);
    QByteArray LongValue(const QByteArray& data);
    QByteArray EncodeRow(const TTableDef& t, const QList<QVariant>& values, qint64 rowIndex);
    QByteArray OwnedPagesMap(const std::vector<int>& pages);
    QByteArray TableDefinition(const TTableDef& t, quint32 usedMap, quint32 freeMap);
    QByteArray HeaderPage();
};

int TWriter::NewPage(quint8 type, quint32 owner) {
    if (int(Pages.size()) >= KMaxPages) throw Exception(QStringLiteral("The database would exceed 2 GB"));
    QByteArray page(KPageSize, '\0');
    page[0] = char(type);
    page[1] = 0x01;
    if (type == 0x01) {
        Put16(page, 2, KPageSize - KDataHeader);
        Put32(page, 4, owner);
    }
    Pages.push_back(page);
    return int(Pages.size()) - 1;
}

// Rows fill a page from its end downwards, each row running up to the start of the one before it.
bool TWriter::RowFits(const QByteArray& page, int size) {
    const int rows = Get16(page, 12);
    const int low = rows ? Get16(page, KDataHeader + 2 * (rows - 1)) : KPageSize;
    return rows < KMaxRowsPerPage && low - size >= KDataHeader + 2 * (rows + 1);
}

int TWriter::AddRow(QByteArray& page, const QByteArray& row) {
    const int rows = Get16(page, 12);
    const int low = (rows ? Get16(page, KDataHeader + 2 * (rows - 1)) : KPageSize) - int(row.size());
    std::memcpy(page.data() + low, row.constData(), size_t(row.size()));
    Put16(page, KDataHeader + 2 * rows, quint16(low));
    Put16(page, 12, quint16(rows + 1));
    Put16(page, 2, quint16(low - KDataHeader - 2 * (rows + 1)));
    return rows;
}

quint32 TWriter::AddLongValue(const QByteArray& record) {
    if (LongValuePage < 0 || !RowFits(Pages[size_t(LongValuePage)], int(record.size())))
        LongValuePage = NewPage(0x01, 0x4C41564C); // "LVAL" in place of an owning table
    return RowPointer(LongValuePage, AddRow(Pages[size_t(LongValuePage)], record));
}

quint32 TWriter::AddMapRow(const QByteArray& row) {
    if (!RowFits(Pages[size_t(MapPage)], int(row.size()))) MapPage = NewPage(0x01, 0);
    return RowPointer(MapPage, AddRow(Pages[size_t(MapPage)], row));
}

// The 12-byte head of a memo or OLE value, with the value itself when it is short.
QByteArray TWriter::LongValue(const QByteArray& data) {
    QByteArray head;
    const quint32 length = quint32(data.size());
    if (data.size() <= KMaxInlineLongValue) {
        Append32(head, length | 0x80000000u);
        Append32(head, 0);
        Append32(head, 0);
        return head + data;
    }
    if (data.size() <= KLongValueChunk) {
        Append32(head, length | 0x40000000u);
        Append32(head, AddLongValue(data));
    } else {
        // A chain: each record holds the pointer to the next and a chunk. Writing the last chunk
        // first makes every next pointer known when its record is written.
        quint32 next = 0;
        for (qsizetype at = (data.size() - 1) / KLongValueChunk * KLongValueChunk; at >= 0;
             at -= KLongValueChunk) {
            QByteArray record;
            Append32(record, next);
            record += data.mid(at, KLongValueChunk);
            next = AddLongValue(record);
        }
        Append32(head, length);
        Append32(head, next);
    }
    Append32(head, 0);
    return head;
}

QString Where(const TTableDef& t, qint64 row, const TColDef& c) {
    return QStringLiteral("Table %1, row %2, column %3: ").arg(t.Name).arg(row + 1).arg(c.Name);
}

qint64 ToInteger(const QVariant& v, bool& ok) {
    const int id = v.metaType().id();
    if (id == QMetaType::Double || id == QMetaType::Float) {
        const double d = v.toDouble();
        ok = std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e18;
        return ok ? qint64(d) : 0;
    }
    return v.toLongLong(&ok);
}

// Row layout: column count, fixed columns at their offsets, variable data, its end offset, the
// variable columns' offsets in reverse order, their count, and last the null mask (1 = not null).
QByteArray TWriter::EncodeRow(const TTableDef& t, const QList<QVariant>& values, qint64 rowIndex) {
    if (values.size() != t.Cols.size())
        throw Exception(QStringLiteral("Table %1, row %2: %3 values for %4 columns")
                            .arg(t.Name)
                            .arg(rowIndex + 1)
                            .arg(values.size())
                            .arg(t.Cols.size()));
    QByteArray row(2 + t.FixedSize, '\0');
    Put16(row, 0, quint16(t.Cols.size()));
    QByteArray mask((t.Cols.size() + 7) / 8, '\0');
    std::vector<quint16> varStart(size_t(t.VarCount) + 1);
    QList<QByteArray> varData(t.VarCount);

    for (int i = 0; i < t.Cols.size(); ++i) {
        const TColDef& c = t.Cols[i];
        const QVariant& v = values[c.Num];
        if (v.isNull()) continue;
        mask[c.Num / 8] = char(quint8(mask[c.Num / 8]) | (1 << (c.Num % 8)));
        QByteArray bytes;
        switch (c.Type) {
        case ColLong:
        case ColInteger: {
            bool ok = false;
            const qint64 n = ToInteger(v, ok);
            const qint64 lo = c.Type == ColLong ? std::numeric_limits<qint32>::min() : -32768;
            const qint64 hi = c.Type == ColLong ? std::numeric_limits<qint32>::max() : 32767;
            if (!ok || n < lo || n > hi)
                throw Exception(Where(t, rowIndex, c) +
                                QStringLiteral("'%1' is not %2 value")
                                    .arg(v.toString(), c.Type == ColLong ? "a Long Integer" : "an Integer"));
            bytes.resize(c.Size);
            for (int b = 0; b < c.Size; ++b)
                bytes[b] = char((quint64(n) >> (8 * b)) & 0xFF);
            break;
        }
        case ColDateTime: {
            const double d = v.toDouble();
            quint64 bits;
            std::memcpy(&bits, &d, sizeof bits);
            bytes.resize(8);
            Put64(bytes, 0, bits);
            break;
        }
        case ColText:
        case ColMemo: {
            if (!v.canConvert<QString>())
                throw Exception(Where(t, rowIndex, c) + QStringLiteral("the value is not text"));
            const QString s = v.toString();
            try {
                if (c.Type == ColText) {
                    if (s.size() > c.Size / 2)
                        throw Exception(QStringLiteral("%1 characters exceed the column's %2")
                                            .arg(s.size())
                                            .arg(c.Size / 2));
                    bytes = EncodeText(s, c.Compressed);
                } else {
                    const QByteArray data = EncodeText(s, c.Compressed && s.size() <= KMaxCompressedMemo);
                    if (data.size() > KMaxLongValue)
                        throw Exception(
                            QStringLiteral("the memo is longer than %1 bytes").arg(KMaxLongValue));
                    bytes = LongValue(data);
                }
            } catch (const Exception& e) {
                throw Exception(Where(t, rowIndex, c) + e.Message());
            }
            break;
        }
        case ColBinary:
        case ColOle:
            bytes = v.toByteArray();
            if (c.Type == ColBinary) {
                if (bytes.size() > c.Size)
                    throw Exception(Where(t, rowIndex, c) + QStringLiteral("the value is too long"));
            } else {
                bytes = LongValue(bytes);
            }
            break;
        }
        if (c.Fixed)
            std::memcpy(row.data() + 2 + c.FixedOffset, bytes.constData(), size_t(c.Size));
        else
            varData[c.VarIndex] = bytes;
    }

    if (t.VarCount > 0) {
        for (int k = 0; k < t.VarCount; ++k) {
            varStart[size_t(k)] = quint16(row.size());
            row += varData[k];
            if (row.size() > KMaxRowSize) break; // reported below
        }
        varStart[size_t(t.VarCount)] = quint16(row.size());
        for (int k = t.VarCount; k >= 0; --k)
            Append16(row, varStart[size_t(k)]);
        Append16(row, quint16(t.VarCount));
    }
    row += mask;
    if (row.size() > KMaxRowSize)
        throw Exception(QStringLiteral("Table %1, row %2: the row takes %3 bytes, more than a page holds")
                            .arg(t.Name)
                            .arg(rowIndex + 1)
                            .arg(row.size()));
    return row;
}

// The map of the pages a table owns: inline (start page and a 512-page bitmap) when they lie close
// together, otherwise pointers to usage-map pages that each cover a fixed stretch of the file.
QByteArray TWriter::OwnedPagesMap(const std::vector<int>& pages) {
    QByteArray map(KMapRowSize, '\0');
    if (pages.empty() || pages.back() - pages.front() < KInlineMapPages) {
        // Access starts its inline maps at page 0; pages further on need a later start.
        const int start = pages.empty() || pages.back() < KInlineMapPages ? 0 : pages.front();
        Put32(map, 1, quint32(start));
        for (int p : pages)
            map[5 + (p - start) / 8] = char(quint8(map[5 + (p - start) / 8]) | (1 << ((p - start) % 8)));
        return map;
    }
    map[0] = 0x01;
    std::vector<int> mapPages(KMapPagePointers, 0);
    for (int p : pages) {
        const int k = p / KMapPageBits, bit = p % KMapPageBits;
        if (k >= KMapPagePointers) throw Exception(QStringLiteral("The database would exceed 2 GB"));
        if (!mapPages[size_t(k)]) {
            mapPages[size_t(k)] = NewPage(0x05, 0);
            Put32(map, 1 + 4 * k, quint32(mapPages[size_t(k)]));
        }
        QByteArray& mp = Pages[size_t(mapPages[size_t(k)])];
        mp[4 + bit / 8] = char(quint8(mp[4 + bit / 8]) | (1 << (bit % 8)));
    }
    return map;
}

QByteArray TWriter::TableDefinition(const TTableDef& t, quint32 usedMap, quint32 freeMap) {
    QByteArray d(63, '\0');
    d[0] = 0x02;
    d[1] = 0x01;
    Put32(d, 12, KTableTag);
    Put32(d, 16, quint32(t.Rows->size()));
    d[24] = 0x01; // autonumbering enabled, as Access sets it
    d[40] = t.System ? 0x53 : 0x4E;
    Put16(d, 41, quint16(t.Cols.size()));
    Put16(d, 43, quint16(t.VarCount));
    Put16(d, 45, quint16(t.Cols.size()));
    Put32(d, 55, usedMap);
    Put32(d, 59, freeMap);
    for (int i = 0; i < t.Cols.size(); ++i) {
        const TColDef& c = t.Cols[i];
        QByteArray e(25, '\0');
        e[0] = char(c.Type);
        Put32(e, 1, KTableTag);
        Put16(e, 5, quint16(c.Num));
        Put16(e, 7, quint16(c.VarIndex));
        Put16(e, 9, quint16(t.System ? 0 : c.Num)); // the column's id; Access leaves it 0 in its own tables
        Put16(e, 11, KGeneralSortOrder);
        e[15] = char(c.Flags | (c.Fixed ? FlagFixed : 0));
        e[16] = char(c.Compressed ? ExtCompressed : 0);
        Put16(e, 21, quint16(c.Fixed ? c.FixedOffset : 0));
        Put16(e, 23, quint16(c.Type == ColMemo || c.Type == ColOle ? 0 : c.Size));
        d += e;
    }
    for (const TColDef& c : t.Cols) {
        const QByteArray name = Ucs2(c.Name);
        Append16(d, quint16(name.size()));
        d += name;
    }
    Append16(d, 0xFFFF); // end of the (empty) list of per-column usage maps
    if (d.size() > KPageSize)
        throw Exception(QStringLiteral("Table %1: the column definitions do not fit one page").arg(t.Name));
    Put16(d, 2, quint16(KPageSize - d.size() - 8));
    Put32(d, 8, quint32(d.size()));
    d.resize(KPageSize, '\0');
    return d;
}

QByteArray TWriter::HeaderPage() {
    QByteArray p(KPageSize, '\0');
    p[1] = 0x01;
    std::memcpy(p.data() + 4, "Standard Jet DB", 15);
    p[0x14] = 0x01; // Jet 4
    Put16(p, 0x3C, KCodePageGbk);
    // 0x3E, the database key, stays 0: not encrypted.
    quint64 dateBits;
    std::memcpy(&dateBits, &KCreationDate, sizeof dateBits);
    Put64(p, 0x72, dateBits);
    // An empty password is stored as the creation date's integer part, repeated.
    for (int at = 0x42; at < 0x42 + 40; at += 4)
        Put32(p, at, quint32(qint32(KCreationDate)));
    Put16(p, 0x6E, KGeneralSortOrder);
    Rc4Mask(p.data() + 0x18, 128);
    return p;
}

QByteArray TWriter::Build(QList<TTableDef>& tables) {
    Pages.push_back(HeaderPage());
    NewPage(0x01, 0);
    // The global map, as Access writes it: every page but the first three marked.
    QByteArray global(KMapRowSize, '\xFF');
    global[0] = 0x00;
    Put32(global, 1, 0);
    global[5] = char(0xF8);
    AddMapRow(global);
    for (TTableDef& t : tables)
        t.TdefPage = NewPage(0x02, 0);

    for (TTableDef& t : tables) {
        int current = -1;
        for (qint64 r = 0; r < t.Rows->size(); ++r) {
            const QByteArray row = EncodeRow(t, t.Rows->at(r), r);
            if (current < 0 || !RowFits(Pages[size_t(current)], int(row.size()))) {
                current = NewPage(0x01, quint32(t.TdefPage));
                t.DataPages.push_back(current);
            }
            AddRow(Pages[size_t(current)], row);
        }
    }
    for (TTableDef& t : tables) {
        const quint32 used = AddMapRow(OwnedPagesMap(t.DataPages));
        // Pages with room for more rows: the last one, where a writer adding rows goes on.
        std::vector<int> room;
        if (!t.DataPages.empty()) room.push_back(t.DataPages.back());
        const quint32 free = AddMapRow(OwnedPagesMap(room));
        Pages[size_t(t.TdefPage)] = TableDefinition(t, used, free);
    }

    QByteArray file;
    file.reserve(qsizetype(Pages.size()) * KPageSize);
    for (const QByteArray& p : Pages)
        file += p;
    return file;
}

TColDef SystemCol(const QString& name, quint8 type, int num) {
    TColDef c;
    c.Name = name;
    c.Num = num;
    c.Type = type;
    c.Size = 510;
    c.Flags = FlagUpdatable | FlagHidden | (name == QLatin1String("Owner") ? FlagSid : 0);
    return c;
}

// Fixed columns get their offsets and variable columns their slots in column-number order. A fixed
// column's slot is the number of variable columns before it, as Access records it.
void Layout(TTableDef& t) {
    QList<TColDef*> byNum;
    for (TColDef& c : t.Cols)
        byNum << &c;
    std::sort(byNum.begin(), byNum.end(), [](const TColDef* a, const TColDef* b) { return a->Num < b->Num; });
    for (TColDef* c : byNum) {
        c->Fixed = c->Type == ColLong || c->Type == ColInteger || c->Type == ColDateTime;
        c->VarIndex = t.VarCount;
        if (c->Fixed) {
            c->Size = c->Type == ColLong ? 4 : c->Type == ColInteger ? 2 : 8;
            c->FixedOffset = t.FixedSize;
            t.FixedSize += c->Size;
        } else {
            ++t.VarCount;
        }
    }
}

// Access's rules for the names of tables and columns.
void CheckName(const QString& name, const QString& what) {
    if (name.trimmed().isEmpty()) throw Exception(QStringLiteral("%1 has no name").arg(what));
    if (name.size() > 64)
        throw Exception(QStringLiteral("%1 name '%2' is longer than 64 characters").arg(what, name));
    if (name.startsWith(' '))
        throw Exception(QStringLiteral("%1 name '%2' begins with a blank").arg(what, name));
    for (QChar c : name)
        if (c.unicode() < 0x20 || QStringLiteral(".!`[]").contains(c))
            throw Exception(QStringLiteral("%1 name '%2' holds a character Access does not allow in names: "
                                           "control characters, . ! ` [ ]")
                                .arg(what, name));
    try {
        CheckUcs2(name);
    } catch (const Exception& e) {
        throw Exception(QStringLiteral("%1 name '%2': %3").arg(what, name, e.Message()));
    }
}

// The property block of the database object: AccessVersion "08.50" marks an Access 2000 file.
QByteArray DatabaseProperties() {
    QByteArray names;
    const QByteArray name = Ucs2(QStringLiteral("AccessVersion"));
    Append16(names, quint16(name.size()));
    names += name;
    QByteArray values;
    Append32(values, 6); // the block's own name: none
    Append16(values, 0);
    const QByteArray version = Ucs2(QStringLiteral("08.50"));
    Append16(values, quint16(8 + version.size()));
    values.append('\0');          // flags
    values.append(char(ColText)); // value type
    Append16(values, 0);          // index of the name
    Append16(values, quint16(version.size()));
    values += version;
    QByteArray block("MR2", 4);
    Append32(block, quint32(6 + names.size()));
    Append16(block, 0x0080);
    block += names;
    Append32(block, quint32(6 + values.size()));
    Append16(block, 0x0000);
    block += values;
    return block;
}

} // namespace

void WriteMdb(const QString& path, const QList<TMdbTable>& tables) {
    QList<TTableDef> defs;
    TTableDef catalogue;
    catalogue.Name = QStringLiteral("MSysObjects");
    catalogue.System = true;
    // The columns of Access's own catalogue, numbered as Access numbers them and listed, as Access
    // lists them, in name order.
    const QList<std::pair<const char*, quint8>> catalogueCols = {{"Id", ColLong},
                                                                 {"ParentId", ColLong},
                                                                 {"Name", ColText},
                                                                 {"Type", ColInteger},
                                                                 {"DateCreate", ColDateTime},
                                                                 {"DateUpdate", ColDateTime},
                                                                 {"Owner", ColBinary},
                                                                 {"Flags", ColLong},
                                                                 {"Database", ColMemo},
                                                                 {"Connect", ColMemo},
                                                                 {"ForeignName", ColText},
                                                                 {"RmtInfoShort", ColBinary},
                                                                 {"RmtInfoLong", ColOle},
                                                                 {"Lv", ColOle},
                                                                 {"LvProp", ColOle},
                                                                 {"LvModule", ColOle},
                                                                 {"LvExtra", ColOle}};
    for (int i = 0; i < catalogueCols.size(); ++i)
        catalogue.Cols << SystemCol(QString::fromLatin1(catalogueCols[i].first), catalogueCols[i].second, i);
    std::sort(catalogue.Cols.begin(), catalogue.Cols.end(),
              [](const TColDef& a, const TColDef& b) { return a.Name < b.Name; });
    Layout(catalogue);
    defs << catalogue;

    QSet<QString> tableNames{QStringLiteral("msysobjects")};
    for (const TMdbTable& table : tables) {
        CheckName(table.Name, QStringLiteral("A table"));
        if (tableNames.contains(table.Name.toLower()))
            throw Exception(QStringLiteral("Table name '%1' is used twice").arg(table.Name));
        tableNames.insert(table.Name.toLower());
        if (table.Columns.isEmpty())
            throw Exception(QStringLiteral("Table %1 has no columns").arg(table.Name));
        if (table.Columns.size() > 255)
            throw Exception(QStringLiteral("Table %1 has more than 255 columns").arg(table.Name));
        TTableDef t;
        t.Name = table.Name;
        t.Rows = &table.Rows;
        QSet<QString> colNames;
        for (const TMdbColumn& col : table.Columns) {
            CheckName(col.Name, QStringLiteral("A column of table %1").arg(table.Name));
            if (colNames.contains(col.Name.toLower()))
                throw Exception(
                    QStringLiteral("Table %1: column name '%2' is used twice").arg(table.Name, col.Name));
            colNames.insert(col.Name.toLower());
            TColDef c;
            c.Name = col.Name;
            c.Num = int(t.Cols.size());
            switch (col.Type) {
            case TMdbType::Long:
                c.Type = ColLong;
                break;
            case TMdbType::Integer:
                c.Type = ColInteger;
                break;
            case TMdbType::Memo:
                c.Type = ColMemo;
                c.Compressed = true;
                break;
            case TMdbType::Text:
                if (col.Length < 1 || col.Length > 255)
                    throw Exception(QStringLiteral("Table %1: column %2 has length %3 (1 to 255 allowed)")
                                        .arg(table.Name, col.Name)
                                        .arg(col.Length));
                c.Type = ColText;
                c.Size = 2 * col.Length; // stored in bytes
                c.Compressed = true;
                break;
            }
            t.Cols << c;
        }
        Layout(t);
        defs << t;
    }

    // Catalogue rows: the containers, the database object and one row per table, each table's Id
    // being its definition page (pages 2, 3, ... in table order).
    QList<QList<QVariant>> objects;
    auto object = [&](quint32 id, quint32 parent, const QString& name, int type, quint32 flags,
                      const QVariant& props = {}) {
        QList<QVariant> row(catalogue.Cols.size());
        row[0] = qint32(id);
        row[1] = qint32(parent);
        row[2] = name;
        row[3] = type;
        row[4] = row[5] = KCreationDate;
        row[7] = qint32(flags);
        row[14] = props;
        objects << row;
    };
    const quint32 tablesId = KContainerRoot + 1, databasesId = KContainerRoot + 2;
    object(tablesId, KContainerRoot, QStringLiteral("Tables"), 3, KSystemFlag);
    object(databasesId, KContainerRoot, QStringLiteral("Databases"), 3, KSystemFlag);
    object(KContainerRoot + 3, KContainerRoot, QStringLiteral("Relationships"), 3, KSystemFlag);
    object(0x10000000, databasesId, QStringLiteral("MSysDb"), 2, KSystemFlag, DatabaseProperties());
    object(2, tablesId, QStringLiteral("MSysObjects"), 1, KSystemFlag);
    for (int i = 1; i < defs.size(); ++i)
        object(quint32(2 + i), tablesId, defs[i].Name, 1, 0);
    defs[0].Rows = &objects;

    TWriter writer;
    const QByteArray bytes = writer.Build(defs);

    WriteFileAtomically(path, bytes);
}

TMdbTable CatalogueTable(const QList<QList<QVariant>>& rows) {
    TMdbTable t;
    t.Name = QStringLiteral("中药库");
    t.Columns = {{"id", TMdbType::Long, 0},  {"dl", TMdbType::Text, 50},   {"xl", TMdbType::Text, 50},
                 {"ym", TMdbType::Text, 50}, {"bh", TMdbType::Integer, 0}, {"ld", TMdbType::Text, 100},
                 {"wm", TMdbType::Text, 50}, {"tm", TMdbType::Text, 50}};
    // A text longer than its column widens it, up to Access's 255 characters, and a longer one
    // makes the column a memo: a catalogue from another source may hold longer names.
    for (int c = 0; c < t.Columns.size(); ++c) {
        TMdbColumn& col = t.Columns[c];
        if (col.Type != TMdbType::Text) continue;
        qsizetype longest = 0;
        for (const auto& row : rows)
            if (c < row.size() && row[c].canConvert<QString>())
                longest = std::max(longest, row[c].toString().size());
        if (longest > 255)
            col.Type = TMdbType::Memo;
        else if (longest > col.Length)
            col.Length = int(longest);
    }
    t.Rows = rows;
    return t;
}

void WriteCatalogueMdb(const QString& path, const QList<QList<QVariant>>& rows) {
    WriteMdb(path, {CatalogueTable(rows)});
}
