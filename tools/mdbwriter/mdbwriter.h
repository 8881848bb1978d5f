#pragma once
// Writer of Access 2000 (Jet 4) database files: the authoring kit builds the disc's catalogue with it,
// and tests and benches build their fixtures with it. The files are what Access itself writes for
// such tables (system catalogue, usage maps, page layout, Unicode compression), so any Access reader
// opens them, not only ours.
#include <QList>
#include <QString>
#include <QVariant>

enum class TMdbType {
    Long,    // Long Integer, 32 bits
    Integer, // Integer, 16 bits
    Text,    // Text(Length), at most 255 characters
    Memo     // long text, up to 8 million characters
};

struct TMdbColumn {
    QString Name;
    TMdbType Type = TMdbType::Text;
    int Length = 50; // characters; Text columns only
};

struct TMdbTable {
    QString Name;
    QList<TMdbColumn> Columns;
    // One value per column, in column order. A null QVariant is NULL; an empty string is the empty text.
    QList<QList<QVariant>> Rows;
};

// Writes a database holding the tables, in this order, to path (replacing a file already there only
// once the new one is complete). Throws Exception for a table or value that cannot be stored and when
// the file cannot be written.
void WriteMdb(const QString& path, const QList<TMdbTable>& tables);

// The catalogue table "中药库": id (Long), dl, xl, ym (Text 50), bh (Integer), ld (Text 100),
// wm, tm (Text 50), filled with rows given in that column order; a text column is widened to its
// longest value (a memo beyond 255 characters).
TMdbTable CatalogueTable(const QList<QList<QVariant>>& rows = {});

// A database with the catalogue table alone.
void WriteCatalogueMdb(const QString& path, const QList<QList<QVariant>>& rows);
