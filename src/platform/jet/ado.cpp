#include "platform/jet/ado.h"

#include "platform/controls/exception.h"
#include "platform/jet/readerclient.h"
#include "platform/jet/selectquery.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Splits "Key=Value;Key=Value" the way OLE DB does: keys without regard to case, a value may be
// quoted with " or ' (a doubled quote inside stands for itself).
QString ConnectionValue(const QString& text, const QString& wantedKey) {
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

// The sort key of an order-by value: numbers in numeric order, NULLs before everything.
double NumericKey(const QString& value, bool* numeric) {
    if (value.isNull()) {
        *numeric = true;
        return -std::numeric_limits<double>::infinity();
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    *numeric = ok && std::isfinite(d);
    return d;
}

} // namespace

// ---- connection ---------------------------------------------------------------------------------

TADOConnection::TADOConnection(QObject* parent) : QObject(parent) {}
TADOConnection::~TADOConnection() = default;

void TADOConnection::SetConnectionString(const QString& value) {
    if (FConnected) Close();
    FConnectionString = value;
}

void TADOConnection::Open() {
    if (FConnected) return;
    const QString provider = ConnectionValue(FConnectionString, QStringLiteral("Provider"));
    if (!provider.isEmpty() &&
        !provider.startsWith(QLatin1String("Microsoft.Jet.OLEDB."), Qt::CaseInsensitive))
        throw Exception(
            QStringLiteral("Provider cannot be found. It may not be properly installed: %1").arg(provider));
    const QString source = ConnectionValue(FConnectionString, QStringLiteral("Data Source"));
    if (source.isEmpty()) throw Exception(QStringLiteral("The connection string names no Data Source"));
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
    if (!FConnection)
        throw Exception(QStringLiteral("%1: Missing Connection or ConnectionString").arg(objectName()));
    const TSelectQuery q = ParseSelectQuery(FSQL);
    if (!FConnection->Connected()) FConnection->Open();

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

    if (orderColumn >= 0) {
        // Numbers sort numerically; a column holding anything else sorts as text. Stable either way,
        // so rows with equal keys keep the table's order.
        std::vector<std::pair<double, int>> keys;
        keys.reserve(result.Rows.size());
        bool allNumeric = true;
        for (size_t i = 0; i < result.Rows.size(); ++i) {
            bool numeric = false;
            keys.emplace_back(NumericKey(result.Rows[i][orderColumn], &numeric), int(i));
            allNumeric = allNumeric && numeric;
        }
        std::vector<int> order(result.Rows.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = int(i);
        if (allNumeric) {
            std::stable_sort(order.begin(), order.end(),
                             [&](int a, int b) { return keys[a].first < keys[b].first; });
        } else {
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                const QString& x = result.Rows[a][orderColumn];
                const QString& y = result.Rows[b][orderColumn];
                if (x.isNull() || y.isNull()) return x.isNull() && !y.isNull();
                return x.compare(y, Qt::CaseInsensitive) < 0;
            });
        }
        std::vector<QStringList> sorted;
        sorted.reserve(order.size());
        for (int i : order) {
            QStringList& row = result.Rows[i];
            if (row.size() > q.Columns.size()) row.resize(q.Columns.size());
            sorted.push_back(std::move(row));
        }
        result.Rows = std::move(sorted);
    }
    QStringList columns = q.Columns;
    OpenRows(columns, std::move(result.Rows));
}

void TADOQuery::OpenRows(const QStringList& columns, std::vector<QStringList> rows) {
    Close();
    for (QStringList& row : rows)
        if (row.size() != columns.size()) row.resize(columns.size());
    FColumns = columns;
    FRows = std::move(rows);
    FActive = true;
    FView.resize(FRows.size());
    for (size_t i = 0; i < FView.size(); ++i)
        FView[i] = int(i);
    if (FFiltered) {
        // A filter switched on before opening applies to the new result.
        try {
            TFilterExpression e = TFilterExpression::Parse(FFilterText);
            e.Bind(FColumns);
            ApplyFilter(e);
        } catch (...) {
            Close();
            throw;
        }
    }
    First();
}

void TADOQuery::Close() {
    FActive = false;
    FColumns.clear();
    FRows.clear();
    FView.clear();
    FPosition = 0;
    FBOF = true;
    FEOF = true;
}

void TADOQuery::CheckActive() const {
    if (!FActive) {
        const QString name = objectName();
        throw Exception(name.isEmpty()
                            ? QStringLiteral("Cannot perform this operation on a closed dataset")
                            : name + QStringLiteral(": Cannot perform this operation on a closed dataset"));
    }
}

void TADOQuery::First() {
    CheckActive();
    FPosition = 0;
    FBOF = true;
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
    if (FPosition > 0)
        --FPosition;
    else
        FBOF = true;
}

int TADOQuery::RecordCount() const {
    CheckActive();
    return int(FView.size());
}

const QStringList* TADOQuery::Current() const {
    if (FView.empty()) return nullptr;
    return &FRows[FView[FPosition]];
}

QString TADOQuery::Fields(int position) const {
    CheckActive();
    if (position < 0 || position >= FColumns.size())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(position));
    const QStringList* row = Current();
    if (!row) return QStringLiteral("");
    const QString& v = (*row)[position];
    return v.isNull() ? QStringLiteral("") : v;
}

QStringList TADOQuery::FieldNames() const {
    return FColumns;
}

bool TADOQuery::Locate(const QString& ym) {
    CheckActive();
    int column = -1;
    for (int i = 0; i < FColumns.size() && column < 0; ++i)
        if (FColumns[i].compare(QLatin1String("ym"), Qt::CaseInsensitive) == 0) column = i;
    if (column < 0) throw Exception(QStringLiteral("%1: Field 'ym' not found").arg(objectName()));
    for (size_t i = 0; i < FView.size(); ++i) {
        const QString& v = FRows[FView[i]][column];
        if (v.compare(ym, Qt::CaseInsensitive) == 0) {
            FPosition = int(i);
            FBOF = false;
            FEOF = false;
            return true;
        }
    }
    return false;
}

void TADOQuery::ApplyFilter(const TFilterExpression& expression) {
    std::vector<int> view;
    if (expression.PassesAll()) {
        view.resize(FRows.size());
        for (size_t i = 0; i < view.size(); ++i)
            view[i] = int(i);
    } else {
        for (size_t i = 0; i < FRows.size(); ++i)
            if (expression.Passes(FRows[i])) view.push_back(int(i));
    }
    FView = std::move(view);
    FPosition = 0;
    FBOF = true;
    FEOF = FView.empty();
}

void TADOQuery::SetFilter(const QString& expression) {
    if (expression == FFilterText) return;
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
    FFiltered = value;
}
