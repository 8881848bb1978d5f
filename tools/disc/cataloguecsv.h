#pragma once
// The catalogue's editable source: a UTF-8 CSV with the header id,dl,xl,ym,bh,ld,wm,tm (columns in
// any order), one record a line, fields quoted as usual when they hold commas or quotes. Spaces
// around an unquoted value are dropped; a quoted value keeps them.
#include <QList>
#include <QString>
#include <QStringList>

struct TCatalogueRow {
    int Line = 0; // in the source, for messages
    int Id = 0;
    QString Dl, Xl, Ym;
    QString Bh; // empty: counted from the name when the disc is built
    QString Ld, Wm, Tm;
};

struct TCsvRow {
    int Line = 0; // where the record starts
    QStringList Fields;
    QList<bool> Quoted; // for each field, whether it was quoted
};
// A field as written into a CSV line, reading back as the same text: quoted when it holds a
// separator, a quote, a line end, or spaces at its ends (an unquoted value is trimmed).
QString CsvField(const QString& value);
// The records of a CSV text, blank lines skipped; throws Exception naming the line of an unclosed quote.
QList<TCsvRow> ParseCsv(const QString& text, const QString& sourceName);
// What a catalogue may hold that a new one should not, each allowed by its disc.ini key ([Build]):
// the program reads such a disc all the same, and `check` reports each.
struct TCatalogueAllowances {
    bool EmptyPictureKeys = false; // EmptyPictureKeys=yes: a tm may be empty
    bool EmptyNames = false;       // EmptyNames=yes: a ym may be empty
    bool EmptyPageStems = false;   // EmptyPageStems=yes: a wm may be empty
    bool SplitCategories = false;  // SplitCategories=yes: a category may come back after others
};
// Reads and checks the catalogue source: every column present, ids whole and unique, bh empty or a
// whole number, ym, wm and tm present, and the rows of one category together in id order (the
// catalogue tree starts a node whenever a category changes), unless `allow` says otherwise. Rows
// come back sorted by id.
QList<TCatalogueRow> ReadCatalogueCsv(const QString& path, const TCatalogueAllowances& allow = {});
// The same over the file's bytes; `name` goes into the messages.
QList<TCatalogueRow> ParseCatalogue(const QByteArray& bytes, const QString& name,
                                    const TCatalogueAllowances& allow = {});
// The first row (index into `rows`, in id order) where a category comes back after others, or -1;
// `minor` says whether it is a minor category.
int SplitCategoryRow(const QList<TCatalogueRow>& rows, bool* minor = nullptr);
