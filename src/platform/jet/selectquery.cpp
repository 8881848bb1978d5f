/*
 * Parses the small select statement into a TSelectQuery. TSqlLexer hands out one token at a time,
 * and ParseSelectQuery asks for them in the fixed order of the grammar, with Name checking those
 * that must be names. Any departure ends in Fail, which throws with the whole query text.
 */
#include "platform/jet/selectquery.h"

#include "platform/errors/exception.h"

namespace {

class TSqlLexer {
public:
    // Keeps a reference, so the query text must outlive the lexer.
    explicit TSqlLexer(const QString& sql) : FSql(sql) {}

    // The next word, bracketed name, or ',' ; empty at the end.
    QString Next(bool* bracketed = nullptr) {
        if (bracketed) *bracketed = false;
        while (FPos < FSql.size() && FSql[FPos].isSpace())
            ++FPos;
        if (FPos >= FSql.size()) return {};
        const QChar c = FSql[FPos];
        if (c == u',' || c == u';') {
            ++FPos;
            return QString(c);
        }
        if (c == u'[') {
            // Everything up to the first ']' is the name, blanks included, so [Song Name] is one
            // token.
            const qsizetype close = FSql.indexOf(u']', FPos + 1);
            if (close < 0 || close == FPos + 1) Fail(QStringLiteral("unterminated or empty [name]"));
            const QString name = FSql.mid(FPos + 1, close - FPos - 1);
            FPos = close + 1;
            if (bracketed) *bracketed = true;
            return name;
        }
        const qsizetype start = FPos;
        while (FPos < FSql.size() && (FSql[FPos].isLetterOrNumber() || FSql[FPos] == u'_'))
            ++FPos;
        // Without this an unknown character would give an empty word, which callers take for the
        // end of the text.
        if (FPos == start) Fail(QStringLiteral("unexpected character '%1'").arg(c));
        return FSql.mid(start, FPos - start);
    }

    [[noreturn]] void Fail(const QString& what) const {
        throw Exception(QStringLiteral("Syntax error in query \"%1\": %2").arg(FSql, what));
    }

private:
    const QString& FSql;
    qsizetype FPos = 0;
};

// An empty word equals no keyword, so a query that ends early fails at the next one expected.
bool Is(const QString& word, const char* keyword) {
    return word.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

bool IsReserved(const QString& word) {
    return Is(word, "select") || Is(word, "from") || Is(word, "order") || Is(word, "by") || word == u"," ||
           word == u";";
}

// A reserved word is a name only in brackets: [order] is accepted, order is not.
QString Name(TSqlLexer& lexer, const char* what) {
    bool bracketed = false;
    const QString name = lexer.Next(&bracketed);
    if (name.isEmpty() || (!bracketed && IsReserved(name)))
        lexer.Fail(QStringLiteral("%1 expected").arg(QLatin1String(what)));
    return name;
}

} // namespace

TSelectQuery ParseSelectQuery(const QString& sql) {
    TSqlLexer lexer(sql);
    TSelectQuery q;
    if (!Is(lexer.Next(), "select")) lexer.Fail(QStringLiteral("select expected"));
    for (;;) {
        q.Columns << Name(lexer, "a column name");
        const QString sep = lexer.Next();
        if (sep == u",") continue;
        if (!Is(sep, "from")) lexer.Fail(QStringLiteral(", or from expected"));
        break;
    }
    q.Table = Name(lexer, "a table name");
    // From here on, word holds the token that is read but not yet accounted for.
    QString word = lexer.Next();
    if (Is(word, "order")) {
        if (!Is(lexer.Next(), "by")) lexer.Fail(QStringLiteral("by expected after order"));
        q.OrderBy = Name(lexer, "a column name");
        word = lexer.Next();
        // Ascending order is the only one known; desc stays in word and is refused below.
        if (Is(word, "asc")) word = lexer.Next();
    }
    // One closing semicolon is allowed, and nothing may follow it.
    if (word == u";") word = lexer.Next();
    if (!word.isEmpty()) lexer.Fail(QStringLiteral("unexpected '%1'").arg(word));
    return q;
}
