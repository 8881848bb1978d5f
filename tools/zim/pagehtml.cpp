/*
 * Rewrites an HTML page into a body fragment, its style text and plain text for searching, in one
 * forward pass with no document tree. ConvertPageHtml copies text as it stands and gives each `<`
 * to ParseTag; the parsed tag is then dropped, dropped with its content, or written again by
 * TagText with its references passed through the caller's resolver. Attribute values are decoded
 * on reading and escaped on writing, so DecodeEntities and HtmlEscape have to stay in step.
 * Unclosed constructs run to the end of the text instead of failing.
 */
#include "zim/pagehtml.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// HasValue keeps `disabled` apart from `disabled=""`, so that TagText writes each as the page had
// it.
struct TAttribute {
    QString Name; // lower-cased
    QString Value;
    bool HasValue = false;
};

struct TTag {
    QString Name; // lower-cased
    bool End = false, SelfClosing = false;
    QList<TAttribute> Attributes;
    // The first attribute of that name wins. The pointer leads into Attributes, so it must not be
    // used after that list changes.
    const TAttribute* Find(const QString& name) const {
        for (const TAttribute& a : Attributes)
            if (a.Name == name) return &a;
        return nullptr;
    }
};

bool IsSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// The tag that starts at html[at] == '<'; `next` is set past its '>'. Nothing when it is no tag.
std::optional<TTag> ParseTag(const QString& html, qsizetype at, qsizetype& next) {
    const qsizetype n = html.size();
    qsizetype i = at + 1;
    TTag tag;
    if (i < n && html[i] == u'/') {
        tag.End = true;
        ++i;
    }
    const qsizetype nameStart = i;
    while (i < n && (html[i].isLetterOrNumber() || html[i] == u'-' || html[i] == u':' || html[i] == u'_'))
        ++i;
    // A name must begin with a letter, so the `<` in `a < b` or `<3` is no tag. `next` is left as
    // it was in this case.
    if (i == nameStart || !html[nameStart].isLetter()) return std::nullopt;
    tag.Name = html.mid(nameStart, i - nameStart).toLower();
    // Each round consumes at least one character, so the loop ends on malformed input too: a stray
    // `=` gives an attribute with an empty name, which is read past and not kept.
    while (i < n) {
        while (i < n && (IsSpace(html[i]) || html[i] == u'/')) {
            // Only a slash directly before `>` closes the tag, as in `<br/>`; other slashes
            // between attributes are skipped like spaces.
            if (html[i] == u'/' && i + 1 < n && html[i + 1] == u'>') tag.SelfClosing = true;
            ++i;
        }
        if (i >= n) break;
        if (html[i] == u'>') {
            next = i + 1;
            return tag;
        }
        const qsizetype attrStart = i;
        while (i < n && !IsSpace(html[i]) && html[i] != u'>' && html[i] != u'=' &&
               !(html[i] == u'/' && i + 1 < n && html[i + 1] == u'>'))
            ++i;
        TAttribute a;
        a.Name = html.mid(attrStart, i - attrStart).toLower();
        while (i < n && IsSpace(html[i]))
            ++i;
        if (i < n && html[i] == u'=') {
            ++i;
            while (i < n && IsSpace(html[i]))
                ++i;
            a.HasValue = true;
            if (i < n && (html[i] == u'"' || html[i] == u'\'')) {
                const QChar quote = html[i++];
                // A quoted value may hold `>` and spaces. Without its closing quote it takes the
                // rest of the text.
                const qsizetype end = html.indexOf(quote, i);
                const qsizetype stop = end < 0 ? n : end;
                a.Value = DecodeEntities(html.mid(i, stop - i));
                i = end < 0 ? n : end + 1;
            } else {
                // An unquoted value ends only at a space or `>`, so in `<a href=x/>` the value is
                // `x/` and the tag does not count as self-closing.
                const qsizetype valueStart = i;
                while (i < n && !IsSpace(html[i]) && html[i] != u'>')
                    ++i;
                a.Value = DecodeEntities(html.mid(valueStart, i - valueStart));
            }
        }
        if (!a.Name.isEmpty()) tag.Attributes.append(a);
    }
    // The text ended inside the tag: what was read of it is still returned, and the caller has
    // nothing left to scan.
    next = n;
    return tag;
}

// Values come out in double quotes whatever the page used, which is why HtmlEscape must cover the
// double quote: `alt='a"b'` becomes `alt="a&quot;b"`.
QString TagText(const TTag& tag) {
    QString out = QStringLiteral("<") + tag.Name;
    for (const TAttribute& a : tag.Attributes) {
        out += u' ' + a.Name;
        if (a.HasValue) out += QStringLiteral("=\"") + HtmlEscape(a.Value) + u'"';
    }
    return out + (tag.SelfClosing ? QStringLiteral(" />") : QStringLiteral(">"));
}

// Where the element's end tag `</name` ends, from `from` on; the end of the text when there is none.
qsizetype AfterEndTag(const QString& html, const QString& name, qsizetype from) {
    const qsizetype at = html.indexOf(QStringLiteral("</") + name, from, Qt::CaseInsensitive);
    if (at < 0) return html.size();
    const qsizetype close = html.indexOf(u'>', at);
    return close < 0 ? html.size() : close + 1;
}

const QSet<QString>& UrlAttributes() {
    // These hold one reference each, which ConvertPageHtml gives to the resolver. An attribute
    // that is not listed here is copied unresolved.
    static const QSet<QString> names = {
        "href", "src",      "background", "lowsrc",   "dynsrc",  "data",    "action",   "poster",
        "cite", "longdesc", "formaction", "codebase", "archive", "classid", "manifest", "usemap"};
    return names;
}

// Elements left out with all they hold, and what a reader loses with each.
QString DroppedWhole(const QString& name) {
    if (name == "script") return QStringLiteral("a script");
    if (name == "iframe" || name == "frameset") return QStringLiteral("a frame");
    if (name == "title" || name == "template" || name == "xml") return QStringLiteral("");
    return QString();
}
bool IsDroppedWhole(const QString& name) {
    // Keep this set in step with DroppedWhole: a name added only here is left out without being
    // reported.
    static const QSet<QString> names = {"script", "iframe", "frameset", "title", "template", "xml"};
    return names.contains(name);
}
// Tags left out, their content kept (or void ones): the document's frame and its declarations, and
// plug-ins, whose content is what a browser without the plug-in shows.
bool IsDroppedTag(const QString& name) {
    // A `link` start tag has been dealt with before this test is reached; its entry here catches a
    // stray end tag.
    static const QSet<QString> names = {"html",    "head",   "body",   "meta",     "base",
                                        "link",    "embed",  "frame",  "noscript", "noframes",
                                        "bgsound", "object", "applet", "param"};
    return names.contains(name);
}

// Pieces are joined by one space, so text split by a tag becomes two words: `a<b>b</b>` gives `a
// b`. A piece of only blanks or `&nbsp;` adds nothing, as simplified() counts both as white space.
void AppendText(QString& text, const QString& html) {
    const QString plain = DecodeEntities(html).simplified();
    if (plain.isEmpty()) return;
    if (!text.isEmpty()) text += u' ';
    text += plain;
}

} // namespace

QString HtmlEscape(const QString& text) {
    QString out;
    out.reserve(text.size());
    // One pass over the characters, so the `&` of an escape just written is not escaped again. The
    // apostrophe is left alone, so the result fits attributes in double quotes only.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        case '"':
            out += QStringLiteral("&quot;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString DecodeEntities(const QString& text) {
    if (!text.contains(u'&')) return text;
    static const QHash<QString, QString> named = {{"amp", "&"},
                                                  {"lt", "<"},
                                                  {"gt", ">"},
                                                  {"quot", "\""},
                                                  {"apos", "'"},
                                                  {"nbsp", QString(QChar(0xA0))},
                                                  {"copy", QString(QChar(0xA9))},
                                                  {"reg", QString(QChar(0xAE))},
                                                  {"middot", QString(QChar(0xB7))},
                                                  {"times", QString(QChar(0xD7))},
                                                  {"deg", QString(QChar(0xB0))},
                                                  {"ldquo", QString(QChar(0x201C))},
                                                  {"rdquo", QString(QChar(0x201D))},
                                                  {"mdash", QString(QChar(0x2014))},
                                                  {"hellip", QString(QChar(0x2026))}};
    QString out;
    out.reserve(text.size());
    // Decoded text is not looked at again: `&amp;lt;` gives `&lt;`, not `<`.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'&') {
            out += text[i];
            continue;
        }
        const qsizetype semi = text.indexOf(u';', i);
        // Between `&` and `;` there must be 1 to 9 characters, enough for `#x10FFFF`. This keeps a
        // plain ampersand from pairing with a semicolon far on in the text.
        if (semi > i + 1 && semi - i <= 10) {
            const QString name = text.mid(i + 1, semi - i - 1);
            bool ok = false;
            uint code = 0;
            if (name.startsWith(u'#'))
                code = (name.size() > 1 && (name[1] == u'x' || name[1] == u'X'))
                           ? name.mid(2).toUInt(&ok, 16)
                           : name.mid(1).toUInt(&ok, 10);
            // Zero, surrogates and numbers beyond Unicode are no characters; such a reference
            // stays as written.
            if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
                const char32_t c = code;
                out += QString::fromUcs4(&c, 1);
                i = semi;
                continue;
            }
            const auto it = named.find(name.toLower());
            if (it != named.end()) {
                out += *it;
                i = semi;
                continue;
            }
        }
        // An ampersand that starts no known reference is kept, and the characters after it are
        // copied as usual.
        out += text[i];
    }
    return out;
}

QString ResolveCssUrls(const QString& css, const TResolveReference& resolve) {
    static const QRegularExpression url(QStringLiteral(R"(url\(\s*(['"]?)([^'")]*)\1\s*\))"),
                                        QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype last = 0;
    auto it = url.globalMatch(css);
    while (it.hasNext()) {
        const auto m = it.next();
        out += css.mid(last, m.capturedStart() - last);
        // Unquoted addresses may carry blanks before the closing bracket, so the value is trimmed
        // before it is resolved.
        const std::optional<QString> value = resolve(m.captured(2).trimmed());
        out += value ? QStringLiteral("url(\"%1\")").arg(*value) : QStringLiteral("none");
        last = m.capturedEnd();
    }
    // @import names a sheet by a bare string as well: left out, its rules are not carried over.
    static const QRegularExpression import(QStringLiteral(R"(@import[^;]*;?)"),
                                           QRegularExpression::CaseInsensitiveOption);
    // The tail is added before the removal, so that an @import after the last url() goes too. For
    // `@import url(a.css);` the resolver has been called by then, although the statement is
    // dropped.
    out += css.mid(last);
    return out.remove(import);
}

TConvertedPage ConvertPageHtml(const QString& html, const TResolveReference& resolve,
                               const TResolveStyleSheet& styleSheet) {
    TConvertedPage page;
    // Each kind of loss is listed once per page, however often it occurs.
    auto dropped = [&](const QString& what) {
        if (!what.isEmpty() && !page.Dropped.contains(what)) page.Dropped.append(what);
    };
    const qsizetype n = html.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype lt = html.indexOf(u'<', i);
        const qsizetype textEnd = lt < 0 ? n : lt;
        if (textEnd > i) {
            const QString text = html.mid(i, textEnd - i);
            // The body gets the text with its references still encoded, while AppendText decodes
            // its own copy for the index.
            page.Body += text;
            AppendText(page.Text, text);
        }
        if (lt < 0) break;
        i = lt;
        // Tested before the general `<!` case, which ends at the first `>` and would cut `<!-- a >
        // b -->` in the middle.
        if (html.mid(i, 4) == QLatin1String("<!--")) {
            const qsizetype end = html.indexOf(QStringLiteral("-->"), i + 4);
            i = end < 0 ? n : end + 3;
            continue;
        }
        if (html.mid(i, 2) == QLatin1String("<!") || html.mid(i, 2) == QLatin1String("<?")) {
            const qsizetype end = html.indexOf(u'>', i);
            i = end < 0 ? n : end + 1;
            continue;
        }
        qsizetype next = i + 1;
        std::optional<TTag> tag = ParseTag(html, i, next);
        if (!tag) {
            // Scanning goes on right after this `<`, so the text that follows it is kept.
            page.Body += QStringLiteral("&lt;");
            i = i + 1;
            continue;
        }
        i = next;
        if (tag->Name == "style") {
            if (tag->End) continue;
            // AfterEndTag gives the place past the end tag, so the last `<` before it marks where
            // the sheet stops. In `<style>p{}</style>`, i is 7, end is 18 and close is 10, which
            // leaves `p{}`.
            const qsizetype end = AfterEndTag(html, "style", i);
            const qsizetype close = html.lastIndexOf(u'<', end - 1);
            page.Styles += ResolveCssUrls(html.mid(i, (close > i ? close : end) - i), resolve) + u'\n';
            i = end;
            continue;
        }
        if (IsDroppedWhole(tag->Name)) {
            if (tag->End) continue;
            dropped(DroppedWhole(tag->Name));
            if (!tag->SelfClosing) i = AfterEndTag(html, tag->Name, i);
            continue;
        }
        if (tag->Name == "link" && !tag->End) {
            const TAttribute* rel = tag->Find("rel");
            const TAttribute* href = tag->Find("href");
            // A linked sheet joins Styles where its tag stands among the `<style>` elements, which
            // keeps the order in which the rules override each other.
            if (rel && href && rel->Value.contains(QStringLiteral("stylesheet"), Qt::CaseInsensitive)) {
                if (const std::optional<QString> css = styleSheet(href->Value.trimmed()))
                    page.Styles += *css + u'\n';
            }
            continue;
        }
        if ((tag->Name == "embed" || tag->Name == "object" || tag->Name == "applet") && !tag->End)
            dropped(QStringLiteral("a plug-in object"));
        if (tag->Name == "frame" && !tag->End) dropped(QStringLiteral("a frame"));
        if (tag->Name == "bgsound" && !tag->End) dropped(QStringLiteral("a background sound"));
        // The reports above must come before this line, since it ends the work on those tags.
        if (IsDroppedTag(tag->Name)) continue;
        if (tag->End) {
            page.Body += QStringLiteral("</") + tag->Name + u'>';
            continue;
        }
        // The tag's own list stays whole during the loop, so that the test after it can tell a
        // `src` the resolver refused from one that was never there.
        QList<TAttribute> kept;
        for (TAttribute a : tag->Attributes) {
            if (a.Name.startsWith(QStringLiteral("on"))) {
                dropped(QStringLiteral("a script"));
                continue;
            }
            // `srcset` holds a list of addresses, which does not fit a resolver of single
            // references; the picture falls back on `src`.
            if (a.Name == "srcset" || a.Name == "ping" || a.Name == "target") continue;
            if (a.Name == "style") a.Value = ResolveCssUrls(a.Value, resolve);
            if (UrlAttributes().contains(a.Name)) {
                const std::optional<QString> value = resolve(a.Value.trimmed());
                if (!value) continue;
                a.Value = *value;
            }
            kept.append(a);
        }
        // A picture that is left out leaves nothing to show; a link left out keeps its text.
        if ((tag->Name == "img" || tag->Name == "input") && tag->Find("src") &&
            std::none_of(kept.begin(), kept.end(), [](const TAttribute& a) { return a.Name == "src"; }))
            continue;
        tag->Attributes = kept;
        page.Body += TagText(*tag);
    }
    return page;
}
