/*
 * Reads the text once from left to right, gathering the digits in 64 bits so that the range is
 * checked before the number is narrowed to int. The other two functions wrap TryStrToInt and
 * differ in what a failure gives: an exception or the caller's fallback.
 */
#include "platform/ini/strtoint.h"

#include "platform/errors/exception.h"

bool TryStrToInt(const QString& text, int& value) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < n && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // Empty text, a lone sign or a bare prefix such as "$" ends here, with value untouched.
    if (i >= n) return false;
    quint64 acc = 0;
    const quint64 limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return false;
        acc = acc * base + digit;
        // Checking after each digit keeps acc from ever overflowing 64 bits.
        if (acc > limit) return false;
    }
    const quint32 bits = quint32(acc);
    // Unsigned negation lets "-2147483648" through: 0u - 0x80000000 is 0x80000000 again, the
    // lowest int.
    value = negative ? int(0u - bits) : int(bits);
    return true;
}

int StrToInt(const QString& text) {
    int v = 0;
    if (!TryStrToInt(text, v)) throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

int StrToIntDef(const QString& text, int fallback) {
    int v = 0;
    return TryStrToInt(text, v) ? v : fallback;
}
