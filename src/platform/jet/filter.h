#pragma once
// The query's filter language, parsed and evaluated by us over the rows in memory, so that no text a
// reader types ever reaches SQL or any other interpreter.
//
//   expression := "" | clause { "and" clause }
//   clause     := FIELD "like" 'TEXT%'     the field begins with TEXT, letter case ignored; inside
//                                          TEXT '' is one quote, and % or * match only themselves
//               | FIELD "=" NUMBER         the field's value equals the decimal number
//
// Keywords are recognised in any letter case; blanks separate the words.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

class TRowSet;

struct TFilterClause {
    enum class TKind { Prefix, Equals };
    TKind Kind = TKind::Prefix;
    QString Field;
    // Prefix: the text the field must begin with. Equals: the number in canonical form.
    QString Value;
    // Prefix: Value case-folded, compared one UTF-16 unit at a time.
    QString Folded;

    // Whether a field's value (NULL read as the empty text) satisfies the clause.
    bool Holds(QStringView value) const;
};

class TFilterExpression {
public:
    // Throws Exception for a text that does not have the form above.
    static TFilterExpression Parse(const QString& text);

    const std::vector<TFilterClause>& Clauses() const { return FClauses; }
    bool PassesAll() const { return FClauses.empty(); }

    // Ties the clauses to the columns of a result (names compared without regard to case); throws
    // Exception naming a field that is not among them.
    void Bind(const QStringList& columns);
    // The numbers of the rows of `set` that pass every clause, in order. Call after Bind. Clause by
    // clause, each scanning one column.
    std::vector<int> Select(const TRowSet& set) const;

private:
    std::vector<TFilterClause> FClauses;
    std::vector<int> FColumnIndex;
};

// "12", "+012.50", "-0" → "12", "12.5", "0"; empty when `text` is not a plain decimal number.
QString CanonicalDecimal(QStringView text);
// Whether `text` is a plain decimal number equal to `canonical` (a CanonicalDecimal result), without
// building a string.
bool DecimalEquals(QStringView text, QStringView canonical);
