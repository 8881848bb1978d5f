/*
 * Builds a Windows DLL that holds nothing but named resources of one type, byte by byte, without a
 * linker. BuildResourceModule normalises and sorts the names, has BuildResourceSection lay out the
 * single section, then fills in the headers around it and adds the checksum last. Sizes are worked
 * out before anything is written, since the buffers are allocated once and filled by offset.
 * WriteResourceModule puts the result on disk.
 */
#include "pewriter/pewriter.h"
#include "common/atomicwrite.h"

#include "platform/errors/exception.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>

namespace {
constexpr quint32 KFileAlignment = 0x200;
constexpr quint32 KSectionAlignment = 0x1000;
constexpr quint32 KPeOffset = 0x80;

// Rounds up to a multiple of a: 0x201 becomes 0x400 for 0x200, while 0x200 and 0 stay as they are.
quint32 AlignUp(quint32 v, quint32 a) {
    return (v + a - 1) / a * a;
}

// Little-endian writes at fixed offsets. Bytes must already have its full size, as U16 to U64 and
// Put do not extend it.
class TWriter {
public:
    QByteArray Bytes;
    void U8(quint32 at, quint8 v) { Bytes[at] = char(v); }
    void U16(quint32 at, quint16 v) { qToLittleEndian(v, Bytes.data() + at); }
    void U32(quint32 at, quint32 v) { qToLittleEndian(v, Bytes.data() + at); }
    void U64(quint32 at, quint64 v) { qToLittleEndian(v, Bytes.data() + at); }
    void Put(quint32 at, const QByteArray& b) { std::copy(b.begin(), b.end(), Bytes.begin() + at); }
};

// The classic DOS stub: prints that the program needs Windows, then exits.
const unsigned char KDosStub[] = {0x0E, 0x1F, 0xBA, 0x0E, 0x00, 0xB4, 0x09,
                                  0xCD, 0x21, 0xB8, 0x01, 0x4C, 0xCD, 0x21};

// The resource section: root (one type) -> names -> one language each, then the name strings, the
// data entries and the data, as a linker lays it out. Offsets inside are relative to the section,
// data entries hold image addresses.
QByteArray BuildResourceSection(const QString& type, const QList<QPair<QString, QByteArray>>& items,
                                quint16 language, quint32 sectionRva) {
    const quint32 n = quint32(items.size());
    // Each directory takes 16 bytes plus 8 for each entry. With two items the type directory is at
    // 24, the language directories start at 24 + 16 + 16 = 56 and the strings at 56 + 48 = 104.
    const quint32 rootAt = 0, typeAt = 16 + 8, langsAt = typeAt + 16 + 8 * n;
    const quint32 stringsAt = langsAt + n * (16 + 8);
    // A string is a 16-bit length followed by UTF-16 units, with no terminator.
    quint32 stringsSize = 2 + 2 * quint32(type.size());
    for (const auto& it : items)
        stringsSize += 2 + 2 * quint32(it.first.size());
    const quint32 entriesAt = AlignUp(stringsAt + stringsSize, 8);
    quint32 dataAt = entriesAt + 16 * n;
    quint32 end = dataAt;
    // Must follow the same steps as the writing loop below, aligning to 8 before each item;
    // otherwise the last Put would run past the buffer.
    for (const auto& it : items)
        end = AlignUp(end, 8) + quint32(it.second.size());

    TWriter w;
    w.Bytes = QByteArray(qsizetype(end), '\0');
    auto directory = [&](quint32 at, quint16 named, quint16 ids) {
        w.U16(at + 12, named);
        w.U16(at + 14, ids);
    };
    quint32 str = stringsAt;
    // Writes at the cursor str, moves it on and returns where the string began, for use in a
    // directory entry.
    auto string = [&](const QString& s) {
        const quint32 at = str;
        w.U16(at, quint16(s.size()));
        for (qsizetype i = 0; i < s.size(); ++i)
            w.U16(at + 2 + quint32(i) * 2, s[i].unicode());
        str += 2 + 2 * quint32(s.size());
        return at;
    };

    directory(rootAt, 1, 0);
    // The top bit has two meanings: in an entry's first field it marks a name offset instead of a
    // number, in the second a further directory instead of a data entry.
    w.U32(rootAt + 16, 0x80000000u | string(type));
    w.U32(rootAt + 20, 0x80000000u | typeAt);
    directory(typeAt, quint16(n), 0);
    quint32 data = dataAt;
    for (quint32 i = 0; i < n; ++i) {
        const auto& [name, bytes] = items[qsizetype(i)];
        const quint32 langDir = langsAt + i * 24, entry = entriesAt + i * 16;
        w.U32(typeAt + 16 + i * 8, 0x80000000u | string(name));
        w.U32(typeAt + 20 + i * 8, 0x80000000u | langDir);
        directory(langDir, 0, 1);
        // Both fields have the top bit clear: the language is a number, and the entry is a leaf of
        // the tree.
        w.U32(langDir + 16, language);
        w.U32(langDir + 20, entry);
        data = AlignUp(data, 8);
        // Unlike the offsets above, this is an address in the loaded image, so the section's
        // address is added. The other two fields of the entry stay zero.
        w.U32(entry, sectionRva + data);
        w.U32(entry + 4, quint32(bytes.size()));
        w.Put(data, bytes);
        data += quint32(bytes.size());
    }
    return w.Bytes;
}

// The image checksum: 16-bit one's-complement-style sum of the file, checksum field as zero, plus its length.
quint32 Checksum(const QByteArray& file, quint32 checksumAt) {
    quint64 sum = 0;
    for (qsizetype i = 0; i + 1 < file.size(); i += 2) {
        // Skips both halves of the checksum field, so its contents do not affect the result. This
        // works only for an even checksumAt, as i moves in steps of two.
        if (quint32(i) == checksumAt || quint32(i) == checksumAt + 2) continue;
        sum += qFromLittleEndian<quint16>(file.constData() + i);
        // Carries out of the low 16 bits are added back in: 0xFFFF + 2 = 0x10001 becomes 2.
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    if (file.size() % 2) sum += quint8(file.back());
    sum = (sum & 0xFFFF) + (sum >> 16);
    sum = (sum & 0xFFFF) + (sum >> 16);
    return quint32(sum) + quint32(file.size());
}
} // namespace

QByteArray BuildResourceModule(const QList<QPair<QString, QByteArray>>& resources,
                               const TResourceModuleOptions& options) {
    QList<QPair<QString, QByteArray>> items;
    for (const auto& [name, bytes] : resources) {
        if (name.isEmpty()) throw Exception(QStringLiteral("A resource needs a name"));
        // Upper-cased before sorting and comparing, so "Logo" and "LOGO" count as duplicates and
        // are refused.
        items.append({name.toUpper(), bytes});
    }
    // Named entries sorted by their upper-cased names, the order the platform's lookup searches.
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // After the sort equal names are neighbours, so comparing each with the one before finds them
    // all.
    for (qsizetype i = 1; i < items.size(); ++i)
        if (items[i].first == items[i - 1].first)
            throw Exception(QStringLiteral("Duplicate resource name %1").arg(items[i].first));
    const QString type = options.Type.toUpper();
    if (type.isEmpty()) throw Exception(QStringLiteral("A resource type needs a name"));

    const bool plus = options.Pe32Plus;
    // Both sizes include 16 data directories of 8 bytes: 96 + 128 = 224 and 112 + 128 = 240.
    const quint32 optSize = plus ? 240 : 224;
    // Signature and file header take 24 bytes and the one section header 40, so both kinds come to
    // 0x200 after rounding.
    const quint32 headersSize = AlignUp(KPeOffset + 24 + optSize + 40, KFileAlignment);
    const quint32 rsrcRva = KSectionAlignment;
    const QByteArray rsrc = BuildResourceSection(type, items, options.Language, rsrcRva);
    // The section is padded to 0x200 in the file but to 0x1000 in memory: 1500 bytes take 0x600 in
    // the file, and the image size is 0x2000.
    const quint32 rawSize = AlignUp(quint32(rsrc.size()), KFileAlignment);
    const quint32 imageSize = rsrcRva + AlignUp(quint32(rsrc.size()), KSectionAlignment);

    TWriter w;
    // Zero-filled, so header fields not set below are zero, and so is the padding after the
    // section.
    w.Bytes = QByteArray(qsizetype(headersSize + rawSize), '\0');
    // DOS header: "MZ", a minimal real-mode header, and the offset of the PE header.
    w.Put(0, "MZ");
    w.U16(0x02, 0x90);
    w.U16(0x04, 3);
    w.U16(0x08, 4);
    w.U16(0x0C, 0xFFFF);
    w.U16(0x10, 0xB8);
    w.U16(0x18, 0x40);
    w.U32(0x3C, KPeOffset);
    w.Put(0x40, QByteArray(reinterpret_cast<const char*>(KDosStub), sizeof KDosStub));
    // Ends at 64 + 14 + 43 = 121 bytes, short of the PE header at 128; a longer text would be
    // overwritten by it.
    w.Put(0x40 + sizeof KDosStub, "This program cannot be run in DOS mode.\r\r\n$");

    const quint32 pe = KPeOffset, opt = pe + 24;
    w.Put(pe, QByteArray("PE\0\0", 4));
    w.U16(pe + 4, plus ? 0x8664 : 0x014C); // x86-64 or i386
    w.U16(pe + 6, 1);                      // one section
    w.U16(pe + 20, quint16(optSize));
    // Executable image, line numbers and local symbols stripped, a DLL; 32-bit words or large addresses.
    w.U16(pe + 22, quint16(0x0002 | 0x0004 | 0x0008 | 0x2000 | (plus ? 0x0020 : 0x0100)));

    w.U16(opt, plus ? 0x20B : 0x10B);
    w.U8(opt + 2, 2); // linker version
    w.U8(opt + 3, 40);
    w.U32(opt + 8, rawSize); // initialised data
    // No entry point and no code: a DLL that only carries resources.
    if (plus) {
        // The preferred load address is 64 bits wide at offset 24 here, but 32 bits at offset 28
        // in the other format.
        w.U64(opt + 24, 0x180000000ull);
    } else {
        w.U32(opt + 28, 0x10000000u);
    }
    w.U32(opt + 32, KSectionAlignment);
    w.U32(opt + 36, KFileAlignment);
    w.U16(opt + 40, 4); // operating system 4.0
    w.U16(opt + 48, 4); // subsystem 4.0
    w.U32(opt + 56, imageSize);
    w.U32(opt + 60, headersSize);
    w.U16(opt + 68, 2);      // Windows GUI
    w.U16(opt + 70, 0x0100); // compatible with data execution prevention
    // The four stack and heap sizes are 8 bytes each instead of 4 in the 64-bit format, which
    // moves the directories on by 16 bytes.
    const quint32 dirs = plus ? opt + 112 : opt + 96;
    if (plus) {
        w.U64(opt + 72, 0x100000);
        w.U64(opt + 80, 0x1000);
        w.U64(opt + 88, 0x100000);
        w.U64(opt + 96, 0x1000);
        w.U32(opt + 108, 16);
    } else {
        w.U32(opt + 72, 0x100000);
        w.U32(opt + 76, 0x1000);
        w.U32(opt + 80, 0x100000);
        w.U32(opt + 84, 0x1000);
        w.U32(opt + 92, 16);
    }
    // Entry 2 of the data directories is the resource table; it takes the true size, without
    // padding.
    w.U32(dirs + 2 * 8, rsrcRva);
    w.U32(dirs + 2 * 8 + 4, quint32(rsrc.size()));

    const quint32 sec = opt + optSize;
    w.Put(sec, ".rsrc");
    w.U32(sec + 8, quint32(rsrc.size()));
    w.U32(sec + 12, rsrcRva);
    // The size in the file is the padded one, while the size in memory above is the true one.
    w.U32(sec + 16, rawSize);
    w.U32(sec + 20, headersSize);
    w.U32(sec + 36, 0x40000040u); // initialised data, readable
    w.Put(headersSize, rsrc);
    // Must come last: the sum covers the whole file, so any later change would make it wrong.
    w.U32(opt + 64, Checksum(w.Bytes, opt + 64));
    return w.Bytes;
}

void WriteResourceModule(const QString& path, const QList<QPair<QString, QByteArray>>& resources,
                         const TResourceModuleOptions& options) {
    // The image is complete, and any bad name has already thrown, before the path is touched.
    const QByteArray bytes = BuildResourceModule(resources, options);
    WriteFileAtomically(path, bytes);
}
