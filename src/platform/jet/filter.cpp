#include "platform/jet/filter.h"

#include "platform/controls/exception.h"

namespace {

[[noreturn]] void Fail(const QString& text, qsizetype at, const QString& what) {
    throw Exception(
        QStringLiteral("Invalid filter expression \"%1\": %2 at position %3").arg(text, what).arg(at + 1));
}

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

class TLexer {
public:
    explicit TLexer(const QString& text) : FText(text) {}

    TToken Next() {
        while (FPos < FText.size() && IsBlank(FText[FPos]))
            ++FPos;
        TToken t;
        t.At = FPos;
        if (FPos >= FText.size()) return t;
        const QChar c = FText[FPos];
        if (c == u'=') {
            ++FPos;
            t.Type = TToken::TType::Equals;
        } else if (c == u'\'') {
            t.Type = TToken::TType::Quoted;
            ++FPos;
            for (;;) {
                if (FPos >= FText.size()) Fail(FText, t.At, QStringLiteral("unterminated quoted text"));
                if (FText[FPos] == u'\'') {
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

bool IsKeyword(const TToken& t, const char* keyword) {
    return t.Type == TToken::TType::Word && t.Text.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

} // namespace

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
    if (negative && result != u"0") result.prepend(u'-');
    return result;
}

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
            if (!pattern.Text.endsWith(u'%'))
                Fail(text, pattern.At, QStringLiteral("the pattern must end in one percent sign"));
            clause.Kind = TFilterClause::TKind::Prefix;
            clause.Value = pattern.Text.chopped(1);
        } else if (op.Type == TToken::TType::Equals) {
            const TToken number = lexer.Next();
            clause.Kind = TFilterClause::TKind::Equals;
            clause.Value = number.Type == TToken::TType::Number ? CanonicalDecimal(number.Text) : QString();
            if (clause.Value.isEmpty()) Fail(text, number.At, QStringLiteral("a number expected after ="));
        } else {
            Fail(text, op.At, QStringLiteral("like or = expected"));
        }
        e.FClauses.push_back(std::move(clause));
        t = lexer.Next();
        if (t.Type == TToken::TType::End) return e;
        if (!IsKeyword(t, "and")) Fail(text, t.At, QStringLiteral("and expected"));
        t = lexer.Next();
    }
}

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

bool TFilterExpression::Passes(const QStringList& row) const {
    for (size_t i = 0; i < FClauses.size(); ++i) {
        const TFilterClause& c = FClauses[i];
        const int column = FColumnIndex[i];
        const QString& value = column < row.size() ? row[column] : QString();
        if (c.Kind == TFilterClause::TKind::Prefix) {
            if (!value.startsWith(c.Value, Qt::CaseInsensitive)) return false;
        } else {
            const QString canonical = CanonicalDecimal(value);
            if (!canonical.isEmpty()) {
                if (canonical != c.Value) return false;
            } else {
                // A value the reader wrote in exponent form still compares as a number.
                bool ok = false;
                const double v = value.toDouble(&ok);
                if (!ok || v != c.Value.toDouble()) return false;
            }
        }
    }
    return true;
}
