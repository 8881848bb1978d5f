/*
 * Makes text harmless to show on a terminal: one pass over the UTF-16 units copies ordinary
 * characters and whole surrogate pairs and writes controls, direction marks and lone surrogates as
 * escapes; the byte form is that result in UTF-8.
 */
#include "common/terminal.h"

namespace {
bool TurnsDirection(char32_t c) {
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F ||
           c == 0x061C;
}
} // namespace

QString TerminalText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const uint u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if (u < 0x20 || (u >= 0x7F && u <= 0x9F)) {
            // Two digits are enough, as these units end at 0x9F: a newline becomes \x0a.
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        } else if (TurnsDirection(u) || c.isSurrogate()) {
            out += QStringLiteral("\\u{%1}").arg(u, 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out;
}

QByteArray TerminalBytes(const QString& text) {
    return TerminalText(text).toUtf8();
}
