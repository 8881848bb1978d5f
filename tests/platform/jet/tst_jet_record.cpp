// The reader's own decoding of record values: text in both file formats, and memo values over
// their long-value records, damaged ones included.
#include "platform/jet/reader/jetrecord.h"

#include <QTest>
#include <map>

namespace {
// Each int is narrowed to one byte, so values above 0x7F and zero bytes can be listed freely; a
// string literal would end at its first zero.
QByteArray Bytes(std::initializer_list<int> b) {
    QByteArray a;
    for (int x : b)
        a += char(x);
    return a;
}

// Runs the decoder in one of its two modes: true means two-byte or compressed text, false means
// GBK. Lengths are passed explicitly both ways, so no terminator is needed.
QString Decode(bool jet4, const QByteArray& raw) {
    TJetFormat f;
    f.Jet4 = jet4;
    const std::u16string s =
        DecodeJetText(f, reinterpret_cast<const uchar*>(raw.constData()), size_t(raw.size()));
    return QString::fromUtf16(s.data(), qsizetype(s.size()));
}

// Little-endian, overwriting in place: 3000 is 0x0BB8 and is stored as B8 0B. The array must
// already reach at + 2 bytes.
void Put16(QByteArray& a, int at, int v) {
    a[at] = char(v);
    a[at + 1] = char(v >> 8);
}
void Put32(QByteArray& a, int at, quint32 v) {
    for (int i = 0; i < 4; ++i)
        a[at + i] = char(v >> (8 * i));
}

// A Jet 4 data page holding the given rows, laid out from the end of the page downwards.
QByteArray Page(const QList<QByteArray>& rows) {
    // Rows "abc" and "de" start at 4096 - 3 = 4093 and 4093 - 2 = 4091. No length is stored: a row
    // ends where the one before it starts, and row 0 ends with the page.
    QByteArray page(4096, '\0');
    page[0] = 1;
    Put16(page, 12, int(rows.size()));
    int end = 4096;
    for (int i = 0; i < rows.size(); ++i) {
        const int start = end - int(rows[i].size());
        page.replace(start, rows[i].size(), rows[i]);
        Put16(page, 14 + 2 * i, start);
        end = start;
    }
    return page;
}

// The row takes the low byte and the page the bits above it, so the row must stay below 256. Page
// 2, row 1 is 0x201, stored as 01 02 00 00.
QByteArray Pointer(quint32 page, quint32 row) {
    QByteArray p(4, '\0');
    Put32(p, 0, page << 8 | row);
    return p;
}

// The word carries the length in its low bits and the storage kind in the top two: 0x80000005 is
// five bytes inline, 0x40000004 four bytes in one record, and no flag means a chain. The last four
// bytes stay zero.
QByteArray MemoHeader(quint32 word, quint32 pointer) {
    QByteArray h(12, '\0');
    Put32(h, 0, word);
    Put32(h, 4, pointer);
    return h;
}
} // namespace

class TestRecord : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void text_data() {
        QTest::addColumn<bool>("jet4");
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("text");
        QTest::newRow("UCS-2") << true << Bytes({0x2D, 0x4E, 0x6F, 0x83}) << QString::fromUtf8("中药");
        QTest::newRow("UCS-2, odd byte dropped") << true << Bytes({0x41, 0, 0x42}) << "A";
        QTest::newRow("compressed ASCII") << true << Bytes({0xFF, 0xFE, 'R', 'a', 'd', 'i', 'x'}) << "Radix";
        // After FF FE each byte is one character until a zero byte switches to two-byte units, and
        // the next zero switches back: 'A', then 2D 4E as U+4E2D, then 'B'.
        QTest::newRow("compressed, toggled")
            << true << Bytes({0xFF, 0xFE, 'A', 0, 0x2D, 0x4E, 0, 'B'}) << QString::fromUtf8("A中B");
        QTest::newRow("compressed, half a character at the end")
            << true << Bytes({0xFF, 0xFE, 'A', 0, 0x2D}) << "A";
        QTest::newRow("compressed, Latin-1 range")
            << true << Bytes({0xFF, 0xFE, 0xE9}) << QString::fromUtf8("é");
        QTest::newRow("surrogate pair") << true << Bytes({0x3D, 0xD8, 0x00, 0xDE}) << QString::fromUtf8("😀");
        // The high half D83D has no partner, so it alone is replaced and the following 'A' must
        // survive.
        QTest::newRow("lone surrogate")
            << true << Bytes({0x3D, 0xD8, 0x41, 0}) << QString::fromUtf8("\uFFFDA");
        QTest::newRow("only FF FE") << true << Bytes({0xFF, 0xFE}) << "";
        QTest::newRow("GBK") << false << Bytes({0xD6, 0xD0, 0xD2, 0xA9, 0xBF, 0xE2})
                             << QString::fromUtf8("中药库");
        QTest::newRow("GBK with ASCII")
            << false << Bytes({'A', 0xC8, 0xCB, 0xB2, 0xCE, '1'}) << QString::fromUtf8("A人参1");
        // 0x40 alone would be '@'. After a lead byte it belongs to the pair and must not be split
        // off as ASCII.
        QTest::newRow("GBK trail byte in ASCII range")
            << false << Bytes({0x81, 0x40}) << QString::fromUtf8("丂");
        QTest::newRow("GBK cut short") << false << Bytes({'x', 0xD6}) << "x?";
        // 0xFF cannot lead a pair, so it uses up one byte only and 'a' is still read.
        QTest::newRow("GBK invalid pair") << false << Bytes({0xFF, 'a'}) << "?a";
        QTest::newRow("code page 936 euro") << false << Bytes({0x80}) << QString::fromUtf8("€");
    }
    void text() {
        QFETCH(bool, jet4);
        QFETCH(QByteArray, raw);
        QFETCH(QString, text);
        QCOMPARE(Decode(jet4, raw), text);
    }

    void utf8_data() {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("text");
        QTest::newRow("ASCII") << QByteArray("12.5") << "12.5";
        QTest::newRow("three bytes") << QByteArray("\xE4\xB8\xAD") << QString::fromUtf8("中");
        QTest::newRow("four bytes") << QByteArray("\xF0\x9F\x98\x80") << QString::fromUtf8("😀");
        QTest::newRow("overlong") << QByteArray("\xC0\xAF") << QString::fromUtf8("\uFFFD\uFFFD");
        // These three bytes would encode U+D800, which UTF-8 forbids. Every rejected byte gets its
        // own U+FFFD, and decoding picks up again at 'x'.
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80x") << QString::fromUtf8("\uFFFD\uFFFD\uFFFDx");
        QTest::newRow("cut short") << QByteArray("a\xE4\xB8") << QString::fromUtf8("a\uFFFD\uFFFD");
    }
    void utf8() {
        QFETCH(QByteArray, raw);
        QFETCH(QString, text);
        const std::u16string s = Utf8ToUtf16(raw.constData(), size_t(raw.size()));
        QCOMPARE(QString::fromUtf16(s.data(), qsizetype(s.size())), text);
    }

    void memo_data() {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QByteArray>("expected"); // "ERROR" for a damaged value
        QTest::newRow("inline") << MemoHeader(0x80000005, 0) + "abcde" << QByteArray("abcde");
        QTest::newRow("single record") << MemoHeader(0x40000004, 2 << 8 | 1) << QByteArray("row1");
        // Row 2 of page 2 gives "hello " (6 bytes) and leads to page 3, whose row holds "world!!"
        // (7). The 13 bytes are cut to the stated 12, which drops the last '!'.
        QTest::newRow("chain over two pages") << MemoHeader(12, 2 << 8 | 2) << QByteArray("hello world!");
        // Twenty passes over the five bytes of "again" would supply the 100 wanted, so reaching
        // the length is no proof of a sound chain.
        QTest::newRow("chain loops") << MemoHeader(100, 4 << 8 | 0) << QByteArray("ERROR");
        // The chain holds only 6 + 7 = 13 bytes before its zero pointer, short of the 40 stated.
        QTest::newRow("chain ends early") << MemoHeader(40, 2 << 8 | 2) << QByteArray("ERROR");
        QTest::newRow("missing page") << MemoHeader(0x40000004, 9 << 8 | 0) << QByteArray("ERROR");
        QTest::newRow("missing row") << MemoHeader(0x40000004, 2 << 8 | 7) << QByteArray("ERROR");
        QTest::newRow("record shorter than the length")
            << MemoHeader(0x40000050, 2 << 8 | 1) << QByteArray("ERROR");
        QTest::newRow("unknown flags") << MemoHeader(0xC0000004, 2 << 8 | 1) << QByteArray("ERROR");
        QTest::newRow("longer than the file") << MemoHeader(0x3FFFFFFF, 2 << 8 | 2) << QByteArray("ERROR");
        QTest::newRow("row table past the page") << MemoHeader(0x40000001, 5 << 8 | 0) << QByteArray("ERROR");
        QTest::newRow("header cut short") << QByteArray(8, '\0') << QByteArray("ERROR");
    }
    void memo() {
        QFETCH(QByteArray, field);
        QFETCH(QByteArray, expected);
        std::map<quint32, QByteArray> pages;
        pages[2] = Page({QByteArray("row0"), QByteArray("row1"), Pointer(3, 0) + "hello "});
        pages[3] = Page({Pointer(0, 0) + "world!!"});
        pages[4] = Page({Pointer(4, 0) + "again"}); // points at itself
        // A page whose row table claims rows beyond the page is rejected too.
        QByteArray bad = Page({QByteArray("x")});
        // With 3000 rows the table would need 14 + 2 * 3000 = 6014 bytes, more than the page has.
        Put16(bad, 12, 3000);
        pages[5] = bad;
        TJetFormat f;
        std::string bytes, error;
        const bool ok = ReadMemoBytes(
            f, reinterpret_cast<const uchar*>(field.constData()), size_t(field.size()),
            [&](quint32 p) -> const uchar* {
                // A lookup with find leaves the map unchanged; a missing page comes back as null,
                // which the reader has to turn into an error.
                auto it = pages.find(p);
                return it == pages.end() ? nullptr : reinterpret_cast<const uchar*>(it->second.constData());
            },
            6 * 4096, bytes, error);
        if (expected == "ERROR") {
            QVERIFY(!ok);
            QVERIFY(!error.empty());
        } else {
            QVERIFY2(ok, error.c_str());
            QCOMPARE(QByteArray(bytes.data(), qsizetype(bytes.size())), expected);
        }
    }

    void pageRowBounds() {
        TJetFormat f;
        QByteArray page = Page({QByteArray("abc"), QByteArray("de")});
        size_t start = 0, length = 0;
        QVERIFY(FindPageRow(f, reinterpret_cast<const uchar*>(page.constData()), 1, start, length));
        QCOMPARE(page.mid(qsizetype(start), qsizetype(length)), QByteArray("de"));
        QVERIFY(!FindPageRow(f, reinterpret_cast<const uchar*>(page.constData()), 2, start, length));
        // Offset 16 is the entry of row 1. Two entries fill bytes 14 to 17, so no row can start
        // before 18.
        Put16(page, 16, 10); // row 1 said to start inside the row table
        QVERIFY(!FindPageRow(f, reinterpret_cast<const uchar*>(page.constData()), 1, start, length));
    }
};

QTEST_GUILESS_MAIN(TestRecord)
#include "tst_jet_record.moc"
