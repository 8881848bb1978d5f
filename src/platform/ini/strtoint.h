#pragma once
// Integer text conversion with the toolkit's rules: optional blanks, an optional sign, then decimal
// digits, or hexadecimal digits after "$", "0x" or "0X". Nothing may follow. Decimal must fit in 32 bits;
// hexadecimal may use all 32 bits (so "$FFFFFFFF" is -1).
#include <QString>

bool TryStrToInt(const QString& text, int& value);
// Raises Exception("'text' is not a valid integer value") when the text is not an integer.
int StrToInt(const QString& text);
int StrToIntDef(const QString& text, int fallback);
