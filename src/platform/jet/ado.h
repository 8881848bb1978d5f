#pragma once
// The data-access layer the catalogue is read through: a connection to an Access database and a
// read-only query data set with one cursor. The database file is read by a helper process of ours
// (kestrova-mdb-reader), so that a damaged file can never take the program down; the whole result
// is read when the query opens, and the cursor, Locate and Filter work on the rows in memory.
//
// Every failure throws Exception with a message for the user.
#include "platform/jet/filter.h"
#include "platform/jet/rowset.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TADOConnection : public QObject {
    Q_OBJECT
public:
    explicit TADOConnection(QObject* parent = nullptr);
    ~TADOConnection() override;

    // "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=FILE;Persist Security Info=true". A value may be
    // quoted ("..." or '...') when it holds a ';'. Setting it while connected closes the connection.
    QString ConnectionString() const { return FConnectionString; }
    void SetConnectionString(const QString& value);

    // No login dialog is ever shown; the flag is kept for the data module's settings only.
    bool LoginPrompt() const { return FLoginPrompt; }
    void SetLoginPrompt(bool value) { FLoginPrompt = value; }

    // Connects: parses the connection string and checks through the helper that the Data Source is a
    // database it can read. Throws on any failure and stays disconnected. (Virtual so that tests can
    // make it fail in other ways than a damaged file does.)
    virtual void Open();
    void Close();
    bool Connected() const { return FConnected; }

    // The database file named by the connection string's Data Source (valid once connected).
    QString DataSource() const { return FDataSource; }

private:
    QString FConnectionString;
    QString FDataSource;
    bool FLoginPrompt = false;
    bool FConnected = false;
};

class TADOQuery : public QObject {
    Q_OBJECT
public:
    explicit TADOQuery(QObject* parent = nullptr);
    ~TADOQuery() override;

    TADOConnection* Connection() const { return FConnection; }
    void SetConnection(TADOConnection* connection) { FConnection = connection; }

    // "select COLS from TABLE [order by COL]". Setting it while open closes the query.
    QString SQL() const { return FSQL; }
    void SetSQL(const QString& sql);

    // Runs the query and reads the whole result; the cursor is on the first record (Bof true, Eof
    // true only when the result is empty). Throws when the connection is closed, the text is not a
    // query of that form, a table or column is missing, or the file cannot be read.
    void Open();
    // Releases the result. Filter and Filtered keep their values.
    void Close();
    bool Active() const { return FActive; }

    // Cursor moves over the current set; all throw when the query is closed.
    void First();
    void Last();
    void Next();
    void Prior();
    // The at-start and at-end flags (BOF and EOF; EOF itself is a C library macro, hence the names).
    bool Bof() const { return FBOF; }
    bool Eof() const { return FEOF; }
    int RecordCount() const;

    // The field at `position` of the current record as text: NULL and an empty set read as "".
    // Throws for a position outside the selected columns or when the query is closed.
    QString Fields(int position) const;
    // The selected column names, in order.
    QStringList FieldNames() const;

    // Moves to the first record of the current set whose field `keyField` (its name in any case)
    // equals `value`, whole value, letter case ignored. When none does, the cursor stays and false is
    // returned; a field the query does not select is an error.
    bool Locate(const QString& keyField, const QString& value);

    // The filter language: "" passes all; clauses joined by "and"; FIELD like 'TEXT%' (prefix test,
    // letter case ignored, '' for a quote) and FIELD = NUMBER. While filtering is on, a new text is
    // applied at once and the cursor goes to the first record that passes. A text that does not parse
    // throws and changes nothing (text, set and cursor stay as they were).
    void SetFilter(const QString& expression);
    QString Filter() const { return FFilterText; }
    // Switching on applies the stored text (the same errors as SetFilter); switching on while on does
    // nothing. Switching off brings the whole result back.
    void SetFiltered(bool value);
    bool Filtered() const { return FFiltered; }

    // Test and tooling seam: opens the query on the given rows as though the database had returned
    // them (in that order), without a connection or a file. Each row holds one text per column; a
    // null value is a null QString. Filter, Locate and the cursor behave exactly as after Open.
    void OpenRows(const QStringList& columns, const std::vector<QStringList>& rows);
    // The same, for rows already stored column by column (the form the reader delivers).
    void OpenRows(const QStringList& columns, TRowSet rows);

private:
    void CheckActive() const;
    void ApplyFilter(const TFilterExpression& expression);

    TADOConnection* FConnection = nullptr;
    QString FSQL;
    bool FActive = false;
    QStringList FColumns;
    TRowSet FRows;          // the whole result in order
    std::vector<int> FView; // row numbers in FRows of the current set
    int FPosition = 0;
    bool FBOF = true;
    bool FEOF = true;
    QString FFilterText;
    bool FFiltered = false;
};
