/*
 * Turns HTML pages and texts between UTF-8, GBK and other charsets, and keeps the charset a page
 * declares in step with the bytes it is written in. For writing, GbkPage and PageInCharset decode
 * the UTF-8 source, edit the declarations while the page is still text, and encode last. For
 * reading, DecodePage takes a label such as DeclaredCharset finds and chooses the decoder. KindOf
 * decides for both directions which labels mean GBK or UTF-8, so the two stay consistent. Writers
 * throw on text they cannot encode, whereas DecodePage and IsValidGbk report bad bytes through
 * their return values.
 */
#include "disc/gbk.h"

#include "platform/errors/exception.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

// The whole text is encoded in one go, and only a failure pays for the second, character by
// character pass that finds the place to report.
QByteArray EncodeGbk(const QString& text, const QString& where) {
    QStringEncoder enc("GBK");
    const QByteArray out = enc.encode(text);
    if (!enc.hasError()) return out;
    // Find the first character GBK has no code for, to say where it is.
    int line = 1;
    // Whole code points, not UTF-16 units: a character outside the basic plane is two units, and
    // half of such a pair could be neither encoded nor shown in the message.
    const QList<uint> ucs4 = text.toUcs4();
    for (const uint cp : ucs4) {
        if (cp == '\n') ++line;
        const QString one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1);
        // A new encoder for each character, so that an error or state from an earlier one cannot
        // be blamed on this one.
        QStringEncoder e("GBK");
        const QByteArray probe = e.encode(one); // the conversion happens on assignment
        Q_UNUSED(probe);
        // The code is padded to four hexadecimal digits, so 0xA9 would be shown as U+00a9.
        if (e.hasError())
            throw Exception(
                QStringLiteral("%1, line %2: \"%3\" (U+%4) has no GBK code")
                    .arg(where, QString::number(line), one, QStringLiteral("%1").arg(cp, 4, 16, QChar('0'))));
    }
    // Reached when the text failed as a whole although each character passed alone; the failure is
    // still reported, without a place.
    throw Exception(QStringLiteral("%1 cannot be written in GBK").arg(where));
}

namespace {
// GBK's byte structure: ASCII, the euro sign 0x80 of code page 936, or a lead byte 0x81..0xFE with a
// trail byte 0x40..0x7E or 0x80..0xFE. The decoder alone is no judge: it drops a lone lead byte and
// maps 0xFF and the user-defined areas to private-use characters without an error.
bool WellFormedGbk(QByteArrayView line) {
    for (qsizetype i = 0; i < line.size(); ++i) {
        const auto b = uchar(line[i]);
        if (b <= 0x80) continue;
        // A lead byte needs a partner within the same line, so one standing last is refused.
        if (b == 0xFF || i + 1 >= line.size()) return false;
        // The trail byte is consumed here, so the loop does not judge it again as a character of
        // its own. In 0x81 0x40 0x41 the first two bytes form a pair and 0x41 is then plain ASCII.
        const auto t = uchar(line[++i]);
        if (t < 0x40 || t == 0x7F || t == 0xFF) return false;
    }
    return true;
}
} // namespace

// Each line passes two tests, first the byte structure and then the decoder's result, and the
// first line to fail ends the search. Empty input is a single empty line and therefore valid.
bool IsValidGbk(const QByteArray& bytes, QString* problem) {
    // Line by line, so that a problem can be placed.
    int line = 1;
    qsizetype pos = 0;
    while (pos <= bytes.size()) {
        // Cutting at the newline byte cannot split a valid pair, because 0x0A lies below 0x40, the
        // lowest trail byte.
        qsizetype end = bytes.indexOf('\n', pos);
        if (end < 0) end = bytes.size();
        const QByteArrayView view(bytes.constData() + pos, end - pos);
        bool ok = WellFormedGbk(view);
        if (ok) {
            QStringDecoder dec("GBK");
            const QString text = dec.decode(view);
            ok = !dec.hasError();
            // A well-formed pair may still have no character assigned. The decoder can answer such
            // a pair with a replacement or private-use character and no error, so both count as
            // invalid.
            for (const QChar c : text)
                if (c == QChar::ReplacementCharacter || (c.unicode() >= 0xE000 && c.unicode() <= 0xF8FF))
                    ok = false;
        }
        if (!ok) {
            if (problem) *problem = QStringLiteral("line %1").arg(line);
            return false;
        }
        pos = end + 1;
        ++line;
    }
    return true;
}

QString DecodeUtf8(const QByteArray& bytes, const QString& where) {
    QStringDecoder dec(QStringDecoder::Utf8);
    QString text = dec.decode(bytes);
    if (dec.hasError()) throw Exception(QStringLiteral("%1 is not valid UTF-8").arg(where));
    // A mark left in place would go on to the encoder as the page's first character.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
}

namespace {
// The charset attribute must directly follow the tag name, so a charset inside a content value
// does not match. Capture 1 is the bare value, without quotes.
const QRegularExpression& MetaCharset() {
    static const QRegularExpression re(
        QStringLiteral("<meta\\s+charset\\s*=\\s*[\"']?([^\"'\\s/>]+)[\"']?[^>]*>"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}
// Matches the whole tag, with content before or after http-equiv. It captures no charset;
// HttpEquivCharset is run on the matched tag for that.
const QRegularExpression& MetaHttpEquiv() {
    static const QRegularExpression re(
        QStringLiteral("<meta\\s+[^>]*http-equiv\\s*=\\s*[\"']?content-type[\"']?[^>]*>"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}
// The value ends at a quote, blank, semicolon or closing bracket, so content="text/html;
// charset=gb2312" yields gb2312.
const QRegularExpression& HttpEquivCharset() {
    static const QRegularExpression re(QStringLiteral("charset\\s*=\\s*([^\"'\\s;>]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}
const QString KDeclaration =
    QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">");
} // namespace

QByteArray GbkPage(const QByteArray& utf8Html, const QString& where) {
    QString html = DecodeUtf8(utf8Html, where);
    // Every declaration goes; ours takes the place of the first.
    QList<QPair<qsizetype, qsizetype>> found;
    for (const QRegularExpression* re : {&MetaCharset(), &MetaHttpEquiv()}) {
        auto it = re->globalMatch(html);
        while (it.hasNext()) {
            const auto m = it.next();
            found.append({m.capturedStart(), m.capturedLength()});
        }
    }
    // The two patterns were scanned one after the other, so their matches need sorting before the
    // first can be told and the rest removed in order.
    std::sort(found.begin(), found.end());
    if (found.isEmpty()) {
        static const QRegularExpression head(QStringLiteral("<head[^>]*>"),
                                             QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = head.match(html);
        if (m.hasMatch())
            html.insert(m.capturedEnd(), '\n' + KDeclaration);
        else
            html.prepend(KDeclaration + '\n');
    } else {
        // Removing from the last match to the first keeps the earlier offsets valid. With tags at
        // 20 and 60, the one at 60 goes first, and 20 is still right for the insertion.
        const qsizetype at = found.first().first;
        for (qsizetype i = found.size() - 1; i >= 0; --i)
            html.remove(found[i].first, found[i].second);
        html.insert(at, KDeclaration);
    }
    return EncodeGbk(html, where);
}

// Latin-1 gives every byte a character of its own, so the ASCII declaration can be searched for
// before the page's charset is known. The short meta form wins over http-equiv wherever the two
// stand within these 2048 bytes.
QString DeclaredCharsetAsWritten(const QByteArray& html) {
    const QString head = QString::fromLatin1(html.left(2048));
    QRegularExpressionMatch m = MetaCharset().match(head);
    if (m.hasMatch()) return m.captured(1);
    m = MetaHttpEquiv().match(head);
    if (m.hasMatch()) {
        const QRegularExpressionMatch c = HttpEquivCharset().match(m.captured(0));
        if (c.hasMatch()) return c.captured(1);
    }
    return {};
}

QString DeclaredCharset(const QByteArray& html) {
    return DeclaredCharsetAsWritten(html).toLower();
}

namespace {
enum class TCharsetKind { Gbk, Utf8, Other };
TCharsetKind KindOf(const QString& charset) {
    // The empty label is in this list, which is what makes a page without a declaration count as
    // GBK.
    static const QStringList gbk{"",        "chinese",    "csgb2312", "csiso58gb231280", "gb2312",
                                 "gb_2312", "gb_2312-80", "gbk",      "iso-ir-58",       "x-gbk"};
    static const QStringList utf8{"unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "utf-8", "utf8",
                                  "x-unicode20utf8"};
    const QString c = charset.trimmed().toLower();
    if (gbk.contains(c)) return TCharsetKind::Gbk;
    if (utf8.contains(c)) return TCharsetKind::Utf8;
    return TCharsetKind::Other;
}
} // namespace

// Gives labels of one family the same name for comparison: GB2312 and x-gbk both become gbk, while
// Big5 becomes big5.
QString CharsetFamily(const QString& charset) {
    switch (KindOf(charset)) {
    case TCharsetKind::Gbk:
        return QStringLiteral("gbk");
    case TCharsetKind::Utf8:
        return QStringLiteral("utf-8");
    case TCharsetKind::Other:
        break;
    }
    return charset.trimmed().toLower();
}

std::optional<QString> DecodePage(const QByteArray& bytes, const QString& charset) {
    switch (KindOf(charset)) {
    case TCharsetKind::Gbk: {
        // GB18030 accepts more than GBK, so the stricter test comes first. A four-byte sequence
        // starting 0x81 0x30 is refused here, since 0x30 is no GBK trail byte.
        if (!IsValidGbk(bytes)) return std::nullopt;
        QStringDecoder dec("GB18030");
        QString text = dec.decode(bytes);
        if (dec.hasError()) return std::nullopt;
        return text;
    }
    case TCharsetKind::Utf8: {
        // Stateless makes a sequence cut off at the end of the bytes an error, instead of a
        // remainder held for a further call.
        QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = dec.decode(bytes);
        if (dec.hasError()) return std::nullopt;
        return text;
    }
    case TCharsetKind::Other:
        break;
    }
    QStringDecoder dec(charset.trimmed().toLatin1().constData());
    // An unknown label leaves the decoder without a codec, which has to be ruled out before
    // decoding.
    if (!dec.isValid()) return std::nullopt;
    QString text = dec.decode(bytes);
    if (dec.hasError()) return std::nullopt;
    return text;
}

QString WithDeclaredCharset(QString html, const QString& charset) {
    // Value spans to replace, found in the original text and replaced from the end.
    QList<QPair<qsizetype, qsizetype>> spans;
    auto it = MetaCharset().globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        spans.append({m.capturedStart(1), m.capturedLength(1)});
    }
    it = MetaHttpEquiv().globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        const QRegularExpressionMatch c = HttpEquivCharset().match(m.captured(0));
        // The inner match counts from the start of its tag, so the tag's own offset is added: a
        // tag at 100 with its value at 45 gives 145. An http-equiv tag that names no charset is
        // left alone.
        if (c.hasMatch()) spans.append({m.capturedStart() + c.capturedStart(1), c.capturedLength(1)});
    }
    std::sort(spans.begin(), spans.end());
    for (qsizetype i = spans.size() - 1; i >= 0; --i)
        html.replace(spans[i].first, spans[i].second, charset);
    return html;
}

QByteArray PageInCharset(const QByteArray& utf8Html, const QString& charset, const QString& where) {
    QString html = DecodeUtf8(utf8Html, where);
    // With an empty charset the HTML is not edited at all, and KindOf then sends it to the GBK
    // encoder below.
    if (!charset.isEmpty()) {
        if (DeclaredCharsetAsWritten(html.toUtf8()).isEmpty()) {
            const QString declaration =
                QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=%1\">")
                    .arg(charset);
            static const QRegularExpression head(QStringLiteral("<head[^>]*>"),
                                                 QRegularExpression::CaseInsensitiveOption);
            const QRegularExpressionMatch m = head.match(html);
            if (m.hasMatch())
                html.insert(m.capturedEnd(), '\n' + declaration);
            else
                html.prepend(declaration + '\n');
        } else {
            html = WithDeclaredCharset(html, charset);
        }
    }
    switch (KindOf(charset)) {
    case TCharsetKind::Gbk:
        return EncodeGbk(html, where);
    case TCharsetKind::Utf8:
        return html.toUtf8();
    case TCharsetKind::Other:
        break;
    }
    QStringEncoder enc(charset.trimmed().toLatin1().constData());
    if (!enc.isValid())
        throw Exception(QStringLiteral("%1: there is no codec for the charset %2").arg(where, charset));
    const QByteArray out = enc.encode(html);
    // Asked only after the result is stored in a QByteArray, since the encoder does its work, and
    // sets its error flag, during that conversion.
    if (enc.hasError()) throw Exception(QStringLiteral("%1 cannot be written in %2").arg(where, charset));
    return out;
}
