#pragma once
// The one form of query text the data-access layer runs: select COLS from TABLE [order by COL].
// Keywords are recognised in any letter case; names may be written in [brackets].
#include <QString>
#include <QStringList>

struct TSelectQuery {
    QStringList Columns;
    QString Table;
    QString OrderBy; // empty: the table's own order
};

// Throws Exception for any other text.
TSelectQuery ParseSelectQuery(const QString& sql);
