// The query's filter language and its query-text parser on arbitrary text: they either accept it or
// throw Exception, and an accepted filter evaluates over rows without fault.
#include "platform/errors/exception.h"
#include "platform/jet/filter.h"
#include "platform/jet/rowset.h"
#include "platform/jet/selectquery.h"

#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    static const QStringList columns = {"dl", "xl", "ym", "bh", "ld", "wm", "tm"};
    static const QList<QStringList> rows = {
        {QString::fromUtf8("根茎类"), "x", QString::fromUtf8("人参"), "12", "Radix Ginseng", "w", "0001"},
        {"", "", "O'Neil", "007", QString(), "", ""},
        {"a", "b", "100%", "-1.50", "x*y", "", ""}};
    try {
        TFilterExpression e = TFilterExpression::Parse(text);
        e.Bind(columns);
        TRowSet set(int(columns.size()));
        for (const QStringList& r : rows)
            set.AppendRow(r);
        (void)e.Select(set);
    } catch (const Exception&) {
    }
    try {
        (void)ParseSelectQuery(text);
    } catch (const Exception&) {
    }
    (void)DecimalEquals(text, CanonicalDecimal(text));
    return 0;
}
