#include "data/searchfilter.h"

#include <QStringList>

namespace {
bool IsTrimmed(QChar c) {
    return c == u' ' || c.category() == QChar::Other_Control;
}

bool IsAsciiDigits(const QString& text) {
    for (QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return !text.isEmpty();
}

// A prefix test: the quote is the only character the pattern syntax gives a meaning to inside the
// quotes, so doubling it is all it takes for the typed text to be matched as typed.
QString PrefixClause(const char* field, const QString& text) {
    QString escaped = text;
    escaped.replace(u'\'', QStringLiteral("''"));
    return QLatin1String(field) + QStringLiteral(" LIKE '") + escaped + QStringLiteral("%'");
}
} // namespace

QString TrimSearchText(const QString& text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && IsTrimmed(text[begin]))
        ++begin;
    while (end > begin && IsTrimmed(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

std::optional<QString> SearchFilterExpression(const QString& ld, const QString& bh, const QString& ym) {
    const QString latin = TrimSearchText(ld);
    const QString strokes = TrimSearchText(bh);
    const QString name = TrimSearchText(ym);
    // Only digits may reach the expression bare: anything else could change its meaning.
    if (!strokes.isEmpty() && !IsAsciiDigits(strokes)) return std::nullopt;
    QStringList clauses;
    if (!latin.isEmpty()) clauses << PrefixClause("ld", latin);
    if (!strokes.isEmpty()) clauses << QStringLiteral("bh = ") + strokes;
    if (!name.isEmpty()) clauses << PrefixClause("ym", name);
    return clauses.join(QStringLiteral(" and "));
}

bool IsWholeNumberText(const QString& text) {
    const qsizetype digits = text.startsWith(u'+') || text.startsWith(u'-') ? 1 : 0;
    if (!IsAsciiDigits(text.mid(digits))) return false;
    // A whole number is one the toolkit can hold.
    bool ok = false;
    text.toInt(&ok);
    return ok;
}
