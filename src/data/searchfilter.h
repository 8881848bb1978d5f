#pragma once
// The search pane's filter expression, built from the three boxes' texts in the catalogue query's
// filter language, and the stroke box's check on leaving it.
#include <QString>
#include <optional>

// The text without leading and trailing blanks and control characters.
QString TrimSearchText(const QString& text);

// The expression for the boxes' texts, clauses in the order Latin name, stroke count, drug name:
//   ld LIKE 'TEXT%' and bh = NUMBER and ym LIKE 'TEXT%'
// An empty box contributes nothing; all three empty give the empty expression. Nothing is returned
// when the stroke text is neither empty nor decimal digits alone: the search ends there.
std::optional<QString> SearchFilterExpression(const QString& ld, const QString& bh, const QString& ym);

// Whether the stroke box holds a whole number: an optional sign and decimal digits, nothing else.
bool IsWholeNumberText(const QString& text);
