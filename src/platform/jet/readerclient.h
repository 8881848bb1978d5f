#pragma once
// The program's side of the database reader: runs the helper process kestrova-mdb-reader with a time
// limit and checks everything it sends. A crash, a hang or garbage from the helper is an error here,
// never a fault of the program.
#include "platform/jet/rowset.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

struct TReaderTable {
    QStringList Columns;
    TRowSet Rows;
};

// Throws Exception unless `file` is a database the reader can open.
void CheckDatabase(const QString& file);

// Every row of `table` with the given columns (names as the query wrote them, letter case ignored), in
// the table's stored order. Throws Exception when the table or a column is missing or the file cannot
// be read.
TReaderTable ReadTable(const QString& file, const QString& table, const QStringList& columns);

// The helper's time limit is this base (5 seconds unless set) plus one second per 4 MiB of file.
// Tests shorten it to see a hanging reader stopped quickly.
void SetReaderTimeLimit(int baseMilliseconds);

// The checks applied to the helper's output (exposed for the fuzz target): throw Exception for
// anything but a complete, well-formed stream, or for the error the stream reports.
void ParseCheckStream(const QByteArray& data, const QString& file);
TReaderTable ParseTableStream(const QByteArray& data, const QString& file, const QString& table,
                              const QStringList& columns);

// Where the helper program is: $KESTROVA_LIBEXEC_DIR, beside the running program, the install
// directory, the build tree. Empty when it is nowhere.
QString ReaderProgram();
