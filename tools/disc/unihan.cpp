/*
 * Builds a map from code point to stroke count out of Unihan text and sums it over a name. Load
 * picks the folder, unpacks bzip2 files in memory and hands the bytes to FromText, which fills the
 * table. The first file that yields a count ends the search, so counts from several files are not
 * merged. The table stores positive counts only, which lets 0 stand for a missing character in
 * NameStrokes.
 */
#include "disc/unihan.h"

#include "platform/errors/exception.h"

#include <QDir>
#include <QFile>
#include <bzlib.h>

namespace {
QByteArray Bunzip(const QByteArray& packed, const QString& name) {
    QByteArray out;
    bz_stream s{};
    if (BZ2_bzDecompressInit(&s, 0, 0) != BZ_OK)
        throw Exception(QStringLiteral("cannot unpack %1").arg(name));
    s.next_in = const_cast<char*>(packed.constData());
    s.avail_in = unsigned(packed.size());
    char buffer[1 << 16];
    int rc = BZ_OK;
    while (rc == BZ_OK) {
        s.next_out = buffer;
        s.avail_out = sizeof buffer;
        rc = BZ2_bzDecompress(&s);
        out.append(buffer, qsizetype(sizeof buffer - s.avail_out));
        // Several bzip2 streams may follow one another.
        if (rc == BZ_STREAM_END && s.avail_in > 0) {
            BZ2_bzDecompressEnd(&s);
            // The unread input has to be carried over by hand, because the stream struct is zeroed
            // before the next stream is opened.
            const unsigned left = s.avail_in;
            char* next = s.next_in;
            s = bz_stream{};
            if (BZ2_bzDecompressInit(&s, 0, 0) != BZ_OK) break;
            s.next_in = next;
            s.avail_in = left;
            rc = BZ_OK;
        }
    }
    BZ2_bzDecompressEnd(&s);
    if (rc != BZ_STREAM_END)
        throw Exception(QStringLiteral("%1 is damaged (bzip2 error %2)").arg(name).arg(rc));
    return out;
}
} // namespace

TStrokeTable TStrokeTable::FromText(const QByteArray& text) {
    TStrokeTable t;
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = text.indexOf('\n', pos);
        if (end < 0) end = text.size();
        const QByteArrayView line(text.constData() + pos, end - pos);
        // Stepping past the line before the checks lets each continue below move on to the next
        // line.
        pos = end + 1;
        if (!line.startsWith("U+") || !line.contains("\tkTotalStrokes\t")) continue;
        const QList<QByteArray> parts = line.toByteArray().trimmed().split('\t');
        if (parts.size() < 3) continue;
        bool ok = false;
        // The digits after "U+" are hexadecimal: "U+4EBA" gives 0x4EBA, which is 20154.
        const uint cp = parts[0].mid(2).toUInt(&ok, 16);
        if (!ok) continue;
        // With two values, the first is the count for the simplified (mainland) form.
        const int strokes = parts[2].split(' ').value(0).toInt(&ok);
        if (ok && strokes > 0) t.FStrokes.insert(char32_t(cp), strokes);
    }
    return t;
}

TStrokeTable TStrokeTable::Load(const QString& dirArg) {
    QString dir = dirArg;
    if (dir.isEmpty()) dir = qEnvironmentVariable("KESTROVA_UNIHAN_DIR");
    if (dir.isEmpty()) dir = QStringLiteral("/usr/share/unicode");
    // kTotalStrokes moved between files over Unicode versions; look in all of them.
    const QStringList files =
        QDir(dir).entryList({"Unihan*.txt", "Unihan*.txt.bz2"}, QDir::Files, QDir::Name);
    for (const QString& f : files) {
        QFile file(QDir(dir).filePath(f));
        if (!file.open(QIODevice::ReadOnly)) continue;
        QByteArray bytes = file.readAll();
        // An exception from Bunzip leaves Load at once; the remaining files are not tried.
        if (f.endsWith(".bz2")) bytes = Bunzip(bytes, f);
        if (!bytes.contains("\tkTotalStrokes\t")) continue;
        TStrokeTable t = FromText(bytes);
        if (t.Size() > 0) return t;
    }
    throw Exception(
        QStringLiteral("no stroke counts (Unihan kTotalStrokes) in %1; install the package unicode-data")
            .arg(dir));
}

int TStrokeTable::NameStrokes(const QString& name) const {
    int sum = 0;
    // toUcs4 joins surrogate pairs, so a character beyond U+FFFF is looked up once as a whole. An
    // empty name sums to 0.
    for (const char32_t cp : name.toUcs4()) {
        const int n = Strokes(cp);
        if (n == 0)
            throw Exception(QStringLiteral("no stroke count for \"%1\" (U+%2) in \"%3\"")
                                .arg(QString::fromUcs4(&cp, 1))
                                .arg(uint(cp), 4, 16, QChar('0'))
                                .arg(name));
        sum += n;
    }
    return sum;
}
