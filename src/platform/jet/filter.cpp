/*
 * Turns filter text into clauses and picks the rows of an in-memory result that satisfy them.
 * Parse pulls tokens from TLexer one at a time and stores each pattern case-folded and each number
 * in canonical form, so that the row scan need not repeat that work. Bind must then run with the
 * columns of the same result, because Select finds a clause's column number by the clause's
 * position. Syntax errors and unknown fields throw Exception; a value that does not match merely
 * leaves its row out.
 */
#include "platform/jet/filter.h"

#include "platform/errors/exception.h"
#include "platform/jet/rowset.h"

namespace {

// `at` counts from zero, the message from one.
[[noreturn]] void Fail(const QString& text, qsizetype at, const QString& what) {
    throw Exception(
        QStringLiteral("Invalid filter expression \"%1\": %2 at position %3").arg(text, what).arg(at + 1));
}

// A line break is not a blank: outside quotes it ends in the unexpected-character error of
// TLexer::Next.
bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t';
}
bool IsWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

struct TToken {
    enum class TType { Word, Equals, Quoted, Number, End };
    TType Type = TType::End;
    QString Text; // the word, the number, or the unquoted text
    qsizetype At = 0;
};

// Holds a reference to the text, which must outlive the lexer. Once the text is used up, Next
// keeps returning End.
class TLexer {
public:
    explicit TLexer(const QString& text) : FText(text) {}

    TToken Next() {
        while (FPos < FText.size() && IsBlank(FText[FPos]))
            ++FPos;
        TToken t;
        t.At = FPos;
        // At equals the text's length here, so an error about something absent points just past
        // the end: "A =" reports position 4.
        if (FPos >= FText.size()) return t;
        const QChar c = FText[FPos];
        if (c == u'=') {
            ++FPos;
            t.Type = TToken::TType::Equals;
        } else if (c == u'\'') {
            t.Type = TToken::TType::Quoted;
            ++FPos;
            for (;;) {
                // Reported at the opening quote, which is where the unclosed text began.
                if (FPos >= FText.size()) Fail(FText, t.At, QStringLiteral("unterminated quoted text"));
                if (FText[FPos] == u'\'') {
                    // A doubled quote stands for one and does not close the text: 'it''s%' gives
                    // it's%.
                    if (FPos + 1 < FText.size() && FText[FPos + 1] == u'\'') {
                        t.Text += u'\'';
                        FPos += 2;
                        continue;
                    }
                    ++FPos;
                    break;
                }
                t.Text += FText[FPos++];
            }
        } else if (c.isDigit() || c == u'-' || c == u'+') {
            // Letters and points are taken along so that "12abc" or "1.2.3" stays one token, which
            // CanonicalDecimal then rejects whole. Digits are tested before word characters, so a
            // field name cannot begin with one.
            t.Type = TToken::TType::Number;
            const qsizetype start = FPos++;
            while (FPos < FText.size() && (IsWordChar(FText[FPos]) || FText[FPos] == u'.'))
                ++FPos;
            t.Text = FText.mid(start, FPos - start);
        } else if (IsWordChar(c)) {
            t.Type = TToken::TType::Word;
            const qsizetype start = FPos;
            while (FPos < FText.size() && IsWordChar(FText[FPos]))
                ++FPos;
            t.Text = FText.mid(start, FPos - start);
        } else {
            Fail(FText, FPos, QStringLiteral("unexpected character '%1'").arg(c));
        }
        return t;
    }

private:
    const QString& FText;
    qsizetype FPos = 0;
};

// The type test keeps a quoted 'and' from passing for the keyword.
bool IsKeyword(const TToken& t, const char* keyword) {
    return t.Type == TToken::TType::Word && t.Text.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

} // namespace

// "-007.50" splits into a minus, 007 and 50 and comes back as "-7.5". A point needs digits on both
// sides, so ".5" and "5." give the empty result. A valid number never does, which lets Parse use
// emptiness as its error test.
QString CanonicalDecimal(QStringView text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    QString whole, fraction;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
        whole += text[i++];
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
            fraction += text[i++];
        if (fraction.isEmpty()) return {};
    }
    if (i != text.size() || whole.isEmpty()) return {};
    while (whole.size() > 1 && whole.front() == u'0')
        whole.remove(0, 1);
    while (!fraction.isEmpty() && fraction.back() == u'0')
        fraction.chop(1);
    QString result = whole;
    if (!fraction.isEmpty()) result += u'.' + fraction;
    // Zero carries no sign, or "-0" and "0" would be two different canonical texts.
    if (negative && result != u"0") result.prepend(u'-');
    return result;
}

// Compares digits instead of doubles, so long numbers are not rounded together. Both sides go
// through the same split: "+012.50" and "12.5" each become 12 and 5 without a minus. Text that is
// not a plain decimal, the empty text included, equals nothing.
bool DecimalEquals(QStringView text, QStringView canonical) {
    // Split both into sign, whole digits without leading zeros and fraction without trailing zeros.
    struct TParts {
        bool Negative = false;
        QStringView Whole, Fraction;
    };
    const auto split = [](QStringView t, TParts& p) {
        qsizetype i = 0;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) p.Negative = t[i++] == u'-';
        const qsizetype w = i;
        while (i < t.size() && t[i] >= u'0' && t[i] <= u'9')
            ++i;
        p.Whole = t.mid(w, i - w);
        if (p.Whole.isEmpty()) return false;
        if (i < t.size() && t[i] == u'.') {
            const qsizetype f = ++i;
            while (i < t.size() && t[i] >= u'0' && t[i] <= u'9')
                ++i;
            p.Fraction = t.mid(f, i - f);
            if (p.Fraction.isEmpty()) return false;
        }
        if (i != t.size()) return false;
        while (p.Whole.size() > 1 && p.Whole.front() == u'0')
            p.Whole = p.Whole.mid(1);
        while (!p.Fraction.isEmpty() && p.Fraction.back() == u'0')
            p.Fraction.chop(1);
        if (p.Whole == u"0" && p.Fraction.isEmpty()) p.Negative = false;
        return true;
    };
    TParts a, b;
    return split(text, a) && split(canonical, b) && a.Negative == b.Negative && a.Whole == b.Whole &&
           a.Fraction == b.Fraction;
}

// Each round of the loop handles one clause and starts with t on its first token. Blank text
// returns no clauses, which Select treats as passing all rows.
TFilterExpression TFilterExpression::Parse(const QString& text) {
    TFilterExpression e;
    TLexer lexer(text);
    TToken t = lexer.Next();
    if (t.Type == TToken::TType::End) return e;
    for (;;) {
        if (t.Type != TToken::TType::Word || IsKeyword(t, "and") || IsKeyword(t, "like"))
            Fail(text, t.At, QStringLiteral("a field name expected"));
        TFilterClause clause;
        clause.Field = t.Text;
        const TToken op = lexer.Next();
        if (IsKeyword(op, "like")) {
            const TToken pattern = lexer.Next();
            if (pattern.Type != TToken::TType::Quoted)
                Fail(text, pattern.At, QStringLiteral("a quoted pattern expected after like"));
            // The last percent sign is the one removed; earlier ones stay as literal text, so
            // 'a%b%' looks for "a%b". A bare '%' leaves an empty prefix, which each value has,
            // NULL included.
            if (!pattern.Text.endsWith(u'%'))
                Fail(text, pattern.At, QStringLiteral("the pattern must end in one percent sign"));
            clause.Kind = TFilterClause::TKind::Prefix;
            clause.Value = pattern.Text.chopped(1);
            // Folding one unit to one unit keeps Folded as long as Value, as PrefixHolds compares
            // position by position.
            for (QChar ch : clause.Value)
                clause.Folded += ch.toCaseFolded();
        } else if (op.Type == TToken::TType::Equals) {
            const TToken number = lexer.Next();
            clause.Kind = TFilterClause::TKind::Equals;
            clause.Value = number.Type == TToken::TType::Number ? CanonicalDecimal(number.Text) : QString();
            // Covers both a token of another type and a malformed number such as "1E5".
            if (clause.Value.isEmpty()) Fail(text, number.At, QStringLiteral("a number expected after ="));
        } else {
            Fail(text, op.At, QStringLiteral("like or = expected"));
        }
        e.FClauses.push_back(std::move(clause));
        t = lexer.Next();
        if (t.Type == TToken::TType::End) return e;
        if (!IsKeyword(t, "and")) Fail(text, t.At, QStringLiteral("and expected"));
        // The token after "and" must start a clause, so a trailing "and" fails at the top of the
        // loop.
        t = lexer.Next();
    }
}

// The numbers are gathered in a local vector and moved in at the end, so an unknown field throws
// with any earlier binding intact.
void TFilterExpression::Bind(const QStringList& columns) {
    std::vector<int> index;
    for (const TFilterClause& c : FClauses) {
        int found = -1;
        for (int i = 0; i < columns.size() && found < 0; ++i)
            if (columns[i].compare(c.Field, Qt::CaseInsensitive) == 0) found = i;
        if (found < 0)
            throw Exception(QStringLiteral("Invalid filter expression: unknown field '%1'").arg(c.Field));
        index.push_back(found);
    }
    FColumnIndex = std::move(index);
}

namespace {
// Case folding by UTF-16 unit, with a quick path for ASCII letters: a prefix test costs a few
// comparisons for most values, which differ from the pattern in their first character.
bool IsPlainDecimal(QStringView t) {
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) ++i;
    const qsizetype digits = i;
    while (i < t.size() && t[i] >= u'0' && t[i] <= u'9')
        ++i;
    if (i == digits) return false;
    if (i < t.size() && t[i] == u'.') {
        const qsizetype f = ++i;
        while (i < t.size() && t[i] >= u'0' && t[i] <= u'9')
            ++i;
        if (i == f) return false;
    }
    return i == t.size();
}

bool FoldedEqual(char16_t value, char16_t folded) {
    if (value == folded) return true;
    // 'A' (65) plus 32 is 'a' (97). Other ASCII units fold to themselves and have already failed
    // the test above.
    if (value < 0x80) return value >= u'A' && value <= u'Z' && char16_t(value + 32) == folded;
    return QChar::toCaseFolded(value) == folded;
}

inline bool PrefixHolds(const char16_t* folded, qsizetype n, QStringView value) {
    if (value.size() < n) return false;
    const char16_t* v = value.utf16();
    for (qsizetype i = 0; i < n; ++i)
        if (!FoldedEqual(v[i], folded[i])) return false;
    return true;
}
} // namespace

bool TFilterClause::Holds(QStringView value) const {
    if (Kind == TKind::Prefix)
        return PrefixHolds(reinterpret_cast<const char16_t*>(Folded.utf16()), Folded.size(), value);
    if (DecimalEquals(value, Value)) return true;
    // A plain decimal has had its exact answer. Going on to double could make unequal long numbers
    // match: 9007199254740993 rounds to 9007199254740992.
    if (IsPlainDecimal(value)) return false;
    // A value the reader wrote in exponent form still compares as a number.
    bool ok = false;
    // "1.2E3" reads as 1200 and matches the filter number 1200. Empty text does not convert, so
    // NULL never satisfies an Equals clause.
    const double v = value.toDouble(&ok);
    return ok && v == Value.toDouble();
}

std::vector<int> TFilterExpression::Select(const TRowSet& set) const {
    std::vector<int> rows;
    const int n = set.RowCount();
    if (FClauses.empty()) {
        rows.resize(size_t(n));
        for (int i = 0; i < n; ++i)
            rows[size_t(i)] = i;
        return rows;
    }
    // The first clause scans the whole column; each further one only the rows still in.
    const TFilterClause& first = FClauses[0];
    // The kind is tested once and the folded text fetched once, outside the loop that runs over
    // all rows.
    if (first.Kind == TFilterClause::TKind::Prefix) {
        const auto* folded = reinterpret_cast<const char16_t*>(first.Folded.utf16());
        const qsizetype length = first.Folded.size();
        for (int row = 0; row < n; ++row)
            if (PrefixHolds(folded, length, set.Value(row, FColumnIndex[0]))) rows.push_back(row);
    } else {
        for (int row = 0; row < n; ++row)
            if (first.Holds(set.Value(row, FColumnIndex[0]))) rows.push_back(row);
    }
    for (size_t i = 1; i < FClauses.size(); ++i) {
        const TFilterClause& c = FClauses[i];
        const int column = FColumnIndex[i];
        size_t kept = 0;
        // Compacts in place: kept never passes the element being read, so no unread row number is
        // overwritten, and the order is preserved.
        for (int row : rows)
            if (c.Holds(set.Value(row, column))) rows[kept++] = row;
        rows.resize(kept);
    }
    return rows;
}
