/*
 * Turns the text of a catalogue CSV into checked rows, and quotes single values for writing such a
 * file. Bytes are decoded as UTF-8, split into records that remember their starting line and which
 * fields were quoted, then matched to columns through the header. Each row is checked as it is
 * read; the order of categories is checked last, on the rows sorted by id. The first problem ends
 * the work with an Exception, so a caller gets the whole catalogue or nothing.
 */
#include "disc/cataloguecsv.h"

#include "common/files.h"
#include "disc/gbk.h"
#include "platform/errors/exception.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>

// Inner quotes are doubled and the whole is wrapped in quotes, so 5" tube becomes "5"" tube". The
// comparison with trimmed() matters because ParseCatalogue trims unquoted values and would lose
// the spaces at the ends.
QString CsvField(const QString& value) {
    const bool plain = !value.contains(u',') && !value.contains(u'"') && !value.contains(u'\n') &&
                       !value.contains(u'\r') && value == value.trimmed();
    if (plain) return value;
    QString quoted = value;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// A single pass over the characters with one state, inside or outside quotes. Commas and line ends
// count as separators only outside quotes, so a quoted field may span lines; such a record keeps
// the line it began on, for messages.
QList<TCsvRow> ParseCsv(const QString& text, const QString& sourceName) {
    QList<TCsvRow> rows;
    QStringList row;
    QList<bool> rowQuoted;
    QString field;
    bool quoted = false, fieldStarted = false, fieldQuoted = false;
    int line = 1, quoteLine = 0, rowLine = 1;
    auto endField = [&] {
        row.append(field);
        rowQuoted.append(fieldQuoted);
        field.clear();
        fieldStarted = fieldQuoted = false;
    };
    auto endRow = [&] {
        endField();
        // A blank line is no record.
        if (!(row.size() == 1 && row[0].trimmed().isEmpty())) rows.append({rowLine, row, rowQuoted});
        row.clear();
        rowQuoted.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == '"') {
                // A doubled quote inside a quoted field stands for one quote and is consumed as a
                // pair; a single one closes the field.
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // Line ends inside quotes belong to the value but still count, or the line numbers
                // of later records would be too low.
                if (c == '\n') ++line;
                field += c;
            }
            continue;
        }
        // A quote opens a quoted field only as its very first character. After a space or other
        // text it is an ordinary character, and text after the closing quote is appended: "a"b
        // reads as ab.
        if (c == '"' && !fieldStarted) {
            quoted = true;
            fieldStarted = fieldQuoted = true;
            quoteLine = line;
        } else if (c == ',') {
            endField();
        } else if (c == '\r') {
            // Windows line ends: the \n that follows ends the row.
        } else if (c == '\n') {
            endRow();
            ++line;
            rowLine = line;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (quoted)
        throw Exception(QStringLiteral("%1, line %2: a quoted field is not closed")
                            .arg(sourceName, QString::number(quoteLine)));
    // The last record may lack a line end. After a trailing comma the field is empty but the row
    // is not, so that empty last field is still kept.
    if (fieldStarted || !row.isEmpty() || !field.isEmpty()) endRow();
    return rows;
}

namespace {
// Accepts ASCII digits only, with no sign or spaces. Nine digits at most keeps the value at or
// below 999999999, which fits an int, so toInt cannot overflow.
bool WholeNumber(const QString& s, int* value) {
    if (s.isEmpty() || s.size() > 9) return false;
    for (const QChar c : s)
        if (c < '0' || c > '9') return false;
    *value = s.toInt();
    return true;
}
} // namespace

QList<TCatalogueRow> ReadCatalogueCsv(const QString& path, const TCatalogueAllowances& allow) {
    return ParseCatalogue(ReadWholeFile(path), QFileInfo(path).fileName(), allow);
}

QList<TCatalogueRow> ParseCatalogue(const QByteArray& bytes, const QString& name,
                                    const TCatalogueAllowances& allow) {
    const QString text = DecodeUtf8(bytes, name);
    const QList<TCsvRow> rows = ParseCsv(text, name);
    if (rows.isEmpty()) throw Exception(QStringLiteral("%1 is empty").arg(name));

    static const QStringList columns{"id", "dl", "xl", "ym", "bh", "ld", "wm", "tm"};
    // Position of each column by its trimmed, lower-case name. Columns beyond the eight required
    // are allowed and ignored; if a name is repeated, the last one counts.
    QHash<QString, int> at;
    const QStringList& header = rows[0].Fields;
    for (int i = 0; i < header.size(); ++i)
        at.insert(header[i].trimmed().toLower(), i);
    for (const QString& c : columns)
        if (!at.contains(c))
            throw Exception(QStringLiteral("%1: the header has no column \"%2\"").arg(name, c));

    QList<TCatalogueRow> out;
    QSet<int> ids;
    for (int r = 1; r < rows.size(); ++r) {
        const QStringList& fields = rows[r].Fields;
        const int line = rows[r].Line;
        // A quoted value is kept as it is, spaces at its ends included.
        auto get = [&](const QString& c) {
            if (at[c] >= fields.size()) return QString();
            return rows[r].Quoted.value(at[c]) ? fields[at[c]] : fields[at[c]].trimmed();
        };
        auto fail = [&](const QString& what) {
            throw Exception(QStringLiteral("%1, line %2: %3").arg(name, QString::number(line), what));
        };
        if (fields.size() != header.size())
            fail(QStringLiteral("%1 fields where the header has %2").arg(fields.size()).arg(header.size()));
        TCatalogueRow row;
        row.Line = line;
        if (!WholeNumber(get("id"), &row.Id))
            fail(QStringLiteral("id \"%1\" is not a whole number").arg(get("id")));
        // Ids are compared as numbers, so 7 and 007 are the same id.
        if (ids.contains(row.Id)) fail(QStringLiteral("id %1 is used twice").arg(row.Id));
        ids.insert(row.Id);
        row.Dl = get("dl");
        row.Xl = get("xl");
        row.Ym = get("ym");
        row.Bh = get("bh");
        row.Ld = get("ld");
        row.Wm = get("wm");
        row.Tm = get("tm");
        int bh = 0;
        // The number itself is not used here; row.Bh keeps the text as written, leading zeros
        // included.
        if (!row.Bh.isEmpty() && !WholeNumber(row.Bh, &bh))
            fail(QStringLiteral("bh \"%1\" is not a whole number").arg(row.Bh));
        if (row.Ym.isEmpty() && !allow.EmptyNames)
            fail(QStringLiteral("the drug name (ym) is empty (EmptyNames=yes in disc.ini allows it)"));
        if (row.Tm.isEmpty() && !allow.EmptyPictureKeys)
            fail(
                QStringLiteral("the picture key (tm) is empty (EmptyPictureKeys=yes in disc.ini allows it)"));
        if (row.Wm.isEmpty() && !allow.EmptyPageStems)
            fail(QStringLiteral("the page stem (wm) is empty (EmptyPageStems=yes in disc.ini allows it)"));
        // These two values must be plain names: separators, a double dot or a null character are
        // refused even when empty values are allowed.
        for (const QString& v : {row.Wm, row.Tm})
            if (v.contains('/') || v.contains('\\') || v.contains("..") || v.contains(QChar(0)))
                fail(QStringLiteral("\"%1\" is not a plain file name").arg(v));
        out.append(row);
    }
    // Sorting comes before the category check, which compares neighbours. Each row carries its
    // source line, so a message still points to the right place in the file.
    std::stable_sort(out.begin(), out.end(),
                     [](const TCatalogueRow& a, const TCatalogueRow& b) { return a.Id < b.Id; });
    // A category that comes back after another would appear twice in the catalogue tree.
    bool minor = false;
    const int split = allow.SplitCategories ? -1 : SplitCategoryRow(out, &minor);
    if (split >= 0)
        throw Exception(
            QStringLiteral("%1, line %2: %3 category \"%4\" comes back after other rows; keep its "
                           "rows together in id order (or SplitCategories=yes in disc.ini)")
                .arg(name)
                .arg(out[split].Line)
                .arg(minor ? QStringLiteral("minor") : QStringLiteral("major"),
                     minor ? out[split].Xl : out[split].Dl));
    return out;
}

// A category is closed once the row after it differs, and meeting a closed one again is a split.
// With majors A, B, A, index 1 closes A, index 2 closes B and finds A closed, so 2 is returned.
// `minor` is written only when a split is found.
int SplitCategoryRow(const QList<TCatalogueRow>& out, bool* minor) {
    QSet<QString> closedDl, closedXl;
    for (int i = 1; i < out.size(); ++i) {
        const auto& r = out[i];
        if (r.Dl != out[i - 1].Dl) {
            closedDl.insert(out[i - 1].Dl);
            if (closedDl.contains(r.Dl)) {
                if (minor) *minor = false;
                return i;
            }
        }
        // The major category is part of the key, so the same minor name under two majors is not a
        // split.
        const QString xlKey = r.Dl + '\n' + r.Xl;
        if (xlKey != out[i - 1].Dl + '\n' + out[i - 1].Xl) {
            closedXl.insert(out[i - 1].Dl + '\n' + out[i - 1].Xl);
            if (closedXl.contains(xlKey)) {
                if (minor) *minor = true;
                return i;
            }
        }
    }
    return -1;
}
