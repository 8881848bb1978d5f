/*
 * Opens a database named by a connection string and serves the result of a select query as an
 * in-memory data set with a cursor. TADOQuery::Open parses the SQL, opens the connection if
 * needed, fetches the table's columns, sorts the rows and hands them to OpenRows, after which
 * reading no longer touches the connection. The rows stay in FRows; FView lists the row numbers
 * that pass the filter, and FPosition is an index into FView, not into FRows. Whatever replaces
 * FView must therefore also reset the position and the two end flags, as ApplyFilter does.
 */
#include "platform/jet/ado.h"

#include "platform/errors/exception.h"
#include "platform/jet/readerclient.h"
#include "platform/jet/selectquery.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Splits "Key=Value;Key=Value" the way OLE DB does: keys without regard to case, a value may be
// quoted with " or ' (a doubled quote inside stands for itself).
QString ConnectionValue(const QString& text, const QString& wantedKey) {
    // The scan runs to the end instead of stopping at a match, so the last of several equal keys
    // wins. A quoted value may hold semicolons and keeps its blanks: Data Source="a;b" gives a;b,
    // and 'it''s' gives it's. Text between the closing quote and the next semicolon is skipped.
    qsizetype i = 0;
    QString found;
    while (i < text.size()) {
        const qsizetype eq = text.indexOf(u'=', i);
        if (eq < 0) break;
        const QString key = text.mid(i, eq - i).trimmed();
        i = eq + 1;
        while (i < text.size() && text[i] == u' ')
            ++i;
        QString value;
        if (i < text.size() && (text[i] == u'"' || text[i] == u'\'')) {
            const QChar quote = text[i++];
            while (i < text.size()) {
                if (text[i] == quote) {
                    if (i + 1 < text.size() && text[i + 1] == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
            const qsizetype semi = text.indexOf(u';', i);
            i = semi < 0 ? text.size() : semi + 1;
        } else {
            const qsizetype semi = text.indexOf(u';', i);
            value = text.mid(i, (semi < 0 ? text.size() : semi) - i).trimmed();
            i = semi < 0 ? text.size() : semi + 1;
        }
        if (key.compare(wantedKey, Qt::CaseInsensitive) == 0) found = value;
    }
    return found;
}

// A data set's error names the data set, as the toolkit's data-access errors do.
QString Named(const QObject* o, const QString& message) {
    return o->objectName().isEmpty() ? message : o->objectName() + QStringLiteral(": ") + message;
}

// The sort key of an order-by value: numbers in numeric order, NULLs before everything.
double NumericKey(const TRowSet& rows, int row, int column, bool* numeric) {
    *numeric = true;
    // A NULL counts as numeric, so a few empty cells do not push a column of numbers into the text
    // sort; minus infinity puts them first.
    if (rows.IsNull(row, column)) return -std::numeric_limits<double>::infinity();
    const QStringView v = rows.Value(row, column);
    // Whole numbers, the usual id, without a detour through a string conversion.
    if (!v.isEmpty() && v.size() <= 15) {
        double d = 0;
        qsizetype i = v[0] == u'-' ? 1 : 0;
        bool digits = i < v.size();
        for (; i < v.size() && digits; ++i) {
            digits = v[i] >= u'0' && v[i] <= u'9';
            d = d * 10 + (v[i].unicode() - u'0');
        }
        if (digits) return v[0] == u'-' ? -d : d;
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    *numeric = ok && std::isfinite(d);
    return d;
}

} // namespace

// ---- connection ---------------------------------------------------------------------------------

TADOConnection::TADOConnection(QObject* parent) : QObject(parent) {}
TADOConnection::~TADOConnection() = default;

void TADOConnection::SetConnectionString(const QString& value) {
    // Closing first makes the next Open read the new string; otherwise Open would return early
    // with the old data source.
    if (FConnected) Close();
    FConnectionString = value;
}

void TADOConnection::Open() {
    if (FConnected) return;
    const QString provider = ConnectionValue(FConnectionString, QStringLiteral("Provider"));
    // A string without a provider is accepted; one that is given must start with the Jet prefix,
    // in any case.
    if (!provider.isEmpty() &&
        !provider.startsWith(QLatin1String("Microsoft.Jet.OLEDB."), Qt::CaseInsensitive))
        throw Exception(
            QStringLiteral("Provider cannot be found. It may not be properly installed: %1").arg(provider));
    const QString source = ConnectionValue(FConnectionString, QStringLiteral("Data Source"));
    if (source.isEmpty()) throw Exception(QStringLiteral("The connection string names no Data Source"));
    // The check comes before any state changes, so an exception from it leaves the connection
    // closed and without a data source.
    CheckDatabase(source);
    FDataSource = source;
    FConnected = true;
}

void TADOConnection::Close() {
    FConnected = false;
    FDataSource.clear();
}

// ---- query --------------------------------------------------------------------------------------

TADOQuery::TADOQuery(QObject* parent) : QObject(parent) {}
TADOQuery::~TADOQuery() = default;

void TADOQuery::SetSQL(const QString& sql) {
    if (FActive) Close();
    FSQL = sql;
}

void TADOQuery::Open() {
    if (FActive) return;
    if (!FConnection) throw Exception(Named(this, QStringLiteral("Missing Connection or ConnectionString")));
    // Parsing comes before connecting, so an exception over the SQL leaves the connection as it
    // was.
    const TSelectQuery q = ParseSelectQuery(FSQL);
    if (!FConnection->Connected()) FConnection->Open();

    // The order-by column need not be among the selected ones. With columns A and B ordered by C,
    // C is fetched as a third column at index 2, used for sorting and then dropped.
    QStringList wanted = q.Columns;
    int orderColumn = -1;
    if (!q.OrderBy.isEmpty()) {
        for (int i = 0; i < wanted.size() && orderColumn < 0; ++i)
            if (wanted[i].compare(q.OrderBy, Qt::CaseInsensitive) == 0) orderColumn = i;
        if (orderColumn < 0) {
            orderColumn = int(wanted.size());
            wanted << q.OrderBy;
        }
    }
    TReaderTable result = ReadTable(FConnection->DataSource(), q.Table, wanted);
    TRowSet& rows = result.Rows;

    if (orderColumn >= 0) {
        // Numbers sort numerically; a column holding anything else sorts as text. Stable either way,
        // so rows with equal keys keep the table's order.
        const int n = rows.RowCount();
        std::vector<double> keys;
        keys.resize(size_t(n));
        bool allNumeric = true;
        for (int i = 0; i < n; ++i) {
            bool numeric = false;
            keys[size_t(i)] = NumericKey(rows, i, orderColumn, &numeric);
            allNumeric = allNumeric && numeric;
        }
        std::vector<int> order;
        order.resize(size_t(n));
        for (int i = 0; i < n; ++i)
            order[size_t(i)] = i;
        if (allNumeric) {
            // Only the index list is sorted, while the rows stay put for the comparisons. Keys 3,
            // 1, 2 give the order 1, 2, 0; keys already in sequence leave the list untouched.
            if (!std::is_sorted(keys.begin(), keys.end()))
                std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[a] < keys[b]; });
        } else {
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                const bool nullA = rows.IsNull(a, orderColumn), nullB = rows.IsNull(b, orderColumn);
                // NULL goes before any text, and two NULLs compare as equal, which keeps the
                // strict ordering that stable_sort requires.
                if (nullA || nullB) return nullA && !nullB;
                return rows.Value(a, orderColumn).compare(rows.Value(b, orderColumn), Qt::CaseInsensitive) <
                       0;
            });
        }
        // Safe to drop the extra column only now, since the text comparison above still reads it.
        rows.KeepColumns(int(q.Columns.size()));
        // Most catalogues are stored in id order already; only then is there nothing to move.
        bool identity = true;
        for (int i = 0; i < n && identity; ++i)
            identity = order[size_t(i)] == i;
        if (!identity) rows.Reorder(order);
    }
    OpenRows(q.Columns, std::move(rows));
}

void TADOQuery::OpenRows(const QStringList& columns, const std::vector<QStringList>& rows) {
    TRowSet set(int(columns.size()));
    for (const QStringList& row : rows)
        set.AppendRow(row);
    OpenRows(columns, std::move(set));
}

void TADOQuery::OpenRows(const QStringList& columns, TRowSet rows) {
    // The old result goes first, so a failure further down leaves the query closed rather than
    // showing earlier rows. Close keeps the SQL, the filter text and FFiltered.
    Close();
    rows.KeepColumns(int(columns.size()));
    if (rows.ColumnCount() != columns.size())
        throw Exception(QStringLiteral("The result has too few columns"));
    FColumns = columns;
    FRows = std::move(rows);
    // Must be set before First, which raises an exception on a closed data set.
    FActive = true;
    FView.resize(size_t(FRows.RowCount()));
    for (size_t i = 0; i < FView.size(); ++i)
        FView[i] = int(i);
    if (FFiltered) {
        // A filter switched on before opening applies to the new result.
        try {
            TFilterExpression e = TFilterExpression::Parse(FFilterText);
            e.Bind(FColumns);
            ApplyFilter(e);
        } catch (...) {
            // FActive is already true here; without this Close, a filter that fails to parse or
            // bind would leave the query open with unfiltered rows.
            Close();
            throw;
        }
    }
    First();
}

void TADOQuery::Close() {
    FActive = false;
    FColumns.clear();
    FRows = TRowSet();
    FView.clear();
    FPosition = 0;
    FBOF = true;
    FEOF = true;
}

void TADOQuery::CheckActive() const {
    if (!FActive)
        throw Exception(Named(this, QStringLiteral("Cannot perform this operation on a closed dataset")));
}

void TADOQuery::First() {
    CheckActive();
    FPosition = 0;
    FBOF = true;
    // In an empty view both flags are true, so Next and Prior return at once and the position
    // stays 0.
    FEOF = FView.empty();
}

void TADOQuery::Last() {
    CheckActive();
    FPosition = FView.empty() ? 0 : int(FView.size()) - 1;
    FEOF = true;
    FBOF = FView.empty();
}

void TADOQuery::Next() {
    CheckActive();
    if (FEOF) return;
    // Stepping past the last record sets FEOF but leaves FPosition on it. With two records, the
    // first Next moves to position 1 and the second only raises the flag, so a loop that runs
    // until the end sees both.
    FBOF = false;
    if (FPosition + 1 < int(FView.size()))
        ++FPosition;
    else
        FEOF = true;
}

void TADOQuery::Prior() {
    CheckActive();
    if (FBOF) return;
    FEOF = false;
    // Mirrors Next: going back from the first record raises FBOF and keeps the position.
    if (FPosition > 0)
        --FPosition;
    else
        FBOF = true;
}

int TADOQuery::RecordCount() const {
    CheckActive();
    return int(FView.size());
}

QString TADOQuery::Fields(int position) const {
    CheckActive();
    if (position < 0 || position >= FColumns.size())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(position));
    // FPosition is 0 in an empty view and would index past its end. The column check above still
    // applies there.
    if (FView.empty()) return QStringLiteral("");
    return FRows.Text(FView[size_t(FPosition)], position);
}

QStringList TADOQuery::FieldNames() const {
    // Works on a closed query too, giving an empty list, as Close clears the names.
    return FColumns;
}

bool TADOQuery::Locate(const QString& keyField, const QString& value) {
    CheckActive();
    int column = -1;
    for (int i = 0; i < FColumns.size() && column < 0; ++i)
        if (FColumns[i].compare(keyField, Qt::CaseInsensitive) == 0) column = i;
    if (column < 0) throw Exception(Named(this, QStringLiteral("Field '%1' not found").arg(keyField)));
    // Searches the view from its start, whatever the current position, so records hidden by the
    // filter are not found. Without a match, the position and both flags stay as they were.
    for (size_t i = 0; i < FView.size(); ++i) {
        if (FRows.Value(FView[i], column).compare(value, Qt::CaseInsensitive) == 0) {
            FPosition = int(i);
            FBOF = false;
            FEOF = false;
            return true;
        }
    }
    return false;
}

void TADOQuery::ApplyFilter(const TFilterExpression& expression) {
    // Selects from all of FRows, not from the current view, so a new filter replaces the former
    // one instead of narrowing it. The cursor returns to the first record because old positions
    // mean nothing in the new view.
    FView = expression.Select(FRows);
    FPosition = 0;
    FBOF = true;
    FEOF = FView.empty();
}

void TADOQuery::SetFilter(const QString& expression) {
    if (expression == FFilterText) return;
    // Parsing and binding come before anything is stored, so an exception leaves the old text and
    // view in force. While the query is closed or unfiltered, field names are not bound yet; that
    // waits until the filter is applied.
    TFilterExpression e = TFilterExpression::Parse(expression);
    if (FActive && FFiltered) {
        e.Bind(FColumns);
        ApplyFilter(e);
    }
    FFilterText = expression;
}

void TADOQuery::SetFiltered(bool value) {
    if (value == FFiltered) return;
    if (FActive) {
        if (value) {
            TFilterExpression e = TFilterExpression::Parse(FFilterText);
            e.Bind(FColumns);
            ApplyFilter(e);
        } else {
            ApplyFilter(TFilterExpression());
        }
    }
    // Set last, so a filter that raises an exception above leaves the flag off. On a closed query
    // only the flag changes, and OpenRows applies the filter later.
    FFiltered = value;
}
